// The user's road through the window, one step after another against the real service:
// import by drop and by path, look, page, edit, undo, every operation dialog, a batch,
// settings, saving and report export. Later steps build on the state earlier ones left.
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, openPage, screenshot } from './lib/browser.mjs';
import { Devhost } from './lib/devhost.mjs';
import { ass, rm, srt, tempDir, vtt, write } from './lib/fixtures.mjs';
import {
  closedDialog,
  dialog,
  importDialog,
  issueTitles,
  jobFinished,
  notice,
  openDialog,
  preview,
  queueRow,
  queueRows,
  rows,
  toolButton,
  waitCount,
  waitText,
} from './lib/ui.mjs';

let host, browser, page, problems, dir, out;
const files = {};

before(async () => {
  dir = await tempDir('road');
  out = path.join(dir, 'out');
  // a.srt: 401 cues; cues 5 and 250 have a 60-character line (too long, too fast to read);
  // cue 7 has a doubled space for the spacing repair.
  files.a = await write(dir, 'a.srt', srt(401, { long: [5, 250] }).replace('Line number 7\n', 'Line  number 7\n'));
  files.b = await write(dir, 'b.vtt', vtt(3));
  files.c = await write(dir, 'c.ass', ass(3));
  files.d = await write(dir, 'd.srt', srt(2));
  host = await Devhost.start();
  browser = await launch();
  ({ page, problems } = await openPage(browser, host));
});

after(async () => {
  await browser?.close();
  await host?.stop();
  if (dir) await rm(dir, { recursive: true, force: true });
});

test('the empty window', async () => {
  await notice(page, 'Ready. Add subtitles or drop files anywhere in this window.');
  await waitText(page, '.ws-title', 'Your subtitles, in good shape.');
  await waitText(page, '.badge.format', 'NO FILE SELECTED');
  await waitText(page, '.page-label', '0 entries');
  await waitText(page, '.queue .badge', '0');
  assert.equal(await page.title(), 'Lumora');
  assert.ok(await page.getByRole('button', { name: '＋ Add subtitle files' }).isVisible());
  await screenshot(page, '01-empty');

  // Operation dialogs need a shown file.
  await toolButton(page, 'Repair').click();
  await notice(page, 'Add and select a subtitle file first.');
  assert.ok(await page.locator('.notice.error').isVisible());
  assert.equal(await dialog(page).isVisible(), false);
});

test('files dropped on the window are imported and the first one is shown', async () => {
  await host.drop([files.a, files.b]);
  await jobFinished(page, 'Job finished · 2/2 · 0 errors');
  await waitText(page, '.queue .badge', '2');
  assert.deepEqual(await queueRows(page).locator('.file-name').allTextContents(), ['a.srt', 'b.vtt']);
  assert.deepEqual(await queueRows(page).locator('.file-meta').allTextContents(), ['401 entries · UTF-8', '3 entries · UTF-8']);
  await waitText(page, '.ws-title', 'a.srt');
  await waitText(page, '.ws-detail', files.a);
  await waitText(page, '.badge.format', 'SRT → SRT');
  await waitText(page, '.page-label', 'Page 1 / 3 · 401 entries');
  assert.deepEqual(await page.locator('.stats .stat-value').allTextContents(), ['401', 'UTF-8', '00:00:00.000', '00:20:02.000', '1202.000 s']);
  await waitCount(rows(page), 200);
  await waitText(page, '.inspect .badge', '4');
  assert.deepEqual(await issueTitles(page), ['LONG LINE · #5', 'CPS · #5', 'LONG LINE · #250', 'CPS · #250']);
  assert.equal(await queueRow(page, 'a.srt').locator('.file-issues').textContent(), '4');
  await waitText(page, '.job-results summary', 'Job results (2/2)');
  await screenshot(page, '02-file-with-issues');
});

