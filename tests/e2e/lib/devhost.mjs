// Starts lumora-devhost with a settings folder of its own and talks to its test endpoints.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../../..');
export const devhostBinary = process.env.LUMORA_DEVHOST ?? path.join(repoRoot, 'build/src/hosts/devhost/lumora-devhost');
export const pageDir = process.env.LUMORA_PAGE ?? path.join(repoRoot, 'frontend/dist');
export const shotsDir = path.join(repoRoot, 'build-e2e-shots');

/** A running devhost: its address, token, settings folder, and helpers for its test endpoints. */
export class Devhost {
  /** @param {{env?: Record<string,string>}} [opts] */
  static async start(opts = {}) {
    const config = await mkdtemp(path.join(tmpdir(), 'lumora-e2e-config-'));
    const child = spawn(devhostBinary, [pageDir], {
      env: { ...process.env, XDG_CONFIG_HOME: config, ...opts.env },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const firstLine = await new Promise((resolve, reject) => {
      const lines = createInterface({ input: child.stdout });
      lines.once('line', (line) => resolve(line));
      child.once('error', reject);
      child.once('exit', (code) => reject(new Error(`lumora-devhost exited with ${code} before it printed its address`)));
    });
    // A test runner that ends early must not leave the host running.
    const orphanGuard = () => child.kill('SIGTERM');
    process.once('exit', orphanGuard);
    child.once('exit', () => process.off('exit', orphanGuard));
    const url = new URL(firstLine);
    return new Devhost(child, url, config);
  }

  constructor(child, url, config) {
    this.child = child;
    this.url = url;
    /** The address to open in the browser, with the token. */
    this.entry = url.href;
    this.origin = url.origin;
    this.token = url.searchParams.get('token');
    /** XDG_CONFIG_HOME of the service: settings.json lands in Lumora/ below it. */
    this.config = config;
    this.exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  }

  /** A request to the devhost with the token header. */
  async request(method, pathname, body) {
    const res = await fetch(this.origin + pathname, {
      method,
      headers: { 'X-Lumora-Token': this.token, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`${method} ${pathname}: ${res.status} ${text}`);
    return text ? JSON.parse(text) : null;
  }

  /** Queues the answer of the next dialog of a kind: open (list of paths), file (one path), folder, save, message. */
  answer(dialog, answer) {
    return this.request('POST', '/test/answer', { dialog, answer });
  }

  /** Queues a dialog that fails to show with the given error. */
  failDialog(dialog, error) {
    return this.request('POST', '/test/answer', { dialog, error });
  }

  /** The dialogs the service has shown so far. */
  dialogs() {
    return this.request('GET', '/test/dialogs');
  }

  /** Drops files on the page's window. */
  drop(paths) {
    return this.request('POST', '/test/drop', { paths });
  }

  /** One call of the service, as the page makes it. */
  async call(method, ...params) {
    const reply = await this.request('POST', '/rpc', { jsonrpc: '2.0', id: 1, method, params });
    if (reply.error) throw new Error(reply.error.message);
    return reply.result;
  }

  /** Stops the devhost (SIGTERM) and removes its settings folder; resolves with its exit. */
  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGTERM');
    const exit = await this.exited;
    await rm(this.config, { recursive: true, force: true });
    return exit;
  }
}
