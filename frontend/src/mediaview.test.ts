import { describe, expect, it } from 'vitest';
import type { SyncFound } from './api';
import {
  bucketFor,
  clampRange,
  cueAt,
  cuesInRange,
  cuesOf,
  draggedRow,
  issuesByEntry,
  MIN_SPAN,
  neighbourCue,
  type Range,
  rangeCues,
  regionId,
  revealRange,
  roomForOthers,
  scrollBy,
  withOtherPages,
  zoomAt,
} from './mediaview';
import { describeSync, mediaSyncOp, rateChange } from './mediasync';
import { isMediaPath } from './paths';

const HOUR = 3_600_000;

describe('the visible range', () => {
  it.each<[string, Range, number, Range]>([
    ['inside stays', { start: 1000, span: 5000 }, 60_000, { start: 1000, span: 5000 }],
    ['before the start moves to 0', { start: -300, span: 5000 }, 60_000, { start: 0, span: 5000 }],
    ['past the end ends at the end', { start: 58_000, span: 5000 }, 60_000, { start: 55_000, span: 5000 }],
    ['too narrow widens to the minimum', { start: 100, span: 10 }, 60_000, { start: 100, span: MIN_SPAN }],
    ['wider than the media shows it all', { start: 500, span: HOUR }, 60_000, { start: 0, span: 60_000 }],
    ['media shorter than the minimum', { start: 500, span: 100 }, 800, { start: 0, span: MIN_SPAN }],
  ])('clampRange: %s', (_, r, duration, want) => {
    expect(clampRange(r, duration)).toEqual(want);
  });

  it('zooms around a time that keeps its place on screen', () => {
    const r = { start: 10_000, span: 20_000 };
    const zoomed = zoomAt(r, 0.5, 15_000, HOUR); // a quarter from the left
    expect(zoomed).toEqual({ start: 12_500, span: 10_000 });
    expect((15_000 - zoomed.start) / zoomed.span).toBeCloseTo(0.25);
    // Out again returns where it was.
    expect(zoomAt(zoomed, 2, 15_000, HOUR)).toEqual(r);
  });

  it('zooms around the middle when the time is out of view, within the limits', () => {
    expect(zoomAt({ start: 10_000, span: 20_000 }, 0.5, 90_000, HOUR)).toEqual({ start: 15_000, span: 10_000 });
    expect(zoomAt({ start: 0, span: 3000 }, 0.1, 1000, HOUR).span).toBe(MIN_SPAN);
    expect(zoomAt({ start: 50_000, span: 40_000 }, 8, 60_000, 100_000)).toEqual({ start: 0, span: 100_000 });
  });

  it('scrolls by parts of its width and stops at either end', () => {
    const r = { start: 10_000, span: 10_000 };
    expect(scrollBy(r, 0.2, HOUR)).toEqual({ start: 12_000, span: 10_000 });
    expect(scrollBy(r, -5, HOUR)).toEqual({ start: 0, span: 10_000 });
    expect(scrollBy(r, 1e6, HOUR)).toEqual({ start: HOUR - 10_000, span: 10_000 });
  });

  it.each<[string, Range, [number, number], Range]>([
    ['a cue in view leaves it', { start: 0, span: 30_000 }, [5000, 7000], { start: 0, span: 30_000 }],
    ['a cue after it is centred', { start: 0, span: 30_000 }, [100_000, 102_000], { start: 86_000, span: 30_000 }],
    ['a cue half out is centred', { start: 0, span: 30_000 }, [29_000, 31_000], { start: 15_000, span: 30_000 }],
    ['a cue wider than the view starts near the left', { start: 0, span: 10_000 }, [50_000, 70_000], { start: 49_000, span: 10_000 }],
    ['a cue near the start is not put before 0', { start: 60_000, span: 30_000 }, [1000, 2000], { start: 0, span: 30_000 }],
  ])('revealRange: %s', (_, r, [start, end], want) => {
    expect(revealRange(r, start, end, HOUR)).toEqual(want);
  });

  it.each([
    // span, width -> bucket
    [30_000, 1000, 10], // 30 ms a pixel
    [200_000, 1000, 100], // 200 ms a pixel
    [2 * HOUR, 1000, 1000], // 7.2 s a pixel
    [99_999, 1000, 10], // just under 100 ms a pixel
    [5000, 1000, 10], // finer than the finest
    [30_000, 0, 1000], // no width yet: one pixel
  ])('bucketFor(%d ms over %d px) = %d', (span, width, want) => {
    expect(bucketFor(span, width)).toBe(want);
  });
});

