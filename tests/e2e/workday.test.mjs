// A day's work in the window, against the real service: typed edits are never lost or
// stuck, queued files can be removed and reloaded, and moving around a large file (page
// changes start at the top, issue clicks centre their row, Go to, the issue list beyond
// 600) works. Screenshots of the changed states go to the shots folder.
import assert from 'node:assert/strict';
import { readFile, writeFile, unlink } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, openPage, screenshot } from './lib/browser.mjs';
import { Devhost } from './lib/devhost.mjs';
import { rm, srt, tempDir, write } from './lib/fixtures.mjs';
import { dialog, jobFinished, notice, openDialog, queueRow, queueRows, rows, toolButton, waitCount, waitText } from './lib/ui.mjs';

let host, browser, page, problems, dir;
const files = {};

before(async () => {
  dir = await tempDir('workday');
  // big.srt: 2,000 cues, every odd cue too long and too fast (2,000 issues).
  files.big = await write(dir, 'big.srt', srt(2000, { long: Array.from({ length: 1000 }, (_, i) => 2 * i + 1) }));
  // bad.srt: cue 2 ends before it starts, as read.
  files.bad = await write(dir, 'bad.srt', srt(3).replace('00:00:03,000 --> 00:00:05,000', '00:00:03,000 --> 00:00:02,000'));
  files.spare = await write(dir, 'spare.srt', srt(4));
  files.long = await write(dir, 'The Long Voyage Home - Season 01 Episode 07 - A Title Much Longer Than The Header Has Room For (Director’s Cut).srt', srt(2));
  host = await Devhost.start();
  browser = await launch();
  ({ page, problems } = await openPage(browser, host));
  await host.drop([files.big, files.bad, files.spare, files.long]);
  await jobFinished(page, 'Job finished · 4/4 · 0 errors');
  await waitText(page, '.ws-title', 'big.srt');
});

after(async () => {
  await browser?.close();
  await host?.stop();
  if (dir) await rm(dir, { recursive: true, force: true });
});

const scrollTop = () => page.locator('.table-wrap').evaluate((el) => el.scrollTop);

/** How far the row is from the middle of the table's view, in rows' heights. */
const offCentre = (row) =>
  page.evaluate((i) => {
    const wrap = document.querySelector('.table-wrap').getBoundingClientRect();
    const r = document.querySelectorAll('table.entries tbody tr')[i].getBoundingClientRect();
    return Math.abs(r.top + r.height / 2 - (wrap.top + wrap.height / 2)) / r.height;
  }, row);

test('every page and file change starts at the top; issue clicks centre their row', async () => {
  const cases = [
    { name: 'next page', act: () => toolButton(page, 'Next →').click(), label: 'Page 2 / 10 · 2,000 entries' },
    { name: 'previous page', act: () => toolButton(page, '← Previous').click(), label: 'Page 1 / 10 · 2,000 entries' },
    { name: 'another file', act: () => queueRow(page, 'spare.srt').click(), label: 'Page 1 / 1 · 4 entries' },
    { name: 'back to the big file', act: () => queueRow(page, 'big.srt').click(), label: 'Page 1 / 10 · 2,000 entries' },
  ];
  for (const c of cases) {
    await page.locator('.table-wrap').evaluate((el) => (el.scrollTop = el.scrollHeight));
    await c.act();
    await waitText(page, '.page-label', c.label);
    assert.equal(await scrollTop(), 0, c.name);
  }
  await page.locator('.inspect-list button.issue', { hasText: '#349' }).first().click();
  await waitText(page, '.page-label', 'Page 2 / 10 · 2,000 entries');
  await page.locator('tr.target').waitFor();
  assert.ok((await offCentre(148)) < 1, 'entry 349 is in the middle');
});

