// A small stand-in for the full page: shows what the service answers and what the window
// delivers (progress events, dropped files), so the bridge can be seen working.
const root = document.getElementById('app');

function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  Object.assign(node, props);
  for (const c of children) node.append(c);
  return node;
}

const notice = el('div', { className: 'notice', textContent: 'Ready. Add subtitles or drop files anywhere in this window.' });
const settingsOut = el('pre', { textContent: '…' });
const queueOut = el('pre', { textContent: '…' });
const eventsOut = el('pre', { textContent: '' });
const status = el('footer', { textContent: 'Starting…' });

function show(text, isError = false) {
  notice.textContent = text;
  notice.className = isError ? 'notice error' : 'notice';
}

function log(line) {
  eventsOut.textContent = `${line}\n${eventsOut.textContent}`;
}

async function run(method, ...args) {
  try {
    return await window.lumora.call(method, ...args);
  } catch (e) {
    show(`Error: ${e.message}`, true);
    throw e;
  }
}

async function refresh() {
  settingsOut.textContent = JSON.stringify(await run('GetSettings'), null, 2);
  const queue = await run('Queue');
  queueOut.textContent = queue.length ? JSON.stringify(queue, null, 2) : 'No files queued.';
}

const add = el('button', { textContent: '＋ Add Files', onclick: () => run('AddFiles').catch(() => {}) });
const folder = el('button', { textContent: 'Add Folder', onclick: () => run('AddFolder').catch(() => {}) });

root.append(
  el('header', {}, el('h1', { textContent: 'Lumora' }), el('p', { textContent: 'Subtitle inspection and repair' }), add, folder),
  notice,
  el('main', {},
    el('section', {}, el('h2', { textContent: 'Settings' }), settingsOut),
    el('section', {}, el('h2', { textContent: 'Queue' }), queueOut),
    el('section', {}, el('h2', { textContent: 'Events and drops' }), eventsOut)),
  status,
);

window.lumora.on('progress', (p) => {
  log(`progress ${p.kind} ${p.done}/${p.total} ${p.current}${p.error ? ` — ${p.error}` : ''}`);
  if (p.finished) {
    show(`${p.cancelled ? 'Job cancelled' : 'Job finished'} · ${p.done}/${p.total}`);
    refresh().catch(() => {});
  }
});

window.lumora.onFileDrop((paths) => {
  log(`dropped ${paths.join(', ')}`);
  run('ImportPaths', paths).catch(() => {});
});

refresh().then(() => { status.textContent = 'Connected to the service.'; }, () => { status.textContent = 'The service did not answer.'; });
