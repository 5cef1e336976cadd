// Injected into the real window by lumora-window-driver. Exercises the bridge from inside
// the page and reports what it saw; tests/window/check.py judges the report.
(async () => {
  const send = (m) => window.webkit.messageHandlers.lumoraTest.postMessage(JSON.stringify(m));
  const results = {};
  const outcome = async (f) => {
    try {
      return { ok: true, value: await f() };
    } catch (e) {
      return { ok: false, message: String(e && e.message), code: e && e.code, isError: e instanceof Error };
    }
  };
  try {
    if (document.readyState !== 'complete') {
      await new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
    }
    results.bridge = {
      defined: typeof window.lumora === 'object',
      frozen: Object.isFrozen(window.lumora),
      functions: ['call', 'on', 'onFileDrop'].filter((k) => typeof window.lumora[k] === 'function'),
    };
    results.location = location.href;
    results.settings = await outcome(() => lumora.call('GetSettings'));
    results.queue = await outcome(() => lumora.call('Queue'));
    results.unknown = await outcome(() => lumora.call('NoSuchMethod', 1, 2));
    results.badParams = await outcome(() => lumora.call('ImportPaths', 5));
    // Overlapping calls: each must come back to its own promise.
    const methods = Array.from({ length: 24 }, (_, i) => (i % 3 === 0 ? 'Queue' : i % 3 === 1 ? 'GetSettings' : 'NoSuchMethod'));
    const overlap = await Promise.allSettled(methods.map((m) => lumora.call(m)));
    results.overlap = overlap.map((r, i) => ({
      method: methods[i],
      status: r.status,
      kind: r.status === 'fulfilled' ? (Array.isArray(r.value) ? 'array' : typeof r.value) : r.reason.code,
    }));

    // The page's policy: no inline script, no network, no new windows.
    window.__inlineRan = false;
    const inline = document.createElement('script');
    inline.textContent = 'window.__inlineRan = true;';
    document.head.append(inline);
    results.inlineScriptRan = window.__inlineRan;
    results.fetch = await outcome(() => fetch('https://example.com/').then((r) => r.status));
    results.windowOpen = window.open('https://example.com/') === null ? 'refused' : 'opened';

    // A native dialog asked for by the service: the worker waits while the dialog is up on
    // the window's thread; cancelling it settles the call with nothing.
    const folder = lumora.call('AddFolder');
    send({ kind: 'cancel-dialog', title: 'Add folder (recursive)' });
    results.cancelledDialog = await outcome(() => folder);

    // A drop: the page imports the dropped file; the job's progress events reach the page.
    const events = [];
    const finished = new Promise((resolve) => {
      lumora.on('progress', (p) => {
        events.push(p);
        if (p.finished) resolve(p);
      });
    });
    const dropped = new Promise((resolve) => lumora.onFileDrop(resolve));
    send({ kind: 'drop' });
    results.dropped = await dropped;
    results.finalEvent = await finished;
    results.events = events;
    results.queueAfter = await outcome(() => lumora.call('Queue'));
    results.locationAfter = location.href;
  } catch (e) {
    results.exception = String(e && e.stack ? e.stack : e);
  }
  send({ kind: 'done', results });
})();
