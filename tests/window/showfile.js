// Injected into the real window by lumora-window-driver: drops a subtitle file on the window
// as a user would, waits until the page shows it (table rows, the file's name, its issues),
// asks the driver for a screenshot, and reports what the page showed: with no media paired
// the media pane is its head line alone, so the table has the room.
(async () => {
  const send = (m) => window.webkit.messageHandlers.lumoraTest.postMessage(JSON.stringify(m));
  const text = (selector) => document.querySelector(selector)?.textContent ?? null;
  const until = (condition) =>
    new Promise((resolve, reject) => {
      const deadline = Date.now() + 60_000;
      const poll = () => {
        if (condition()) resolve();
        else if (Date.now() > deadline) reject(new Error('the page never showed the file'));
        else setTimeout(poll, 50);
      };
      poll();
    });
  const results = {};
  try {
    if (document.readyState !== 'complete') {
      await new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
    }
    send({ kind: 'drop' });
    await until(() => (text('.notice') ?? '').startsWith('Job finished') && document.querySelector('table.entries tbody tr'));
    // The web process paints on its own schedule; give the window time to show the frame.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    results.title = text('.ws-title');
    results.rows = document.querySelectorAll('table.entries tbody tr').length;
    results.issues = text('.inspect .badge');
    results.notice = text('.notice');
    const view = document.querySelector('.table-wrap').getBoundingClientRect();
    results.visibleRows = [...document.querySelectorAll('table.entries tbody tr')].filter((tr) => {
      const r = tr.getBoundingClientRect();
      return r.height > 0 && r.top >= view.top && r.bottom <= view.bottom;
    }).length;
    results.paneHeight = Math.round(document.querySelector('.media-pane').getBoundingClientRect().height);
    send({ kind: 'shot' });
  } catch (e) {
    results.exception = String(e && e.stack ? e.stack : e);
  }
  send({ kind: 'done', results });
})();
