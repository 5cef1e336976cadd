// The devhost serving paired media: only by a current pairing's id, behind the token, one
// byte range at a time; and PickMedia answered from the dialog queue.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { Devhost } from './lib/devhost.mjs';

let host;
let dir;
let subtitle;
let media;
const bytes = Buffer.from(Array.from({ length: 1000 }, (_, i) => (i * 7) % 256));

before(async () => {
  host = await Devhost.start();
  dir = await mkdtemp(path.join(tmpdir(), 'lumora-e2e-media-'));
  subtitle = path.join(dir, 'Film.en.srt');
  media = path.join(dir, 'Film.webm');
  await writeFile(subtitle, '1\n00:00:01,000 --> 00:00:02,000\nHello.\n');
  await writeFile(media, bytes);
  await host.call('ImportPaths', [subtitle]);
  const deadline = Date.now() + 30_000;
  while (!(await host.call('Queue')).some((row) => row.path === subtitle)) {
    assert.ok(Date.now() < deadline, 'the file was never queued');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
});
after(async () => {
  await host?.stop();
  if (dir) await rm(dir, { recursive: true, force: true });
});

/** GET of a media URL with the token (or without), and a Range header when given. */
async function get(url, { range, token = true } = {}) {
  const headers = {};
  if (token) headers['X-Lumora-Token'] = host.token;
  if (range !== undefined) headers.Range = range;
  const res = await fetch(`${host.origin}/${url}`, { headers });
  return { status: res.status, headers: res.headers, body: Buffer.from(await res.arrayBuffer()) };
}

test('a pairing is served whole or by one byte range', async () => {
  const pairing = await host.call('GetPairing', subtitle);
  assert.equal(pairing.media, media);
  assert.equal(pairing.url, `media/${pairing.id}`);
  const cases = [
    { name: 'whole', range: undefined, status: 200, from: 0, to: 1000, contentRange: null },
    { name: 'from the start', range: 'bytes=0-', status: 206, from: 0, to: 1000, contentRange: 'bytes 0-999/1000' },
    { name: 'a middle part', range: 'bytes=100-199', status: 206, from: 100, to: 200, contentRange: 'bytes 100-199/1000' },
    { name: 'clamped end', range: 'bytes=990-5000', status: 206, from: 990, to: 1000, contentRange: 'bytes 990-999/1000' },
    { name: 'suffix', range: 'bytes=-5', status: 206, from: 995, to: 1000, contentRange: 'bytes 995-999/1000' },
    { name: 'past the end', range: 'bytes=1000-', status: 416, contentRange: 'bytes */1000' },
  ];
  for (const c of cases) {
    const res = await get(pairing.url, { range: c.range });
    assert.equal(res.status, c.status, c.name);
    assert.equal(res.headers.get('accept-ranges'), 'bytes', c.name);
    assert.equal(res.headers.get('content-range'), c.contentRange, c.name);
    if (c.status === 416) continue;
    assert.equal(res.headers.get('content-type'), 'video/webm', c.name);
    assert.ok(res.body.equals(bytes.subarray(c.from, c.to)), c.name);
  }
});

test('only a current pairing id names a file, and only with the token', async () => {
  const first = await host.call('GetPairing', subtitle);
  const second = await host.call('SetPairing', subtitle, media);
  assert.notEqual(second.id, first.id);
  const cases = [
    { name: 'the current id', url: second.url, want: 200 },
    { name: 'the replaced id', url: first.url, want: 404 },
    { name: 'an unknown id', url: `media/${'0'.repeat(32)}`, want: 404 },
    { name: 'a path', url: `media/${encodeURIComponent(media)}`, want: 404 },
    { name: 'a path below', url: `media/..%2F..%2Fetc%2Fpasswd`, want: 404 },
    { name: 'no id', url: 'media/', want: 404 },
    { name: 'no token', url: second.url, token: false, want: 403 },
  ];
  for (const c of cases) {
    const res = await get(c.url, { token: c.token ?? true });
    assert.equal(res.status, c.want, c.name);
  }
  assert.equal(await host.call('SetPairing', subtitle, ''), null);
  assert.equal((await get(second.url)).status, 404, 'a cleared pairing');
  assert.equal(await host.call('GetPairing', subtitle), null, 'stays cleared');
});

test('PickMedia is answered from the queue of one-file choosers', async () => {
  await host.request('POST', '/test/reset');
  await host.answer('file', media);
  assert.equal(await host.call('PickMedia'), media);
  assert.equal(await host.call('PickMedia'), '', 'nothing queued: cancelled');
  const shown = await host.dialogs();
  assert.equal(shown.length, 2);
  assert.equal(shown[0].dialog, 'file');
  assert.equal(shown[0].title, 'Open media');
  assert.equal(shown[0].filters[0].name, 'Audio and video');
  assert.ok(shown[0].filters[0].patterns.includes('*.webm'));
});
