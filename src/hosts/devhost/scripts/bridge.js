// Served by the test host ahead of the page's own script. Defines the same bridge the
// window injects:
//   window.lumora.call(method, ...args) -> Promise   (resolves with the result; rejects
//                                                     with an Error carrying the service's
//                                                     message)
//   window.lumora.on(event, handler) -> unsubscribe  (handler(payload) for named events)
//   window.lumora.onFileDrop(handler) -> unsubscribe (handler(paths) for simulated drops)
// Calls are JSON-RPC 2.0 over fetch (POST /rpc); events and drops arrive over one
// server-sent event stream (GET /events). The access token travels as a cookie.
// window.__lumoraDevhost.connected tells tests when the event stream is open, so that no
// event of a job they start can be missed.
(() => {
  'use strict';
  if (window.lumora) return;

  const listeners = new Map();
  const dropHandlers = new Set();
  let nextId = 1;
  let connected = false;

  async function call(method, ...args) {
    const id = nextId++;
    const params = args.map((a) => (a === undefined ? null : a));
    const response = await fetch('/rpc', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ jsonrpc: '2.0', id, method: String(method), params }),
      credentials: 'same-origin',
      cache: 'no-store',
    });
    if (!response.ok) throw new Error(`test host answered ${response.status}: ${await response.text()}`);
    const reply = await response.json();
    if (reply.error) {
      const err = new Error(String(reply.error.message));
      err.code = reply.error.code;
      throw err;
    }
    return reply.result === undefined ? null : reply.result;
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
    if (!handlers) return;
    for (const h of [...handlers]) {
      try {
        h(value);
      } catch (e) {
        console.error(e);
      }
    }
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
    enumerable: false,
    configurable: false,
    value: Object.freeze({
      get connected() {
        return connected;
      },
    }),
  });
  Object.defineProperty(window, 'lumora', {
    enumerable: true,
    writable: false,
    configurable: false,
    value: Object.freeze({ call, on, onFileDrop }),
  });
})();
