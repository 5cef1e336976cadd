// The page's side of the host: defines, before the page's own scripts run,
//   window.lumora.call(method, ...args) -> Promise   (resolves with the result; rejects
//                                                     with an Error carrying the service's
//                                                     message and its code)
//   window.lumora.on(event, handler) -> unsubscribe  (handler(payload) for named events)
//   window.lumora.onFileDrop(handler) -> unsubscribe (handler(paths): absolute paths of
//                                                     files dropped on the window)
// Calls are JSON-RPC 2.0 requests. Two transports, chosen by where the script runs:
// - in the window (injected at document start), over the "lumora" script message handler;
//   the host answers through window.__lumoraHost, which only the host uses;
// - in a browser served by the test host, over fetch (POST /rpc), with events and simulated
//   drops on one server-sent event stream (GET /events); the access token travels as a
//   cookie. window.__lumoraDevhost.connected tells tests when the stream is open, so that no
//   event of a job they start can be missed.
(() => {
  'use strict';
  if (window.lumora) return;

  const listeners = new Map();
  const dropHandlers = new Set();
  let nextId = 1;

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
    if (!handlers) return;
    for (const h of [...handlers]) {
      try {
        h(value);
      } catch (e) {
        console.error(e);
      }
    }
  }

  function request(method, args) {
    const params = args.map((a) => (a === undefined ? null : a));
    return { jsonrpc: '2.0', id: nextId++, method: String(method), params };
  }

  // A reply's result, or its error thrown as an Error with the service's message.
  function outcome(reply) {
    if (reply.error) {
      const err = new Error(String(reply.error.message));
      err.code = reply.error.code;
      throw err;
    }
    return reply.result === undefined ? null : reply.result;
  }

  const hidden = { enumerable: false, writable: false, configurable: false };

  function overMessageHandler() {
    const pending = new Map();
    const channel = () => window.webkit.messageHandlers.lumora;

    function call(method, ...args) {
      return new Promise((resolve, reject) => {
        const message = request(method, args);
        pending.set(message.id, { resolve, reject });
        try {
          channel().postMessage(JSON.stringify(message));
        } catch (e) {
          pending.delete(message.id);
          reject(e instanceof Error ? e : new Error(String(e)));
        }
      });
    }

    function settle(text) {
      const reply = JSON.parse(text);
      const waiter = pending.get(reply.id);
      if (!waiter) return;
      pending.delete(reply.id);
      try {
        waiter.resolve(outcome(reply));
      } catch (err) {
        waiter.reject(err);
      }
    }

    // A run of events, [[name, payload], ...], handled in order.
    function emitAll(eventsText) {
      for (const [name, payload] of JSON.parse(eventsText)) runAll(listeners.get(name), payload);
    }

    function drop(pathsText) {
      runAll(dropHandlers, JSON.parse(pathsText));
    }

    Object.defineProperty(window, '__lumoraHost', { ...hidden, value: Object.freeze({ settle, emitAll, drop }) });
    return call;
  }

  function overHttp() {
    let connected = false;

    async function call(method, ...args) {
      const response = await fetch('/rpc', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(request(method, args)),
        credentials: 'same-origin',
        cache: 'no-store',
      });
      if (!response.ok) throw new Error(`test host answered ${response.status}: ${await response.text()}`);
      return outcome(await response.json());
    }

    const stream = new EventSource('/events');
    stream.onopen = () => {
      connected = true;
    };
    stream.onerror = () => {
      connected = stream.readyState === EventSource.OPEN;
    };
    stream.onmessage = (ev) => {
      const message = JSON.parse(ev.data);
      if (message.type === 'event') runAll(listeners.get(message.name), message.payload);
      else if (message.type === 'drop') runAll(dropHandlers, message.paths);
    };

    Object.defineProperty(window, '__lumoraDevhost', {
      ...hidden,
      value: Object.freeze({
        get connected() {
          return connected;
        },
      }),
    });
    return call;
  }

  const inWindow = Boolean(window.webkit && window.webkit.messageHandlers);
  const call = inWindow ? overMessageHandler() : overHttp();

  Object.defineProperty(window, 'lumora', {
    enumerable: true,
    writable: false,
    configurable: false,
    value: Object.freeze({ call, on, onFileDrop }),
  });
})();
