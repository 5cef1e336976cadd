// Injected by the window at document start, before the page's own scripts. Defines
//   window.lumora.call(method, ...args) -> Promise   (resolves with the result; rejects
//                                                     with an Error carrying the service's
//                                                     message)
//   window.lumora.on(event, handler) -> unsubscribe  (handler(payload) for named events)
//   window.lumora.onFileDrop(handler) -> unsubscribe (handler(paths): absolute paths of
//                                                     files dropped on the window)
// Calls travel to the host as JSON-RPC over the "lumora" script message handler; the host
// answers through window.__lumoraHost, which only the host uses.
(() => {
  'use strict';
  if (window.lumora) return;

  const pending = new Map();
  const listeners = new Map();
  const dropHandlers = new Set();
  let nextId = 1;

  const channel = () => window.webkit.messageHandlers.lumora;

  function call(method, ...args) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      try {
        const params = args.map((a) => (a === undefined ? null : a));
        channel().postMessage(JSON.stringify({ jsonrpc: '2.0', id, method: String(method), params }));
      } catch (e) {
        pending.delete(id);
        reject(e instanceof Error ? e : new Error(String(e)));
      }
    });
  }

  function subscribe(set, handler) {
    if (typeof handler !== 'function') throw new TypeError('handler must be a function');
    set.add(handler);
    return () => set.delete(handler);
  }

  function on(event, handler) {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    return subscribe(listeners.get(name), handler);
  }

  function onFileDrop(handler) {
    return subscribe(dropHandlers, handler);
  }

  // One failing handler must not keep the others from running.
  function runAll(handlers, value) {
    for (const h of [...handlers]) {
      try {
        h(value);
      } catch (e) {
        console.error(e);
      }
    }
  }

  function settle(text) {
    const reply = JSON.parse(text);
    const waiter = pending.get(reply.id);
    if (!waiter) return;
    pending.delete(reply.id);
    if (reply.error) {
      const err = new Error(String(reply.error.message));
      err.code = reply.error.code;
      waiter.reject(err);
    } else {
      waiter.resolve(reply.result === undefined ? null : reply.result);
    }
  }

  function emit(name, payloadText) {
    const handlers = listeners.get(name);
    if (handlers) runAll(handlers, JSON.parse(payloadText));
  }

  function drop(pathsText) {
    runAll(dropHandlers, JSON.parse(pathsText));
  }

  const hidden = { enumerable: false, writable: false, configurable: false };
  Object.defineProperty(window, '__lumoraHost', { ...hidden, value: Object.freeze({ settle, emit, drop }) });
  Object.defineProperty(window, 'lumora', {
    enumerable: true, writable: false, configurable: false,
    value: Object.freeze({ call, on, onFileDrop }),
  });
})();
