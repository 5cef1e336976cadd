// Subtitle tracks of a video file end to end, on an MKV that ffmpeg makes here (three seconds
// of video and audio, an English and a French SubRip track): the video dropped on the empty
// window queues both tracks under their labels, one is edited, and Save writes both back into a new
// copy of the video, which ffprobe reads with both tracks, their languages and the edit; the
// video itself is left as it was.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, openPage, screenshot } from './lib/browser.mjs';
import { Devhost } from './lib/devhost.mjs';
import { rm, srtTime, tempDir, write } from './lib/fixtures.mjs';
import { closedDialog, dialog, jobFinished, notice, openDialog, queueRows, toolButton, waitText } from './lib/ui.mjs';

const ENG = 'Film.mkv — 2: eng, default, SubRip';
const FRA = 'Film.mkv — 3: fra, forced, SubRip';
const EDITED = 'Edited inside the video';
let host, browser, page, problems, dir, film, out, source;

const srtOf = (lines) => lines.map((text, i) => `${i + 1}\n${srtTime(i * 1000 + 100)} --> ${srtTime(i * 1000 + 800)}\n${text}\n`).join('\n');

before(async () => {
  dir = await tempDir('tracks');
  out = path.join(dir, 'out');
  const eng = await write(dir, 'eng.srt', srtOf(['Hello', 'Goodbye']));
  const fra = await write(dir, 'fra.srt', srtOf(['Bonjour', 'Au revoir']));
  film = path.join(dir, 'Film.mkv');
  // Streams 0 and 1 are the video and the audio; the tracks are 2 (eng) and 3 (fra).
  execFileSync('ffmpeg', [
    '-v', 'error', '-f', 'lavfi', '-i', 'color=size=64x64:rate=10:duration=3', '-f', 'lavfi', '-i', 'sine=duration=3',
    '-i', eng, '-i', fra, '-map', '0', '-map', '1', '-map', '2', '-map', '3', '-c:v', 'mpeg4', '-c:a', 'flac', '-c:s', 'srt',
    '-metadata:s:s:0', 'language=eng', '-disposition:s:0', 'default', '-metadata:s:s:1', 'language=fra', '-disposition:s:1', 'forced', film,
  ]);
  source = await readFile(film);
  await mkdir(out);
  host = await Devhost.start();
  browser = await launch();
  ({ page, problems } = await openPage(browser, host));
});

after(async () => {
  await browser?.close();
  await host?.stop();
  if (dir) await rm(dir, { recursive: true, force: true });
});

/** The subtitle streams of a video as ffprobe reads them, each with its cues' text from ffmpeg. */
function probedTracks(file) {
  const probe = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-select_streams', 's', '-show_entries', 'stream=index,codec_name:stream_tags=language:stream_disposition=default,forced', '-of', 'json', file], { encoding: 'utf8' }));
  return probe.streams.map((s, i) => ({
    index: s.index,
    codec: s.codec_name,
    language: s.tags?.language,
    forced: s.disposition.forced,
    text: [...execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-map', `0:s:${i}`, '-f', 'srt', '-'], { encoding: 'utf8' }).matchAll(/ --> [^\n]*\n([^\n]*)/g)].map((m) => m[1]),
  }));
}

test('Settings keeps the folder walk at its defaults, and settings.json without their keys', async () => {
  const dlg = await openDialog(page, 'Settings', 'Local settings');
  assert.equal(await dlg.getByLabel('Read the subtitle tracks of video files (MKV, MP4, WebM, MOV, AVI) in added folders').isChecked(), true);
  assert.equal(await dlg.getByLabel('Read the subtitle tracks of MPEG transport streams (.ts, .m2ts, .mts) in added folders').isChecked(), false);
  await dlg.getByLabel('Output folder').fill(out);
  await screenshot(page, 'tracks-settings-dialog');
  await dlg.getByRole('button', { name: 'Save settings' }).click();
  await closedDialog(page);
  await notice(page, 'Settings saved locally.');
  const saved = JSON.parse(await readFile(path.join(host.config, 'Lumora', 'settings.json'), 'utf8'));
  assert.equal(saved.outputFolder, out);
  assert.ok(!('ignoreContainers' in saved) && !('transportStreams' in saved), JSON.stringify(saved));
});

test('a video dropped with no file to pair it with queues each of its tracks under its label, and one is edited', async () => {
  await host.drop([film]);
  await jobFinished(page, /^Job finished · .* · 0 errors$/);
  assert.deepEqual(await queueRows(page).locator('.file-name').allTextContents(), [ENG, FRA]);
  await waitText(page, '.ws-title', ENG); // the first track of the dropped video is shown
  await waitText(page, '.page-label', 'Page 1 / 1 · 2 entries');
  await page.getByLabel('Entry 1 text').fill(EDITED);
  await toolButton(page, 'Apply Edits').click();
  await notice(page, 'Entry edits applied. Undo is available.');
  await screenshot(page, 'page-tracks');
});

test('Save writes both tracks back into one new copy of the video', async () => {
  const save = await openDialog(page, 'Save / Export', 'Save / Export');
  const writeBack = save.getByLabel('Write back into a copy of the video');
  assert.equal(await writeBack.isVisible(), true, 'the selected file is a track');
  await save.getByLabel('Save every file in the queue').check();
  await writeBack.check();
  await screenshot(page, 'tracks-save-dialog');
  await save.getByRole('button', { name: 'Save outputs' }).click();
  await jobFinished(page, /^Job finished · .* · 0 errors$/);
  assert.equal(await dialog(page).isVisible(), false);
  const copy = path.join(out, 'Film_fixed.mkv');
  assert.deepEqual(probedTracks(copy), [
    { index: 2, codec: 'subrip', language: 'eng', forced: 0, text: [EDITED, 'Goodbye'] },
    { index: 3, codec: 'subrip', language: 'fra', forced: 1, text: ['Bonjour', 'Au revoir'] },
  ]);
  assert.ok((await readFile(film)).equals(source), 'the video itself is unchanged');
  await page.getByRole('tab', { name: 'Report' }).click();
  await waitText(page, '.inspect-list dl.report', new RegExp(`Output${copy.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`));
});

test('the page logged no errors', () => {
  assert.deepEqual(problems, []);
});
