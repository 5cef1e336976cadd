// Injected into the real window by lumora-window-driver: drops a subtitle file that has a
// video beside it, asks the service for its pairing, plays the pairing's URL in a <video>
// (the window's scheme serving the file, WebKitGTK's GStreamer playing it), and reports
// whether time advanced; an id that is no pairing must not load. Then a screenshot.
(async () => {
  const send = (m) => window.webkit.messageHandlers.lumoraTest.postMessage(JSON.stringify(m));
  const until = (condition, what, ms = 60_000) =>
    new Promise((resolve, reject) => {
      const deadline = Date.now() + ms;
      const poll = async () => {
        if (await condition()) resolve();
        else if (Date.now() > deadline) reject(new Error(what));
        else setTimeout(poll, 100);
      };
      poll();
    });
  const videoOf = (url) => {
    const v = document.createElement('video');
    v.muted = true;
    v.preload = 'auto';
    v.style.cssText = 'position:fixed;right:16px;bottom:16px;width:480px;z-index:1000;background:#000';
    v.src = url;
    document.body.append(v);
    return v;
  };
  const results = {};
  try {
    if (document.readyState !== 'complete') {
      await new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
    }
    const dropped = new Promise((resolve) => lumora.onFileDrop(resolve));
    send({ kind: 'drop' });
    const [path] = await dropped;
    await until(async () => (await lumora.call('Queue')).some((row) => row.path === path), 'the file was never queued');
    const pairing = await lumora.call('GetPairing', path);
    results.pairing = pairing && { name: pairing.name, url: pairing.url, stale: pairing.stale };

    const unknown = videoOf(pairing.url.replace(/[^/]+$/, '0'.repeat(32)));
    const video = videoOf(pairing.url);
    results.played = await video.play().then(() => true, (e) => String(e));
    const start = video.currentTime;
    await until(() => video.currentTime > start + 1 || video.error, 'time did not advance', 30_000);
    results.error = video.error && video.error.code;
    results.advanced = video.currentTime - start;
    results.duration = video.duration;
    results.width = video.videoWidth;
    await until(() => unknown.error, 'the unknown id did not fail', 10_000).catch(() => {});
    results.unknownError = unknown.error && unknown.error.code;
    results.unknownReadyState = unknown.readyState;
    // A seek asks for a byte range in the middle of the file.
    video.currentTime = Math.min(5, video.duration - 1);
    await until(() => !video.seeking, 'the seek never ended', 20_000);
    results.afterSeek = video.currentTime;
    await new Promise((resolve) => setTimeout(resolve, 1500));
    send({ kind: 'shot' });
  } catch (e) {
    results.exception = String(e && e.stack ? e.stack : e);
  }
  send({ kind: 'done', results });
})();