test('the issue list pages and filters beyond 600', async () => {
  await waitText(page, '.inspect .badge', '2000');
  await waitCount(page.locator('.inspect-list button.issue'), 600);
  await waitText(page, '.more', 'Showing first 600 issues. Export the full report.');
  await page.getByRole('button', { name: 'Next 600 →' }).click();
  await waitText(page, '.issue-range', 'Issues 601–1,200 of 2,000');
  await page.getByRole('button', { name: 'Next 600 →' }).click();
  await page.getByRole('button', { name: 'Next 600 →' }).click();
  await waitText(page, '.issue-range', 'Issues 1,801–2,000 of 2,000');
  await waitCount(page.locator('.inspect-list button.issue'), 200);
  assert.ok(await page.getByRole('button', { name: 'Next 600 →' }).isDisabled());
  const codes = await page.getByLabel('Issue code').locator('option').allTextContents();
  assert.equal(codes[0], 'All codes (2,000)');
  assert.equal(codes.length, 3, codes.join(' | '));
  await page.getByLabel('Issue code').selectOption({ index: 1 });
  await waitCount(page.locator('.inspect-list button.issue'), 600);
  await waitText(page, '.issue-range', 'Issues 1–600 of 1,000');
  await screenshot(page, 'workday-issues-filtered');
  await page.getByLabel('Issue code').selectOption('');
  await waitText(page, '.issue-range', 'Issues 1–600 of 2,000');
});

test('Ctrl+G goes to an entry, a time or a page', async () => {
  const cases = [
    { typed: '1234', label: 'Page 7 / 10 · 2,000 entries', row: 33 },
    { typed: '0:30:00', label: 'Page 4 / 10 · 2,000 entries', row: 0 }, // cue 601 starts at 1,800 s
    { typed: 'p9', label: 'Page 9 / 10 · 2,000 entries', row: -1 },
  ];
  for (const c of cases) {
    await page.keyboard.press('Control+g');
    assert.equal(await page.evaluate(() => document.activeElement?.className), 'goto');
    await page.keyboard.type(c.typed);
    await page.keyboard.press('Enter');
    await waitText(page, '.page-label', c.label);
    if (c.row >= 0) {
      await page.locator('tr.target').waitFor();
      assert.equal(await page.locator('tr.target .index').textContent(), String(c.row + 1 + 200 * (Number(c.label.split(' ')[1]) - 1)), c.typed);
    }
    await page.locator('.goto').fill('');
  }
  await page.locator('.goto').fill('9999');
  await page.locator('.goto').press('Enter');
  await notice(page, 'Error: No entry 9999; the file has 2,000.');
  await waitText(page, '.status-text', 'Error: No entry 9999; the file has 2,000.');
  assert.ok(await page.locator('.status-dot.error').isVisible());
  await toolButton(page, '← Previous').click();
  await waitText(page, '.status-text', 'Ready');
  assert.equal(await page.locator('.status-dot.error').count(), 0, 'the dot follows the latest result');
});

test('a bad row the user changed is shown and marked; pending edits can be discarded; one never touched stops no edit', async () => {
  await queueRow(page, 'bad.srt').click();
  await waitText(page, '.page-label', 'Page 1 / 1 · 3 entries');
  assert.ok(await toolButton(page, '↶ Undo').isDisabled());
  await page.getByLabel('Entry 1 text').fill('typed first');
  assert.ok(await toolButton(page, '↶ Undo').isEnabled(), 'undo discards typed edits');
  await page.getByLabel('Entry 2 end').fill('00:00:02,500'); // still before its start
  await toolButton(page, 'Apply Edits').click();
  await notice(page, 'Error: Entry 2: end must be after start.');
  assert.ok(await page.locator('tr.failing').isVisible());
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Entry 2 end');
  await screenshot(page, 'workday-failing-row');
  await toolButton(page, '↶ Undo').click();
  await notice(page, 'Unapplied edits discarded.');
  assert.equal(await page.getByLabel('Entry 1 text').inputValue(), 'Line number 1');
  assert.ok(await toolButton(page, '↶ Undo').isDisabled());
  // Entry 2 as read (ending before it starts) is the scanner's finding, not the edit's.
  await page.getByLabel('Entry 1 text').fill('typed first');
  await toolButton(page, 'Apply Edits').click();
  await notice(page, 'Entry edits applied. Undo is available.');
  assert.equal(await page.getByLabel('Entry 2 end').inputValue(), '00:00:02.000');
  await toolButton(page, '↶ Undo').click();
  await notice(page, 'Undone.');
});