test('paths typed into the import dialog are imported', async () => {
  await toolButton(page, 'Paths…').click();
  const dlg = importDialog(page);
  await dlg.waitFor({ state: 'visible' });
  await dlg.getByRole('button', { name: 'Import', exact: true }).click();
  await waitText(page, 'dialog.modal.small .dlg-error', 'Error: Enter at least one path');
  await dlg.getByLabel('Subtitle paths').fill(`"${files.c}"\n\n`);
  await dlg.getByRole('button', { name: 'Import', exact: true }).click();
  await dlg.waitFor({ state: 'hidden' });
  await jobFinished(page, 'Job finished · 1/1 · 0 errors');
  assert.deepEqual(await queueRows(page).locator('.file-name').allTextContents(), ['a.srt', 'b.vtt', 'c.ass']);
});

test('paging through 401 entries, and an issue leads to its entry', async () => {
  const next = toolButton(page, 'Next →');
  const prev = toolButton(page, '← Previous');
  assert.ok(await prev.isDisabled());
  await next.click();
  await waitText(page, '.page-label', 'Page 2 / 3 · 401 entries');
  assert.equal(await rows(page).first().locator('td.index').textContent(), '201');
  await next.click();
  await waitText(page, '.page-label', 'Page 3 / 3 · 401 entries');
  await waitCount(rows(page), 1);
  assert.equal(await page.getByLabel('Entry 401 text').inputValue(), 'Line number 401');
  assert.ok(await next.isDisabled());
  await prev.click();
  await prev.click();
  await waitText(page, '.page-label', 'Page 1 / 3 · 401 entries');

  await page.locator('.inspect-list button.issue', { hasText: 'LONG LINE · #250' }).click();
  await waitText(page, '.page-label', 'Page 2 / 3 · 401 entries');
  await waitText(page, 'table.entries tr.target td.index', '250');
  await waitCount(page.locator('table.entries tr.selected'), 0); // a revealed row is not selected
  await prev.click();
  await waitText(page, '.page-label', 'Page 1 / 3 · 401 entries');
});

test('selecting another file shows it', async () => {
  await queueRow(page, 'b.vtt').click();
  await waitText(page, '.ws-title', 'b.vtt');
  await waitText(page, '.badge.format', 'VTT → VTT');
  await waitText(page, '.page-label', 'Page 1 / 1 · 3 entries');
  await waitText(page, '.queue-list button.file.selected .file-name', 'b.vtt');
  await queueRow(page, 'a.srt').click();
  await waitText(page, '.ws-title', 'a.srt');
});

test('a time and a text are edited and applied, then undone and redone', async () => {
  await page.getByLabel('Entry 1 start').fill('0:00:00,500');
  await page.getByLabel('Entry 1 text').fill('Edited first line');
  await waitText(page, '.edit-state', 'Unapplied edits · click Apply Edits');
  await page.getByLabel('Entry 2 end').fill('1:2:3.4');
  await toolButton(page, 'Apply Edits').click();
  await notice(page, 'Error: Use HH:MM:SS.mmm for entry times.');
  await waitText(page, '.status-text', 'Error: Use HH:MM:SS.mmm for entry times.');
  await page.getByLabel('Entry 2 end').fill('00:00:05.000');
  await toolButton(page, 'Apply Edits').click();
  await notice(page, 'Entry edits applied. Undo is available.');
  await waitText(page, '.edit-state', 'Edits are undoable for this session.');
  assert.equal(await page.getByLabel('Entry 1 start').inputValue(), '00:00:00.500');
  assert.equal(await page.getByLabel('Entry 1 text').inputValue(), 'Edited first line');
  assert.equal(await rows(page).first().locator('td.dur').textContent(), '1.500 s');
  await waitText(page, '.queue-list button.file.selected .dirty', ' ●');

  await toolButton(page, '↶ Undo').click();
  await notice(page, 'Undone.');
  assert.equal(await page.getByLabel('Entry 1 start').inputValue(), '00:00:00.000');
  assert.equal(await page.getByLabel('Entry 1 text').inputValue(), 'Line number 1');
  await toolButton(page, '↷ Redo').click();
  await notice(page, 'Redone.');
  assert.equal(await page.getByLabel('Entry 1 text').inputValue(), 'Edited first line');
  assert.ok(await toolButton(page, '↷ Redo').isDisabled());
});

