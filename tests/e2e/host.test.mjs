// The devhost itself: who may talk to it, what it serves, and how its bridge answers.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, test } from 'node:test';
import { Devhost } from './lib/devhost.mjs';

let host;
before(async () => {
  host = await Devhost.start();
});
after(async () => {
  await host?.stop();
});

/** A raw request: the path goes out exactly as written, with the given headers. */
function raw(method, rawPath, headers = {}, body = undefined) {
  return new Promise((resolve, reject) => {
    const req = http.request(
      { host: '127.0.0.1', port: host.url.port, method, path: rawPath, headers: { Host: host.url.host, ...headers } },
      (res) => {
        let data = '';
        res.setEncoding('utf8');
        res.on('data', (c) => (data += c));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: data }));
      },
    );
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

test('listens on the loopback address only', () => {
  assert.equal(host.url.hostname, '127.0.0.1');
  assert.match(host.token, /^[0-9a-f]{64}$/);
});

test('every request needs the token and a local Host', async () => {
  const token = host.token;
  const wrong = token.replace(/.$/, (c) => (c === '0' ? '1' : '0'));
  const cases = [
    { name: 'no token', method: 'GET', path: '/', want: 403 },
    { name: 'wrong token in the query', method: 'GET', path: `/?token=${wrong}`, want: 403 },
    { name: 'short token', method: 'GET', path: `/?token=${token.slice(0, 10)}`, want: 403 },
    { name: 'token in the query', method: 'GET', path: `/?token=${token}`, want: 200 },
    { name: 'token in a cookie', method: 'GET', path: '/', headers: { Cookie: `x=1; lumora_devhost=${token}` }, want: 200 },
    { name: 'wrong cookie', method: 'GET', path: '/', headers: { Cookie: `lumora_devhost=${wrong}` }, want: 403 },
    { name: 'token in the header', method: 'GET', path: '/', headers: { 'X-Lumora-Token': token }, want: 200 },
    { name: 'no token for the bridge', method: 'GET', path: '/__lumora/bridge.js', want: 403 },
    { name: 'no token for the event stream', method: 'GET', path: '/events', want: 403 },
    { name: 'no token for a call', method: 'POST', path: '/rpc', body: '{"id":1,"method":"Queue"}', want: 403 },
    { name: 'query token does not open calls', method: 'POST', path: `/rpc?token=${token}`, body: '{"id":1,"method":"Queue"}', want: 403 },
    { name: 'no token for a drop', method: 'POST', path: '/test/drop', body: '{"paths":["/etc/passwd"]}', want: 403 },
    { name: 'another host name', method: 'GET', path: '/', headers: { Host: `evil.example:${host.url.port}`, 'X-Lumora-Token': token }, want: 403 },
    { name: 'another port', method: 'GET', path: '/', headers: { Host: '127.0.0.1:1', 'X-Lumora-Token': token }, want: 403 },
  ];
  for (const c of cases) {
    const res = await raw(c.method, c.path, c.headers, c.body);
    assert.equal(res.status, c.want, c.name);
    if (c.want === 403) assert.equal(res.body.trim(), 'forbidden', c.name);
  }
});

test('the first load hands the token over as a strict, script-proof cookie', async () => {
  const res = await raw('GET', `/?token=${host.token}`);
  assert.equal(res.headers['set-cookie']?.[0], `lumora_devhost=${host.token}; Path=/; HttpOnly; SameSite=Strict`);
});

test('serves nothing outside the built page', async () => {
  const auth = { 'X-Lumora-Token': host.token };
  const paths = [
    '/../package.json',
    '/%2e%2e/%2e%2e/README.md',
    '/assets/..%2f..%2fREADME.md',
    '/assets/%2e%2e/%2e%2e/scripts/packages',
    '/..%2f..%2f..%2fetc%2fpasswd',
    '/%2fetc%2fpasswd',
    '//etc/passwd',
    '/assets/',
    '/.vite/manifest.json',
    '/nonexistent.js',
    '/index.html%00.js',
  ];
  for (const p of paths) {
    const res = await raw('GET', p, auth);
    assert.equal(res.status, 404, p);
  }
});