test('dialogs: focus in the first field, Enter previews or saves, Escape closes, Ctrl+O/S/F stay in the page', async () => {
  const cases = [
    { button: 'Find / Replace', title: 'Find / Replace', first: 'Find', enter: 'preview' },
    { button: 'Repair', title: 'Repair subtitles', first: 'Renumber SRT entries', enter: 'preview' },
    { button: 'Sync', title: 'Synchronize timing', first: 'Method', enter: 'preview' },
    { button: 'Convert', title: 'Convert format', first: 'Target format', enter: 'preview' },
    { button: 'Settings', title: 'Local settings', first: 'Output folder', enter: 'saves' },
    { button: 'Save / Export', title: 'Save / Export', first: 'Format', enter: 'waits for its button' },
  ];
  await queueRow(page, 'spare.srt').click();
  await waitText(page, '.page-label', 'Page 1 / 1 · 4 entries');
  for (const c of cases) {
    const dlg = await openDialog(page, c.button, c.title);
    const focused = await page.evaluate(() => document.activeElement?.closest('label')?.querySelector('span')?.textContent ?? '');
    assert.equal(focused, c.first, c.title);
    if (c.enter === 'preview') {
      if (c.button === 'Find / Replace') await page.keyboard.type('Line');
      await page.keyboard.press('Enter');
      await dlg.locator('.preview h3').waitFor({ state: 'visible' });
      if (c.button === 'Find / Replace') assert.equal(await dlg.locator('.preview h3').textContent(), 'Preview · 4 changed entries · 4 matches');
    }
    if (c.button === 'Find / Replace') await screenshot(page, 'workday-find-enter');
    // A listener on the window runs after the page's own; it notes what the browser is left to do.
    await page.evaluate(() => {
      if (window.__seenKeys) return;
      window.__seenKeys = [];
      window.addEventListener('keydown', (ev) => ev.ctrlKey && ev.key !== 'Control' && window.__seenKeys.push(ev.defaultPrevented));
    });
    for (const key of ['Control+o', 'Control+s', 'Control+f']) await page.keyboard.press(key);
    assert.deepEqual(await page.evaluate(() => window.__seenKeys.splice(0)), [true, true, true], `${c.title}: no browser default`);
    assert.equal(await dialog(page).locator('.dlg-title').textContent(), c.title, 'the same dialog stays');
    await page.keyboard.press('Escape');
    await dialog(page).waitFor({ state: 'hidden' });
  }
});

test('settings errors name the field in the page wording', async () => {
  const cases = [
    { label: 'Max characters per line', value: '42.5', want: 'Error: maxChars must be a whole number' },
    { label: 'Max characters per line', value: '5', want: 'Error: maxChars must be between 10 and 500' },
    { label: 'Max lines per subtitle', value: '30', want: 'Error: maxLines must be between 1 and 20' },
    { label: 'CPS warning threshold', value: '0.5', want: 'Error: cps must be between 1 and 1000' },
  ];
  for (const c of cases) {
    const dlg = await openDialog(page, 'Settings', 'Local settings');
    await dlg.getByLabel(c.label).fill(c.value);
    await dlg.getByLabel(c.label).press('Enter');
    await waitText(page, 'dialog.modal:not(.small) .dlg-error', c.want);
    await page.keyboard.press('Escape');
    await dialog(page).waitFor({ state: 'hidden' });
  }
});

