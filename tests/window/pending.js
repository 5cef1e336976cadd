// Injected into the real window by lumora-window-driver: drops a subtitle file, types into
// the first row without applying it, and asks the window to close while the close question
// is cancelled as a user would ("No"): the window must stay open. Then the typed edits are
// discarded with Undo and the window is closed again, which now ends it without a question.
// The results say how far it got; "closed" can only be reached if the first close was kept.
(async () => {
  const send = (m) => window.webkit.messageHandlers.lumoraTest.postMessage(JSON.stringify(m));
  const until = (condition, what) =>
    new Promise((resolve, reject) => {
      const deadline = Date.now() + 60_000;
      const poll = () => {
        if (condition()) resolve();
        else if (Date.now() > deadline) reject(new Error(`never: ${what}`));
        else setTimeout(poll, 50);
      };
      poll();
    });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const results = { phase: 'start' };
  try {
    if (document.readyState !== 'complete') {
      await new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
    }
    send({ kind: 'drop' });
    await until(() => document.querySelector('table.entries tbody textarea'), 'the file shown');
    const text = document.querySelector('table.entries tbody textarea');
    text.value = 'typed, not applied';
    text.dispatchEvent(new Event('input', { bubbles: true }));
    results.editState = document.querySelector('.edit-state')?.textContent ?? null;
    // Two round trips after the page told the window about the edits.
    await window.lumora.call('Queue');
    await window.lumora.call('Queue');
    results.phase = 'asked';
    send({ kind: 'cancel-dialog', title: 'Close Lumora?' });
    send({ kind: 'done', results });
    // The question shows and is cancelled within a few polls of the driver.
    await pause(3000);
    document.querySelector('button[title="Ctrl+Z"]').click();
    await until(() => document.querySelector('.notice')?.textContent === 'Unapplied edits discarded.', 'edits discarded');
    await window.lumora.call('Queue');
    await window.lumora.call('Queue');
    results.phase = 'closed';
  } catch (e) {
    results.exception = String(e && e.stack ? e.stack : e);
  }
  send({ kind: 'done', results });
})();
