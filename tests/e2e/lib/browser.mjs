// Debian's chromium, headless, driven by playwright-core; a fresh profile every launch.
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { shotsDir } from './devhost.mjs';

export const chromiumPath = process.env.LUMORA_CHROMIUM ?? '/usr/bin/chromium';

/**
 * Starts chromium with a fresh profile folder (its --user-data-dir) and returns its browser
 * context, sized like the window; close() also removes the profile.
 */
export async function launch(viewport = { width: 1440, height: 900 }) {
  const profile = await mkdtemp(path.join(tmpdir(), 'lumora-e2e-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    viewport,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  const close = context.close.bind(context);
  context.close = async () => {
    await close();
    await rm(profile, { recursive: true, force: true });
  };
  return context;
}

/**
 * Opens the page of a devhost in a new tab and waits until the
 * page has loaded its settings and queue and its event stream is open.
 */
export async function openPage(context, host) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (err) => problems.push(`page error: ${err.message}`));
  // Failed loads are listed by address below; the browser's own favicon probe is no fault
  // of the page, which has no icon.
  page.on('console', (msg) => {
    if (msg.type() === 'error' && !msg.text().startsWith('Failed to load resource')) problems.push(`console: ${msg.text()}`);
  });
  page.on('response', (res) => {
    if (res.status() >= 400 && new URL(res.url()).pathname !== '/favicon.ico') problems.push(`${res.status()} ${res.url()}`);
  });
  await page.goto(host.entry);
  await page.waitForFunction(() => window.__lumoraDevhost?.connected === true, null, { timeout: 30_000 });
  // Start-up is done once the history buttons follow a view (or its absence): "Undo" starts
  // enabled in the markup and is disabled when no file is shown.
  await page.waitForFunction(
    () => {
      const undo = document.querySelector('button[title="Ctrl+Z"]');
      const label = document.querySelector('.page-label')?.textContent ?? '';
      return (undo instanceof HTMLButtonElement && undo.disabled) || label.startsWith('Page ');
    },
    null,
    { timeout: 30_000 },
  );
  return { page, context, problems };
}

export async function screenshot(page, name) {
  await mkdir(shotsDir, { recursive: true });
  const file = path.join(shotsDir, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}