test('a queued file is reloaded from disk in its place, and removed; both ask about unsaved changes', async () => {
  // spare.srt changed on disk since the import; a typed edit makes it dirty first. The file
  // shown before is another one, so the label below is that of spare.srt's own rows (clicking
  // the file already shown redraws its rows once they come back, over a field typed meanwhile).
  await queueRow(page, 'big.srt').click();
  await waitText(page, '.page-label', 'Page 1 / 10 · 2,000 entries');
  await queueRow(page, 'spare.srt').click();
  await waitText(page, '.page-label', 'Page 1 / 1 · 4 entries');
  await page.getByLabel('Entry 1 text').fill('edited');
  await toolButton(page, 'Apply Edits').click();
  await notice(page, 'Entry edits applied. Undo is available.');
  await writeFile(files.spare, srt(6));
  await host.answer('message', 'No');
  await queueRow(page, 'spare.srt').click({ button: 'right' });
  await page.getByRole('menuitem', { name: /Reload from disk/ }).waitFor();
  await screenshot(page, 'workday-queue-menu');
  await page.getByRole('menuitem', { name: /Reload from disk/ }).click();
  await waitText(page, '.page-label', 'Page 1 / 1 · 4 entries');
  const last = (await host.dialogs()).filter((d) => d.dialog === 'message').at(-1);
  assert.equal(last.title, 'Reload from disk?');
  assert.equal(last.message, `${files.spare} has unsaved changes. Discard them?`);
  assert.equal(await page.getByLabel('Entry 1 text').inputValue(), 'edited', 'kept when the user says No');

  await host.answer('message', 'Yes');
  await queueRow(page, 'spare.srt').focus();
  await page.keyboard.press('F5');
  await notice(page, 'Reloaded from disk: spare.srt');
  await waitText(page, '.page-label', 'Page 1 / 1 · 6 entries');
  assert.deepEqual((await queueRows(page).locator('.file-name').allTextContents()).slice(0, 3), ['big.srt', 'bad.srt', 'spare.srt'], 'same place');

  await unlink(files.spare);
  await queueRow(page, 'spare.srt').focus();
  await page.keyboard.press('F5');
  await notice(page, `Error: open ${files.spare}: No such file or directory`);
  await waitText(page, '.page-label', 'Page 1 / 1 · 6 entries');

  await queueRow(page, 'spare.srt').focus();
  await page.keyboard.press('Delete');
  await notice(page, 'Removed from queue: spare.srt');
  assert.equal(await queueRow(page, 'spare.srt').count(), 0);
  await waitText(page, '.ws-title', 'big.srt');
  assert.deepEqual(problems, []);
});

test('the header fits from the full window down to its minimum size, with a long file title', async () => {
  await queueRow(page, 'The Long Voyage Home').click();
  await waitText(page, '.page-label', 'Page 1 / 1 · 2 entries');
  const sizes = [
    { width: 1440, height: 900 },
    { width: 1200, height: 800 },
    { width: 1040, height: 640 },
  ];
  for (const size of sizes) {
    await page.setViewportSize(size);
    const layout = await page.evaluate(() => {
      const ws = document.querySelector('.workspace').getBoundingClientRect();
      const badge = document.querySelector('.badge.format').getBoundingClientRect();
      const cut = [...document.querySelectorAll('.stat-value')].filter((v) => v.scrollWidth > v.clientWidth).map((v) => v.textContent);
      const bars = [...document.querySelectorAll('.editbar, .pager, .toolbar')].filter((b) => b.scrollWidth > b.clientWidth + 1).map((b) => b.className);
      return { badgeInside: badge.right <= ws.right && badge.left >= ws.left, cut, bars };
    });
    assert.deepEqual(layout, { badgeInside: true, cut: [], bars: [] }, `${size.width} × ${size.height}`);
    if (size.width === 1040) await screenshot(page, 'workday-1040-long-title');
  }
  await page.setViewportSize({ width: 1440, height: 900 });
});