test('keyboard shortcuts', async () => {
  // Inside a text field Ctrl+Z belongs to the field; the file is not undone.
  const third = page.getByLabel('Entry 3 text');
  await third.click();
  await third.press('End');
  await third.pressSequentially('abc');
  await third.press('Control+z');
  const typed = await third.inputValue();
  assert.ok(typed.startsWith('Line number 3') && typed !== 'Line number 3abc', `the field undid its own typing: ${typed}`);
  await notice(page, 'Redone.');
  // Undo with typed edits pending discards them and sends nothing.
  await toolButton(page, '↶ Undo').click();
  await notice(page, 'Unapplied edits discarded.');
  assert.equal(await page.getByLabel('Entry 1 text').inputValue(), 'Edited first line');

  // Outside fields Ctrl+Z and Ctrl+Y undo and redo the file.
  await page.locator('.page-label').click();
  await page.keyboard.press('Control+z');
  await notice(page, 'Undone.');
  assert.equal(await page.getByLabel('Entry 1 text').inputValue(), 'Line number 1');
  await page.keyboard.press('Control+y');
  await notice(page, 'Redone.');
  assert.equal(await page.getByLabel('Entry 1 text').inputValue(), 'Edited first line');

  // Ctrl+S works from inside a field; Escape closes the dialog.
  await third.click();
  await third.press('Control+s');
  await waitText(page, 'dialog.modal:not(.small) .dlg-title', 'Save / Export');
  await page.keyboard.press('Escape');
  await closedDialog(page);
  await page.keyboard.press('Control+f');
  await waitText(page, 'dialog.modal:not(.small) .dlg-title', 'Find / Replace');
  await page.keyboard.press('Escape');
  await closedDialog(page);

  // Delete removes the selected rows locally; Undo discards that.
  await page.getByLabel('Select entry').nth(2).check();
  await page.locator('.page-label').click();
  await page.keyboard.press('Delete');
  await waitText(page, '.edit-state', 'Unapplied edits · click Apply Edits');
  await waitCount(rows(page), 199);
  assert.equal(await page.getByLabel('Entry 3 text').inputValue(), 'Line number 4', 'rows are renumbered');
  await toolButton(page, '↶ Undo').click();
  await notice(page, 'Unapplied edits discarded.');
  await waitCount(rows(page), 200);

  // Ctrl+O opens the service's file dialog; the chosen file is imported.
  await host.answer('open', [files.d]);
  await page.keyboard.press('Control+o');
  await jobFinished(page, 'Job finished · 1/1 · 0 errors');
  await waitText(page, '.queue .badge', '4');
  const shown = (await host.dialogs()).filter((d) => d.dialog === 'open');
  assert.equal(shown.at(-1).title, 'Add subtitles');
  assert.equal(shown.at(-1).filters[0].name, 'Subtitle files');
});

test('table edit actions: merge and split through the service, insert locally', async () => {
  await queueRow(page, 'd.srt').click();
  await waitText(page, '.ws-title', 'd.srt');
  // The two cues are a second apart: the service refuses to merge them.
  await page.getByLabel('Select visible entries').check();
  await toolButton(page, 'Merge').click();
  await notice(page, 'Error: merge requires consecutive timing without gaps or overlaps; edit timing explicitly first');
  await waitCount(rows(page), 2);

  // Close the gap in the table; the merge reads the typed rows first.
  await page.getByLabel('Entry 2 start').fill('00:00:02.000');
  await page.getByLabel('Select visible entries').check();
  await toolButton(page, 'Merge').click();
  await waitText(page, '.edit-state', 'Unapplied edits · click Apply Edits');
  await waitCount(rows(page), 1);
  assert.equal(await page.getByLabel('Entry 1 text').inputValue(), 'Line number 1\nLine number 2');
  assert.equal(await page.getByLabel('Entry 1 end').inputValue(), '00:00:05.000');
  await toolButton(page, 'Apply Edits').click();
  await notice(page, 'Entry edits applied. Undo is available.');
  await waitText(page, '.page-label', 'Page 1 / 1 · 1 entries');

  await page.getByLabel('Select entry').first().check();
  await toolButton(page, 'Split').click();
  await waitCount(rows(page), 2);
  assert.deepEqual(
    [await page.getByLabel('Entry 1 text').inputValue(), await page.getByLabel('Entry 2 text').inputValue()],
    ['Line number 1', 'Line number 2'],
  );
  await toolButton(page, 'Insert').click();
  await waitCount(rows(page), 3);
  assert.equal(await page.getByLabel('Entry 3 text').inputValue(), '');
  await toolButton(page, 'Apply Edits').click();
  await notice(page, 'Entry edits applied. Undo is available.');
  await waitText(page, '.page-label', 'Page 1 / 1 · 3 entries');

  await page.getByLabel('Select entry').first().check();
  await toolButton(page, 'Merge').click();
  await notice(page, 'Error: select at least two entries');

  await toolButton(page, '↶ Undo').click();
  await waitText(page, '.page-label', 'Page 1 / 1 · 1 entries');
  await toolButton(page, '↶ Undo').click();
  await waitText(page, '.page-label', 'Page 1 / 1 · 2 entries');
  assert.equal(await page.getByLabel('Entry 2 start').inputValue(), '00:00:03.000');
  await queueRow(page, 'a.srt').click();
  await waitText(page, '.ws-title', 'a.srt');
});

