// Delivery profiles against the real service: copy a built-in into a user profile, edit
// it, make it the active profile, and run a delivery repair with its numbers.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, openPage, screenshot } from './lib/browser.mjs';
import { Devhost } from './lib/devhost.mjs';
import { rm, tempDir, write } from './lib/fixtures.mjs';
import { closedDialog, dialog, jobFinished, notice, openDialog, preview, waitText } from './lib/ui.mjs';

let host, browser, page, problems, dir, file;
const settingsFile = () => path.join(host.config, 'Lumora', 'settings.json');
const profilesFile = () => path.join(host.config, 'Lumora', 'profiles.json');

before(async () => {
  dir = await tempDir('profiles');
  // Cue 1 has a line of 34 characters: over 30, under the 37 of bbc.
  file = await write(dir, 'talk.srt', '1\n00:00:01,000 --> 00:00:04,000\nThis line is longer than thirty ch\n\n2\n00:00:05,000 --> 00:00:07,000\nShort\n');
  host = await Devhost.start();
  browser = await launch();
  ({ page, problems } = await openPage(browser, host));
  await host.drop([file]);
  await jobFinished(page, 'Job finished · 1/1 · 0 errors');
});

after(async () => {
  await browser?.close();
  await host?.stop();
  if (dir) await rm(dir, { recursive: true, force: true });
});

test('without a profile the switches that need one are disabled', async () => {
  const dlg = await openDialog(page, 'Repair', 'Repair subtitles');
  const group = dlg.getByRole('group', { name: 'Delivery repairs' });
  assert.ok(await group.getByLabel('Re-break long or unbalanced lines, join short two-line cues').isDisabled());
  assert.ok(await group.getByLabel('Remove sound descriptions, speaker labels and music lines').isEnabled());
  await waitText(page, '.profile-numbers', 'Needs a delivery profile: choose one in Settings.');
  await dlg.getByRole('button', { name: 'Close dialog' }).click();
  await closedDialog(page);
});

test('a built-in is copied, edited and saved as a user profile', async () => {
  const dlg = await openDialog(page, 'Settings', 'Local settings');
  assert.equal(await dlg.getByLabel('Delivery profile').inputValue(), '');
  await dlg.getByRole('button', { name: 'Delivery profiles…' }).click();
  await dlg.locator('.dlg-title', { hasText: 'Delivery profiles' }).waitFor();
  await dlg.getByLabel('Profile', { exact: true }).selectOption('bbc');
  await waitText(page, '#source-maxChars', 'BBC Subtitle Guidelines (68% of a 16:9 picture, roughly 37 characters)');
  await dlg.getByLabel('New profile name').fill('short-lines');
  await dlg.getByRole('button', { name: 'Copy as new profile' }).click();
  await notice(page, 'Profile short-lines saved.');
  assert.equal(await dlg.getByLabel('Profile', { exact: true }).inputValue(), 'short-lines');
  await dlg.getByLabel('Characters per line').fill('30');
  await dlg.getByLabel('Characters per line').press('Enter'); // saves, as the tooltip says
  await notice(page, 'Profile short-lines saved.');
  await waitText(page, '#source-maxChars', 'user profile, copied from bbc; set by the user');
  await screenshot(page, 'profiles-dialog');
  const saved = JSON.parse(await readFile(profilesFile(), 'utf8'));
  assert.equal(saved[0].maxChars.value, 30);
  await assert.rejects(readFile(settingsFile(), 'utf8'), { code: 'ENOENT' }); // nothing chosen yet
  await dlg.getByRole('button', { name: 'Close dialog' }).click();
  await closedDialog(page);
});

test('the chosen profile drives a delivery repair, previewed then applied', async () => {
  let dlg = await openDialog(page, 'Settings', 'Local settings');
  await dlg.getByLabel('Delivery profile').selectOption('short-lines');
  await screenshot(page, 'settings-profile');
  await dlg.getByRole('button', { name: 'Save settings' }).click();
  await notice(page, 'Settings saved locally.');
  assert.equal(JSON.parse(await readFile(settingsFile(), 'utf8')).profile, 'short-lines');

  dlg = await openDialog(page, 'Repair', 'Repair subtitles');
  await waitText(page, '.profile-numbers', 'Profile short-lines: 30 characters per line · 2 lines per cue');
  const lineBreaks = dlg.getByLabel('Re-break long or unbalanced lines, join short two-line cues');
  assert.ok(await lineBreaks.isEnabled());
  await lineBreaks.check();
  assert.equal(await preview(page), 'Preview · 1 changed entries');
  assert.deepEqual(await dlg.locator('.example-text').allTextContents(), ['This line is\nlonger than thirty ch']);
  await screenshot(page, 'repair-delivery');
  await dlg.getByRole('button', { name: 'Apply', exact: true }).click();
  await closedDialog(page);
  await notice(page, 'Operation applied. Review the result and save when ready.');
  assert.equal(await page.getByLabel('Entry 1 text').inputValue(), 'This line is\nlonger than thirty ch');
  assert.deepEqual(problems, []);
});