describe('cues and regions', () => {
  const rows = [
    { start: '00:00:01.000', end: '00:00:03.000', text: 'one\nsecond line' },
    { start: '00:00:02.500', end: '00:00:04.000', text: 'two overlaps one' },
    { start: '00:00:0', end: '00:00:06.000', text: 'half typed' },
    { start: '00:00:07.000', end: '00:00:07.000', text: 'empty span' },
    { start: '00:00:08.000', end: '00:00:09.500', text: 'four' },
  ];
  const cues = cuesOf(rows, 201);

  it('takes the rows as typed, leaving out those that cannot be read yet', () => {
    expect(cues.map((c) => [c.row, c.index, c.start, c.end])).toEqual([
      [0, 201, 1000, 3000],
      [1, 202, 2500, 4000],
      [4, 205, 8000, 9500],
    ]);
  });

  it('finds the cues of a range, the cue under the playhead and the neighbours', () => {
    expect(cuesInRange(cues, { start: 3500, span: 5000 }).map((c) => c.row)).toEqual([1, 4]);
    expect(cuesInRange(cues, { start: 4000, span: 4000 })).toEqual([]); // both ends are open
    expect(cueAt(cues, 2700)?.row).toBe(1); // the later start wins
    expect(cueAt(cues, 3000)?.row).toBe(1); // the end is outside its cue
    expect(cueAt(cues, 5000)).toBeNull();
    expect(neighbourCue(cues, 1000, 1)?.row).toBe(1);
    expect(neighbourCue(cues, 2500, -1)?.row).toBe(0);
    expect(neighbourCue(cues, 8000, 1)).toBeNull();
    expect(neighbourCue(cues, 1000, -1)).toBeNull();
  });

  it('turns a drag of one edge into that time typed, the other as it was', () => {
    const typed = { start: '0:00:01,000', end: '00:00:03.000', text: 'one' };
    const cue = cues[0]!;
    expect(draggedRow(typed, cue, 1, 3.2504)).toEqual({ start: '0:00:01,000', end: '00:00:03.250', text: 'one' });
    expect(draggedRow(typed, cue, 0.4996, 3)).toEqual({ start: '00:00:00.500', end: '00:00:03.000', text: 'one' });
    expect(draggedRow(typed, cue, -0.2, 3)).toEqual({ start: '00:00:00.000', end: '00:00:03.000', text: 'one' });
  });

  it('groups the listed issues by entry, file-level issues left out', () => {
    const got = issuesByEntry([
      { code: 'short_duration', entry: 3, message: 'too short', severity: 'warning' },
      { code: 'overlap', entry: 3, message: 'overlaps #4', severity: 'error' },
      { code: 'encoding', entry: 0, message: 'file', severity: 'warning' },
    ]);
    expect([...got]).toEqual([[3, ['SHORT DURATION · #3: too short', 'OVERLAP · #3: overlaps #4']]]);
  });
});