test('index.html loads the bridge before the page script, under a strict policy', async () => {
  const res = await raw('GET', '/', { 'X-Lumora-Token': host.token });
  assert.equal(res.headers['content-type'], 'text/html; charset=utf-8');
  const bridge = res.body.indexOf('<script src="/__lumora/bridge.js"></script>');
  const own = res.body.indexOf('<script type="module"');
  assert.ok(bridge >= 0 && own > bridge, res.body);
  const policy = res.headers['content-security-policy'];
  assert.match(policy, /script-src 'self';/);
  assert.match(policy, /connect-src 'self';/);
  assert.equal(res.headers['cache-control'], 'no-store');

  const script = await raw('GET', '/__lumora/bridge.js', { 'X-Lumora-Token': host.token });
  assert.equal(script.status, 200);
  assert.equal(script.headers['content-type'], 'text/javascript; charset=utf-8');
  assert.match(script.body, /window, 'lumora'/);
});

test('calls reach the service and every failure settles with a message', async () => {
  const settings = await host.call('GetSettings');
  assert.equal(settings.suffix, '_fixed');
  assert.deepEqual(await host.call('Queue'), []);

  const cases = [
    { name: 'unknown method', body: { jsonrpc: '2.0', id: 1, method: 'Nope', params: [] }, code: -32601 },
    { name: 'bad params', body: { jsonrpc: '2.0', id: 2, method: 'GetFile', params: [7] }, code: -32602 },
    { name: 'service refusal', body: { jsonrpc: '2.0', id: 3, method: 'GetFile', params: ['/no/such.srt', 0] }, code: -32000, message: 'file is not in the queue' },
    { name: 'params not a list', body: { jsonrpc: '2.0', id: 4, method: 'Queue', params: {} }, code: -32602 },
    { name: 'missing method', body: { jsonrpc: '2.0', id: 5 }, code: -32600 },
  ];
  for (const c of cases) {
    const reply = await host.request('POST', '/rpc', c.body);
    assert.equal(reply.id, c.body.id, c.name);
    assert.equal(reply.error?.code, c.code, c.name);
    assert.ok(reply.error.message.length > 0, c.name);
    if (c.message) assert.equal(reply.error.message, c.message, c.name);
  }
  const notJson = await raw('POST', '/rpc', { 'X-Lumora-Token': host.token, 'Content-Type': 'application/json' }, '{');
  assert.equal(JSON.parse(notJson.body).error.code, -32700);
});

test('replies go out uncompressed, however much the browser accepts', async () => {
  // Compressing a large view for the loopback took seconds a page.
  const body = JSON.stringify({ jsonrpc: '2.0', id: 9, method: 'GetSettings', params: [] });
  const reply = await raw(
    'POST',
    '/rpc',
    { 'X-Lumora-Token': host.token, 'Content-Type': 'application/json', 'Accept-Encoding': 'gzip, deflate, br' },
    body,
  );
  assert.equal(reply.status, 200);
  assert.equal(reply.headers['content-encoding'], undefined);
  assert.equal(reply.headers['content-type'], 'application/json; charset=utf-8');
  assert.equal(JSON.parse(reply.body).result.suffix, '_fixed');
});

test('dialog answers are checked when queued and used in order', async () => {
  const bad = [
    { dialog: 'open', answer: '/a.srt' },
    { dialog: 'folder', answer: ['/a'] },
    { dialog: 'window', answer: 'x' },
    { dialog: 'save' },
    { dialog: 'save', error: '' },
  ];
  for (const body of bad) {
    await assert.rejects(host.request('POST', '/test/answer', body), /400/, JSON.stringify(body));
  }
  await host.request('POST', '/test/reset');
  await host.answer('folder', '/first');
  await host.answer('folder', '/second');
  await host.failDialog('folder', 'no display');
  assert.equal(await host.call('PickFolder'), '/first');
  assert.equal(await host.call('PickFolder'), '/second');
  await assert.rejects(host.call('PickFolder'), /^Error: no display$/);
  assert.equal(await host.call('PickFolder'), '', 'nothing queued: dismissed');
  const shown = await host.dialogs();
  assert.deepEqual(
    shown.map((d) => [d.dialog, d.title, d.answer ?? d.error, d.queued]),
    [
      ['folder', 'Select output folder', '/first', true],
      ['folder', 'Select output folder', '/second', true],
      ['folder', 'Select output folder', 'no display', true],
      ['folder', 'Select output folder', '', false],
    ],
  );
});

test('stops on SIGTERM with status 0, even right after it started', async () => {
  for (let i = 0; i < 5; i++) {
    const other = await Devhost.start();
    let timer;
    const deadline = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`round ${i}: still running 20 s after SIGTERM`)), 20_000);
    });
    try {
      assert.deepEqual(await Promise.race([other.stop(), deadline]), { code: 0, signal: null });
    } finally {
      clearTimeout(timer);
      other.child.kill('SIGKILL');
    }
  }
});