test('Join merges a cue with the next across the gap Merge refuses, as one undo step', async () => {
  await queueRow(page, 'd.srt').click();
  await waitText(page, '.ws-title', 'd.srt');
  await page.getByLabel('Select entry').first().check();
  await toolButton(page, 'Join').click();
  await waitCount(rows(page), 1);
  assert.equal(await page.getByLabel('Entry 1 text').inputValue(), 'Line number 1\nLine number 2');
  assert.equal(await page.getByLabel('Entry 1 end').inputValue(), '00:00:05.000');
  await toolButton(page, 'Apply Edits').click();
  await notice(page, 'Entry edits applied. Undo is available.');
  await waitText(page, '.page-label', 'Page 1 / 1 · 1 entries');

  await page.getByLabel('Select entry').first().check();
  await toolButton(page, 'Join').click();
  await notice(page, 'Error: no next entry to join with');
  await toolButton(page, '↶ Undo').click();
  await waitText(page, '.page-label', 'Page 1 / 1 · 2 entries');
  assert.equal(await page.getByLabel('Entry 2 start').inputValue(), '00:00:03.000');
  await queueRow(page, 'a.srt').click();
  await waitText(page, '.ws-title', 'a.srt');
});

test('Repair: preview, then apply', async () => {
  const dlg = await openDialog(page, 'Repair', 'Repair subtitles');
  const apply = dlg.getByRole('button', { name: 'Apply', exact: true });
  assert.ok(await apply.isDisabled());
  assert.equal(await dlg.locator('.hint').textContent(), 'Preview before applying.');
  assert.equal(await preview(page), 'Preview · 1 changed entries');
  assert.deepEqual(await dlg.locator('.example-head').allTextContents(), ['#7 · 00:00:18.000 → 00:00:20.000']);
  assert.deepEqual(await dlg.locator('.example-text').allTextContents(), ['Line number 7']);
  assert.ok(await apply.isEnabled());
  await screenshot(page, '03-repair-preview');
  // Any change of a field forgets the preview.
  await dlg.getByLabel('Normalize spacing').uncheck();
  assert.ok(await apply.isDisabled());
  assert.equal(await dlg.locator('.preview').isVisible(), false);
  await dlg.getByLabel('Normalize spacing').check();
  await preview(page);
  await apply.click();
  await closedDialog(page);
  await notice(page, 'Operation applied. Review the result and save when ready.');
  assert.equal(await page.getByLabel('Entry 7 text').inputValue(), 'Line number 7');
  await page.getByRole('tab', { name: 'Report' }).click();
  await waitText(page, '.inspect-list dl.report', /Original entries401Final entries401OutputNot saved yet/);
  assert.ok((await page.locator('.inspect-list ol.repairs li').count()) > 0);
  await page.getByRole('tab', { name: 'Issues' }).click();
});