describe('cues of other pages', () => {
  // The table shows page 2 (entries 201-400); its row 0 was retimed and not applied yet.
  const page = cuesOf([{ start: '00:00:40.000', end: '00:00:42.000', text: 'typed' }, { start: '00:00:45.000', end: '00:00:46.000', text: 'two hundred two' }], 201);
  const service = rangeCues([
    { number: 200, start: 38_000, end: 41_000, text: 'last of page 1', hasIssues: true },
    { number: 201, start: 39_000, end: 40_000, text: 'as applied', hasIssues: false },
    { number: 202, start: 45_000, end: 46_000, text: 'two hundred two', hasIssues: false },
    { number: 401, start: 47_000, end: 47_000, text: 'no length', hasIssues: false },
    { number: 401, start: 48_000, end: 50_000, text: 'first of page 3', hasIssues: false },
  ]);
  const all = withOtherPages(page, service, { first: 201, last: 400 });

  it('takes the service cues as cues of no row, and the rows of the table page as typed in place of theirs', () => {
    expect(service.map((c) => [c.row, c.index, c.flagged])).toEqual([[-1, 200, true], [-1, 201, false], [-1, 202, false], [-1, 401, false]]);
    expect(all.map((c) => [c.row, c.index, c.text])).toEqual([
      [0, 201, 'typed'],
      [1, 202, 'two hundred two'],
      [-1, 200, 'last of page 1'],
      [-1, 401, 'first of page 3'],
    ]);
    expect(all.map(regionId)).toEqual(['0', '1', 'e200', 'e401']);
  });

  it('captions the cue under the playhead whatever page it is on', () => {
    expect(cueAt(all, 38_500)?.text).toBe('last of page 1'); // page 1, before the table page
    expect(cueAt(all, 40_500)?.text).toBe('typed'); // the row as typed wins over the older start
    expect(cueAt(all, 39_500)?.text).toBe('last of page 1'); // the applied time of 201 is gone
    expect(cueAt(all, 49_000)?.text).toBe('first of page 3'); // played on past the table page
    expect(cueAt(all, 46_500)).toBeNull();
  });

  it.each([
    // cues in the window, window ms, view span, width -> drawn
    [90, 90_000, 30_000, 475, true], // 30 cues in view: about 16 px each
    [3 * 48, 90_000, 30_000, 475, false], // 48 in view: under 10 px each
    [0, 90_000, 30_000, 475, true],
    [10, 0, 30_000, 475, false], // no window yet
  ])('roomForOthers(%d cues over %d ms, a view of %d ms, %d px) = %s', (count, windowMs, span, width, want) => {
    expect(roomForOthers(count, windowMs, span, width)).toBe(want);
  });
});

describe('media paths', () => {
  it.each([
    ['/v/Film.webm', true],
    ['/v/Film.MKV', true],
    ['C:\\v\\song.Opus', true],
    ['/v/Film.en.srt', false],
    ['/v/webm', false],
    ['/v.mp4/notes', false],
  ])('%s → %s', (path, want) => {
    expect(isMediaPath(path)).toBe(want);
  });
});

describe('Sync to media in plain words', () => {
  const found: SyncFound = { reference: '/v/Film.webm', scale: 1, offset: 2500, splits: [], confidence: 31.24, matched: 0.93, chance: 0.214, reliable: true };

  it('says the offset and the verdict', () => {
    expect(describeSync(found)).toEqual(['Offset: +2.500 s', 'Reliable match: 93% of the cues fall on speech, against 21% by chance (confidence 31.2).']);
  });

  it('names a frame-rate change and each split, and a refusal', () => {
    const lines = describeSync({ ...found, scale: 25 / (24000 / 1001), offset: -40, splits: [{ start: 754_000, offset: 3100 }], reliable: false, confidence: 4 });
    expect(lines).toEqual([
      'Offset: -0.040 s',
      'Scale: 1.042708 (frame rate 25 fps → 23.976 fps)',
      'From 00:12:34.000: offset +3.100 s',
      'No reliable match: 93% of the cues fall on speech, against 21% by chance (confidence 4.0). Nothing changes unless you apply it anyway.',
    ]);
    expect(rateChange(1.0001)).toBe('');
  });

  it('sends force only when asked, media "" for a batch', () => {
    expect(mediaSyncOp('/v/Film.webm', 'auto', false)).toEqual({ kind: 'sync', media: '/v/Film.webm', mode: 'auto' });
    expect(mediaSyncOp('', 'offset', true)).toEqual({ kind: 'sync', media: '', mode: 'offset', force: true });
  });
});