test('an unreadable block is shown whole, turned into a cue or dropped, each one undo step', async () => {
  const stray = await write(dir, 'stray.srt', srt(3).replace('\n\n2\n', '\n\nstray words\nsecond line\n\n2\n') + '\nbad tail\n');
  await host.drop([stray]);
  await jobFinished(page, 'Job finished · 1/1 · 0 errors');
  await queueRow(page, 'stray.srt').click();
  await waitText(page, '.page-label', 'Page 1 / 1 · 3 entries');
  const blocks = page.locator('.inspect-list section.block');
  await waitCount(blocks, 2);
  assert.deepEqual(await blocks.locator('.block-text').allTextContents(), ['stray words\nsecond line', 'bad tail']);
  assert.deepEqual(await blocks.locator('h3').allTextContents(), ['Unreadable block 1 · line 5 · before #2', 'Unreadable block 2 · line 16 · before #4']);
  await screenshot(page, 'workday-unreadable-blocks');

  const first = page.getByRole('region', { name: 'Unreadable block 1' });
  await first.getByLabel('Start').fill('00:00:02,500');
  await first.getByLabel('End').fill('00:00:02,900');
  await first.getByLabel('Text').fill('stray words');
  await first.getByRole('button', { name: 'Turn into cue' }).click();
  await notice(page, 'Unreadable block 1 is now entry 2.');
  await waitText(page, '.page-label', 'Page 1 / 1 · 4 entries');
  assert.equal(await page.getByLabel('Entry 2 text').inputValue(), 'stray words');
  await waitCount(blocks, 1);
  assert.deepEqual(await blocks.locator('h3').allTextContents(), ['Unreadable block 1 · line 16 · before #5']);

  await page.getByRole('region', { name: 'Unreadable block 1' }).getByRole('button', { name: 'Drop block' }).click();
  await notice(page, 'Unreadable block 1 dropped.');
  await waitCount(blocks, 0);
  assert.ok(!(await page.locator('.inspect-list .issue-code').allTextContents()).some((t) => t.startsWith('MALFORMED')));

  await toolButton(page, '↶ Undo').click();
  await waitCount(blocks, 1);
  await toolButton(page, '↶ Undo').click();
  await waitCount(blocks, 2);
  await waitText(page, '.page-label', 'Page 1 / 1 · 3 entries');
  assert.deepEqual(problems, []);
});

test('compact rows are remembered across runs; the settings file holds them only once turned on', async () => {
  const file = path.join(host.config, 'Lumora', 'settings.json');
  const settingsText = () => readFile(file, 'utf8').catch(() => '');
  /** Waits until the settings file does (or does not) mention compact rows. */
  const fileSays = async (on) => {
    const deadline = Date.now() + 30_000;
    while ((await settingsText()).includes('"compactRows": true') !== on) {
      if (Date.now() > deadline) throw new Error(`settings.json: ${await settingsText()}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  };
  assert.ok(!(await settingsText()).includes('compactRows'));
  const density = toolButton(page, 'Compact rows');
  await density.click();
  await fileSays(true);

  // The next run: another service on the same settings, in a browser of its own (the hosts'
  // token cookies would clash in one).
  const next = await Devhost.start({ env: { XDG_CONFIG_HOME: host.config } });
  const otherBrowser = await launch();
  try {
    const second = await openPage(otherBrowser, next);
    await second.page.locator('table.entries.compact').waitFor();
    assert.equal(await toolButton(second.page, 'Compact rows').getAttribute('aria-pressed'), 'true');
  } finally {
    await otherBrowser.close();
    await next.stop();
  }
  await density.click();
  await fileSays(false);
  assert.equal(await density.getAttribute('aria-pressed'), 'false');
  assert.deepEqual(problems, []);
});
