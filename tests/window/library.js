// Injected into the real window by lumora-window-driver: drops a folder (the driver's
// uri-list) on an empty window as a user would and times, with performance.now() from the
// drop asked of the driver, (a) its first file shown: a queue row and the table's rows drawn
// (the frame after they appear), and (b) the import's end: its final progress event and the
// "Job finished" notice. Reports the times, the progress events seen, when the queue was
// listed (ms after the drop), each event's count of files done in the order they came
// ('end' for the final one), the final notice, the queue's count, its rows drawn and the
// last one when the list is scrolled to its end. It asserts nothing.
(async () => {
  const send = (m) => window.webkit.messageHandlers.lumoraTest.postMessage(JSON.stringify(m));
  const $ = (selector) => document.querySelector(selector);
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  // Resolves, with performance.now(), at the first DOM change after which condition holds.
  const when = (condition, what, ms = 300_000) =>
    new Promise((resolve, reject) => {
      if (condition()) return resolve(performance.now());
      const timer = setTimeout(() => {
        watch.disconnect();
        reject(new Error(what));
      }, ms);
      const watch = new MutationObserver(() => {
        if (!condition()) return;
        watch.disconnect();
        clearTimeout(timer);
        resolve(performance.now());
      });
      watch.observe(document.body, { childList: true, subtree: true, characterData: true });
    });
  const results = {};
  try {
    if (document.readyState !== 'complete') {
      await new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
    }
    await when(() => ($('.notice')?.textContent ?? '').startsWith('Ready'), 'the page never became ready', 60_000);
    await new Promise((resolve) => setTimeout(resolve, 500));
    let events = 0;
    let final = null;
    let finalAt = 0;
    const steps = [];
    window.lumora.on('progress', (p) => {
      if (events === 0) results.firstEvent = performance.now() - t0;
      events++;
      steps.push(p.finished ? 'end' : p.done);
      if (p.finished && final === null) {
        final = p;
        finalAt = performance.now();
      }
    });
    const listed = [];
    const lists = new MutationObserver(() => listed.push(Math.round(performance.now() - t0)));
    lists.observe($('.queue-list'), { childList: true });
    const t0 = performance.now();
    send({ kind: 'drop' });
    const firstSeen = await when(
      () => $('.queue-list button.file') && $('table.entries tbody tr'),
      'no file was shown',
    );
    await frame();
    results.firstShown = performance.now() - t0;
    results.firstSeen = firstSeen - t0;
    results.firstName = $('.ws-title')?.textContent ?? null;
    results.firstRows = document.querySelectorAll('table.entries tbody tr').length;
    const noticed = await when(() => ($('.notice')?.textContent ?? '').startsWith('Job finished'), 'the import never finished');
    results.finalEvent = finalAt - t0;
    results.finished = noticed - t0;
    results.events = events;
    results.steps = steps;
    results.listed = listed;
    results.notice = $('.notice').textContent;
    results.queueBadge = $('.queue .badge')?.textContent ?? null;
    results.queueRows = document.querySelectorAll('.queue-list button.file').length;
    // The list's end, scrolled to: its last row is the folder's last file.
    const list = $('.queue-list');
    list.scrollTop = list.scrollHeight;
    list.dispatchEvent(new Event('scroll'));
    await frame();
    results.lastName = [...list.querySelectorAll('button.file .file-name')].pop()?.textContent ?? null;
  } catch (e) {
    results.exception = `${e}${e && e.stack ? `\n${e.stack}` : ''}`;
  }
  send({ kind: 'done', results });
})();
