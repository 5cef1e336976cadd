// Injected into the real window by lumora-window-driver: opens the file chooser (Add Files),
// which the run script closes as a user would (the window manager's close button) or answers
// by typing a file's path; the page reports the queue once the call has settled.
// The run script then checks that the window printed no GTK warning.
(async () => {
  const send = (m) => window.webkit.messageHandlers.lumoraTest.postMessage(JSON.stringify(m));
  const results = { phase: 'start' };
  try {
    if (document.readyState !== 'complete') {
      await new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
    }
    await window.lumora.call('AddFiles');
    results.queue = (await window.lumora.call('Queue')) ?? [];
    results.phase = 'answered';
  } catch (e) {
    results.exception = String(e && e.stack ? e.stack : e);
  }
  send({ kind: 'done', results });
})();
