// Injected into the window by `lumora-window-driver --program`: the window was started as
// `lumora FILE...`. Waits until the page's queue shows the files opened with it, asks for a
// screenshot, then waits until one more file arrives (handed over by a second `lumora`)
// and reports the names the page listed at each point.
(async () => {
  const send = (m) => window.webkit.messageHandlers.lumoraTest.postMessage(JSON.stringify(m));
  const shown = () => [...document.querySelectorAll('.queue-list .file-name')].map((e) => e.textContent.trim());
  const until = (condition, what) =>
    new Promise((resolve, reject) => {
      const deadline = Date.now() + 60_000;
      const poll = () => {
        if (condition()) resolve();
        else if (Date.now() > deadline) reject(new Error(`${what}; the queue showed ${JSON.stringify(shown())}`));
        else setTimeout(poll, 50);
      };
      poll();
    });
  const results = {};
  try {
    if (document.readyState !== 'complete') {
      await new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
    }
    await until(() => shown().length >= 2 && document.querySelector('table.entries tbody tr'), 'the opened files never showed');
    // The web process paints on its own schedule; give the window time to show the frame.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    results.opened = shown();
    send({ kind: 'shot' });
    await until(() => shown().length >= 3, 'the handed-over file never showed');
    results.handedOver = shown();
    results.service = (await window.lumora.call('Queue')).map((s) => s.name);
  } catch (e) {
    results.exception = String(e && e.stack ? e.stack : e);
  }
  send({ kind: 'done', results });
})();