test('Sync: a bad number is refused, an offset in seconds is applied', async () => {
  const dlg = await openDialog(page, 'Sync', 'Synchronize timing');
  await dlg.getByLabel('Method').selectOption('fps');
  await dlg.getByLabel('Target FPS').fill('');
  await dlg.getByRole('button', { name: 'Preview', exact: true }).click();
  await waitText(page, 'dialog.modal:not(.small) .dlg-error', 'Error: to must be a finite number');
  await dlg.getByRole('button', { name: '25', exact: true }).click();
  assert.match(await preview(page), /^Preview · \d+ changed entries$/);

  await dlg.getByLabel('Method').selectOption('offset');
  await dlg.getByLabel('Offset (positive = later)').fill('2');
  await dlg.getByLabel('Unit').selectOption('seconds');
  assert.equal(await preview(page), 'Preview · 401 changed entries');
  assert.equal(await dlg.locator('.example-head').first().textContent(), '#1 · 00:00:02.500 → 00:00:04.000');
  await waitCount(dlg.locator('.example'), 8);
  await dlg.getByRole('button', { name: 'Apply', exact: true }).click();
  await closedDialog(page);
  await notice(page, 'Operation applied. Review the result and save when ready.');
  assert.equal(await page.getByLabel('Entry 1 start').inputValue(), '00:00:02.500');
  assert.equal(await page.getByLabel('Entry 2 start').inputValue(), '00:00:05.000');
});

test('Convert: the target format changes', async () => {
  const dlg = await openDialog(page, 'Convert', 'Convert format');
  assert.equal(await dlg.getByLabel('Target format').inputValue(), 'srt');
  await dlg.getByLabel('Target format').selectOption('vtt');
  assert.match(await preview(page), /^Preview · \d+ changed entries$/);
  await dlg.getByRole('button', { name: 'Apply', exact: true }).click();
  await closedDialog(page);
  await waitText(page, '.badge.format', 'SRT → VTT');
});

test('Find / Replace: matches are counted, then replaced', async () => {
  const dlg = await openDialog(page, 'Find / Replace', 'Find / Replace');
  await dlg.getByLabel('Find', { exact: true }).fill('number');
  await dlg.getByLabel('Replace with').fill('no.');
  assert.equal(await preview(page), 'Preview · 400 changed entries · 400 matches');
  await dlg.getByRole('button', { name: 'Apply', exact: true }).click();
  await closedDialog(page);
  assert.equal(await page.getByLabel('Entry 2 text').inputValue(), 'Line no. 2');
  assert.equal(await page.getByLabel('Entry 1 text').inputValue(), 'Edited first line');
});

test('Text / Lines: upper case', async () => {
  const dlg = await openDialog(page, 'Text / Lines', 'Text & line tools');
  assert.equal(await dlg.getByLabel('Max characters per line').inputValue(), '42');
  await dlg.getByLabel('Operation').selectOption('upper');
  assert.equal(await preview(page), 'Preview · 401 changed entries');
  await dlg.getByRole('button', { name: 'Apply', exact: true }).click();
  await closedDialog(page);
  assert.equal(await page.getByLabel('Entry 2 text').inputValue(), 'LINE NO. 2');
});

test('a batch over every file in the queue', async () => {
  const dlg = await openDialog(page, 'Repair', 'Repair subtitles');
  await preview(page);
  await dlg.getByLabel('Also save outputs (output folder required)').check();
  await preview(page);
  await dlg.getByRole('button', { name: 'Apply', exact: true }).click();
  await waitText(page, 'dialog.modal:not(.small) .dlg-error', 'Error: Set an output folder in Settings first');
  await dlg.getByLabel('Also save outputs (output folder required)').uncheck();
  await dlg.getByLabel('Apply to every file in the queue').check();
  assert.ok(await dlg.getByRole('button', { name: 'Apply', exact: true }).isDisabled(), 'ticking a scope box forgets the preview');
  await preview(page);
  await dlg.getByRole('button', { name: 'Apply', exact: true }).click();
  await closedDialog(page);
  await jobFinished(page, 'Job finished · 4/4 · 0 errors');
  await waitCount(queueRows(page).locator('.dirty'), 4);
  await waitText(page, '.job-results summary', 'Job results (4/4)');
  assert.deepEqual(await page.locator('.job-results .job-line').allTextContents(), [
    'a.srt: success',
    'b.vtt: success',
    'c.ass: success',
    'd.srt: success',
  ]);
});

