import { describe, expect, it } from 'vitest';
import { linesIn, MAX_LINES, neighbourShot, type Shots, snapTime, stepFrame } from './shotsnap';

// 25 fps: changes at frames 100 (4 s) and 250 (10 s).
const SHOTS: Shots = { rate: 25, variable: false, frames: 1000, changes: [{ frame: 100, ms: 4000 }, { frame: 250, ms: 10000 }] };
const NTSC: Shots = { rate: 30000 / 1001, variable: false, frames: 1000, changes: [{ frame: 30, ms: 1001 }] };

describe('snapping a dragged edge', () => {
  // At 10 ms a pixel, a change within 8 pixels (80 ms) takes the edge; else the nearest frame.
  it.each([
    ['onto a change just before it', 4075, SHOTS, false, 4000],
    ['onto a change just after it', 3930, SHOTS, false, 4000],
    ['past the reach: the nearest frame', 4090, SHOTS, false, 4080],
    ['between frames: the nearer one', 6019, SHOTS, false, 6000],
    ['held free: where it was dragged', 4075.4, SHOTS, true, 4075],
    ['without shots: where it was dragged', 4075, null, false, 4075],
    ['at 29.97: frame boundaries of that rate', 2010, NTSC, false, 2002],
  ])('%s', (_name, ms, shots, free, want) => {
    expect(snapTime(ms, shots, 10, free)).toBe(want);
  });

  it('reaches as far as its pixels at the zoom', () => {
    expect(snapTime(4300, SHOTS, 40, false)).toBe(4000); // 300 ms is 7.5 pixels
    expect(snapTime(4300, SHOTS, 30, false)).toBe(4320); // 10 pixels: the nearest frame
  });
});

describe('stepping the playhead', () => {
  it.each([
    [0, 1, 40],
    [40, 1, 80],
    [59, 1, 80],
    [59, -1, 0],
    [0, -1, 0],
  ] as const)('by a frame from %d (%d)', (ms, dir, want) => {
    expect(stepFrame(ms, 25, dir)).toBe(want);
  });

  it('by frames at a fractional rate lands on its boundaries', () => {
    expect(stepFrame(1000, 30000 / 1001, 1)).toBe(1001);
    expect(stepFrame(1001, 30000 / 1001, 1)).toBe(1034);
    expect(stepFrame(1001, 30000 / 1001, -1)).toBe(968);
  });

  it.each([
    [0, 1, 4000],
    [4000, 1, 10000],
    [10000, 1, null],
    [10000, -1, 4000],
    [4000, -1, null],
    [7000, -1, 4000],
  ] as const)('to the shot change from %d (%d)', (ms, dir, want) => {
    expect(neighbourShot(SHOTS, ms, dir)).toBe(want);
  });
});

describe('the lines in view', () => {
  it('are the changes of the range, none when too many to tell apart', () => {
    expect(linesIn(SHOTS, { start: 3000, span: 2000 })).toEqual([4000]);
    expect(linesIn(SHOTS, { start: 0, span: 20000 })).toEqual([4000, 10000]);
    expect(linesIn(SHOTS, { start: 4001, span: 5000 })).toEqual([]);
    expect(linesIn(null, { start: 0, span: 20000 })).toEqual([]);
    const many: Shots = { ...SHOTS, changes: Array.from({ length: MAX_LINES + 1 }, (_, i) => ({ frame: i * 25, ms: i * 1000 })) };
    expect(linesIn(many, { start: 0, span: 1e9 })).toEqual([]);
    expect(linesIn(many, { start: 0, span: 2000 })).toEqual([0, 1000, 2000]);
  });
});
