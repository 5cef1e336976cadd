// Injected into the real window by lumora-window-driver: drops a subtitle file with a video
// beside it and uses the media pane as a user would: analyse, play, pause on a cue. Reports
// what the pane showed (the pairing line, regions drawn, the video's time, the cue text drawn
// over the video), then asks for a screenshot of the window; then folds the pane with its
// "▾ MEDIA" button and reports the heights of the pane and the table before and after, with a
// second screenshot ("folded").
(async () => {
  const send = (m) => window.webkit.messageHandlers.lumoraTest.postMessage(JSON.stringify(m));
  const until = (condition, what, ms = 60_000) =>
    new Promise((resolve, reject) => {
      const deadline = Date.now() + ms;
      const poll = () => {
        if (condition()) resolve();
        else if (Date.now() > deadline) reject(new Error(what));
        else setTimeout(poll, 100);
      };
      poll();
    });
  const $ = (selector) => document.querySelector(selector);
  const button = (name) =>
    [...document.querySelectorAll('button')].find(
      (b) => (b.getAttribute('aria-label') || b.textContent).trim() === name && !b.disabled,
    );
  const results = {};
  try {
    if (document.readyState !== 'complete') {
      await new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
    }
    send({ kind: 'drop' });
    await until(() => /film-webm\.webm/.test($('.media-line')?.textContent ?? ''), 'no pairing shown');
    await until(() => button('Analyse the media'), 'no Analyse button');
    button('Analyse the media').click();
    const regions = () => $('.media-wave > div')?.shadowRoot?.querySelectorAll('[part~="region"]').length ?? 0;
    await until(() => regions() > 0, 'the waveform drew no region', 120_000);
    results.line = $('.media-line').textContent;
    results.regions = regions();
    const video = $('video.media-video');
    await until(() => button('Play'), 'no Play button');
    button('Play').click();
    await until(() => ($('.media-cue')?.textContent ?? '').trim() !== '' && video.currentTime > 0.5,
      'no cue was drawn over the playing video', 30_000);
    button('Pause')?.click();
    results.time = video.currentTime;
    results.cue = $('.media-cue').textContent.trim();
    results.width = video.videoWidth;
    results.error = video.error && video.error.code;
    await new Promise((resolve) => setTimeout(resolve, 800));
    send({ kind: 'shot' });
    const height = (selector) => Math.round($(selector).getBoundingClientRect().height);
    const open = { pane: height('.media-pane'), table: height('.table-wrap') };
    $('.media-toggle').click();
    await new Promise((resolve) => setTimeout(resolve, 800));
    results.folded = { open, closed: { pane: height('.media-pane'), table: height('.table-wrap') }, bodyShown: height('#media-body') > 0 };
    send({ kind: 'shot', name: 'folded' });
  } catch (e) {
    results.exception = String(e && e.stack ? e.stack : e);
  }
  send({ kind: 'done', results });
})();