test('settings are saved to the settings file and every file is rescanned', async () => {
  const before = Number(await queueRow(page, 'a.srt').locator('.file-issues').textContent());
  const dlg = await openDialog(page, 'Settings', 'Local settings');
  await dlg.getByLabel('Output folder').fill(out);
  await dlg.getByLabel('Output suffix').fill('_clean');
  await dlg.getByLabel('Max characters per line').fill('10');
  await dlg.getByRole('button', { name: 'Save settings' }).click();
  await closedDialog(page);
  await notice(page, 'Settings saved locally.');
  const saved = JSON.parse(await readFile(path.join(host.config, 'Lumora', 'settings.json'), 'utf8'));
  assert.deepEqual(saved, { ...saved, outputFolder: out, suffix: '_clean', maxChars: 10, backup: true, overwrite: false });
  const afterCount = Number(await queueRow(page, 'a.srt').locator('.file-issues').textContent());
  assert.ok(afterCount > before, `rescanned with the new limit: ${before} → ${afterCount}`);

  // A new page asks the service again and shows what was saved.
  await page.reload();
  await page.waitForFunction(() => window.__lumoraDevhost?.connected === true);
  await waitText(page, '.ws-title', 'a.srt');
  const again = await openDialog(page, 'Settings', 'Local settings');
  assert.equal(await again.getByLabel('Output suffix').inputValue(), '_clean');
  assert.equal(await again.getByLabel('Max characters per line').inputValue(), '10');
  await page.keyboard.press('Escape');
  await closedDialog(page);
});

test('saving every file to the output folder', async () => {
  const dlg = await openDialog(page, 'Save / Export', 'Save / Export');
  await waitText(page, 'dialog.modal:not(.small) .folder-row strong', out);
  await dlg.getByLabel('Save every file in the queue').check();
  await dlg.getByRole('button', { name: 'Save outputs' }).click();
  await closedDialog(page);
  await jobFinished(page, 'Job finished · 4/4 · 0 errors');
  assert.deepEqual((await readdir(out)).sort(), ['a_clean.vtt', 'b_clean.vtt', 'c_clean.ass', 'd_clean.srt']);
  const a = await readFile(path.join(out, 'a_clean.vtt'), 'utf8');
  assert.ok(a.startsWith('WEBVTT'), a.slice(0, 40));
  assert.ok(a.includes('00:00:05.000 --> 00:00:07.000\r\nLINE NO. 2'), 'the edited, shifted, replaced and upper-cased cue');
  await waitCount(queueRows(page).locator('.dirty'), 0);
  await page.getByRole('tab', { name: 'Report' }).click();
  await waitText(page, '.inspect-list dl.report', new RegExp(`Output${path.join(out, 'a_clean.vtt').replace(/[.]/g, '\\.')}$`));
  await page.getByRole('tab', { name: 'Issues' }).click();
});

test('report export, and a failure shown as an error', async () => {
  const json = path.join(dir, 'report.json');
  const csv = path.join(dir, 'report.csv');
  await host.answer('save', json);
  await page.getByRole('button', { name: 'JSON report' }).click();
  await notice(page, `Report saved: ${json}`);
  const report = JSON.parse(await readFile(json, 'utf8'));
  assert.equal(JSON.stringify(report).includes(files.c), true);
  await host.answer('save', csv);
  await page.getByRole('button', { name: 'CSV report' }).click();
  await notice(page, `Report saved: ${csv}`);
  assert.ok((await readFile(csv, 'utf8')).includes(files.d));
  const saves = (await host.dialogs()).filter((d) => d.dialog === 'save');
  assert.deepEqual(
    saves.map((d) => [d.title, d.defaultName]),
    [
      ['Export processing report', 'subtitle-report.json'],
      ['Export processing report', 'subtitle-report.csv'],
    ],
  );

  // The same name again: the service refuses, and the page says so.
  await host.answer('save', json);
  await page.getByRole('button', { name: 'JSON report' }).click();
  await notice(page, /^Error: choose a new report filename: .+/);
  assert.ok(await page.locator('.notice.error').isVisible());
  await waitText(page, '.status-text', /^Error: choose a new report filename: /);
});

test('the page logged no errors', () => {
  assert.deepEqual(problems, []);
});
