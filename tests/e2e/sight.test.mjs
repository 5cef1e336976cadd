// What the window lets a person see and reach, in a real browser against the real service:
// the media pane folds away and, with no media paired, leaves the table its room; the queue's
// rows have visible edges; a dropped file is selected; Find jumps straight to a match pages on;
// the keyboard reaches every file of a queue too long to draw whole, and leaves it with Tab.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, openPage, screenshot } from './lib/browser.mjs';
import { Devhost } from './lib/devhost.mjs';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { rm, srt, tempDir, write } from './lib/fixtures.mjs';
import { jobFinished, notice, queueRow, toolButton, waitText } from './lib/ui.mjs';

let host, browser, page, problems, dir;
const files = {};

before(async () => {
  dir = await tempDir('sight');
  files.a = await write(dir, 'a.srt', srt(40));
  files.big = await write(dir, 'big.srt', srt(2000).replace('Line number 1900\n', 'Line number 1900 needle\n'));
  host = await Devhost.start();
  browser = await launch();
  ({ page, problems } = await openPage(browser, host));
  await host.drop([files.a]);
  await jobFinished(page, 'Job finished · 1/1 · 0 errors');
  await waitText(page, '.ws-title', 'a.srt');
});

after(async () => {
  await browser?.close();
  await host?.stop();
  if (dir) await rm(dir, { recursive: true, force: true });
});

/** Table rows wholly inside the table's view. */
const rowsInView = () =>
  page.evaluate(() => {
    const view = document.querySelector('.table-wrap').getBoundingClientRect();
    return [...document.querySelectorAll('table.entries tbody tr')].filter((tr) => {
      const r = tr.getBoundingClientRect();
      return r.height > 0 && r.top >= view.top && r.bottom <= view.bottom;
    }).length;
  });

test('with no media the pane is its head line; folded it stays so, and opens again', async () => {
  const height = (sel) => page.locator(sel).evaluate((el) => Math.round(el.getBoundingClientRect().height));
  assert.ok((await height('.media-pane')) < 60, 'no media: the head line alone');
  assert.ok((await rowsInView()) >= 6, 'a 1440 × 900 window shows six rows or more');
  await page.locator('.media-toggle').click();
  assert.equal(await page.locator('.media-toggle').getAttribute('aria-expanded'), 'false');
  assert.equal(await page.locator('#media-body').evaluate((el) => getComputedStyle(el).display), 'none');
  await screenshot(page, 'sight-media-folded');
  await page.locator('.media-toggle').click();
  assert.equal(await page.locator('.media-toggle').getAttribute('aria-expanded'), 'true');
});

test('queue rows have edges a person can see (3:1 or more against the queue)', async () => {
  const ratio = await page.evaluate(() => {
    const rgb = (c) => c.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
    const lum = ([r, g, b]) => {
      const f = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
    };
    const edge = lum(rgb(getComputedStyle(document.querySelector('.file')).borderTopColor));
    const ground = lum(rgb(getComputedStyle(document.querySelector('.queue')).backgroundColor));
    return (Math.max(edge, ground) + 0.05) / (Math.min(edge, ground) + 0.05);
  });
  assert.ok(ratio >= 3, `contrast ${ratio.toFixed(2)}:1`);
});

test('a file dropped on a window already showing one is selected', async () => {
  await host.drop([files.big]);
  await jobFinished(page, 'Job finished · 1/1 · 0 errors');
  await waitText(page, '.ws-title', 'big.srt');
  assert.equal(await page.locator('.file.selected').getAttribute('title'), files.big);
});

test('F3 jumps to a match nine pages on at once', async () => {
  await toolButton(page, 'Find / Replace').click();
  const find = page.locator('dialog.modal:not(.small) input').first();
  await find.fill('needle');
  await find.press('Enter');
  await page.locator('dialog.modal:not(.small) .preview h3').waitFor({ state: 'visible' });
  await find.press('Escape');
  const calls = [];
  page.on('request', (req) => {
    const body = req.postData() ?? '';
    const m = /"method":"(\w+)"/.exec(body);
    if (m) calls.push(m[1]);
  });
  await page.keyboard.press('F3');
  await waitText(page, '.page-label', 'Page 10 / 10 · 2,000 entries');
  await page.locator('tr.target').waitFor({ state: 'visible' });
  assert.equal(await page.locator('tr.target textarea').inputValue(), 'Line number 1900 needle');
  assert.equal(calls.filter((c) => c === 'GetPage').length, 1, `calls: ${calls.join(' ')}`);
  assert.deepEqual(problems, []);
});

test('past 500 queued files the queue is one Tab stop, and the arrows and End reach every file', async () => {
  const folder = path.join(dir, 'library');
  await mkdir(folder);
  for (let i = 0; i < 600; i++) await write(folder, `e${String(i).padStart(4, '0')}.srt`, srt(1));
  await host.drop([folder]);
  await jobFinished(page, 'Job finished · 600/600 · 0 errors');
  await waitText(page, '.queue .badge', '602');
  const drawn = await page.locator('.file').count();
  assert.ok(drawn < 602, `only the rows around the view are drawn (${drawn})`);
  await page.locator('.file.selected').focus();
  await page.keyboard.press('Home');
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('title')?.split('/').pop()), 'a.srt');
  await page.keyboard.press('End');
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('title')?.split('/').pop()), 'e0599.srt');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('title')?.split('/').pop()), 'e0598.srt');
  // Tab leaves the queue for the workspace at once.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => !!document.activeElement?.closest('.queue')), false);
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('title')?.split('/').pop()), 'e0598.srt');
});
