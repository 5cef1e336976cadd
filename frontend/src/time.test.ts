import { describe, expect, it } from 'vitest';
import { formatSeconds, formatTime, groupThousands, parseTime, TIME_ENTRY_ERROR } from './time';

describe('formatTime', () => {
  it.each([
    [0, '00:00:00.000'],
    [1999, '00:00:01.999'],
    [3_723_004, '01:02:03.004'],
    [-1500, '-00:00:01.500'],
    [359_999_999, '99:59:59.999'],
    [360_000_000, '100:00:00.000'],
  ])('%d ms → %s', (ms, want) => {
    expect(formatTime(ms)).toBe(want);
  });
});

describe('parseTime', () => {
  it.each([
    ['1:02:03,004', 3_723_004],
    ['01:02:03.004', 3_723_004],
    ['  00:00:01.000\t', 1000],
    ['\u00a000:00:00.001\u3000', 1],
    ['123:00:00.000', 442_800_000],
    ['00:59:59.999', 3_599_999],
  ])('%j reads as %d ms', (text, want) => {
    expect(parseTime(text)).toBe(want);
  });

  it.each([
    ['1:2:3.4'],
    ['00:00:01'],
    ['00:60:00.000'],
    ['00:00:60.000'],
    ['00:00:01.50'],
    ['00:00:01.5000'],
    ['-00:00:01.500'],
    ['01:02.500'],
    [''],
    ['00:00:01;000'],
    ['99999999999999999:00:00.000'],
  ])('%j is refused', (text) => {
    expect(() => parseTime(text)).toThrow(TIME_ENTRY_ERROR);
  });

  it('reads back every time it shows, except negative ones', () => {
    for (const ms of [0, 1, 999, 60_000, 3_723_004, 400_000_000]) expect(parseTime(formatTime(ms))).toBe(ms);
    expect(() => parseTime(formatTime(-1500))).toThrow(TIME_ENTRY_ERROR);
  });
});

describe('number display', () => {
  it.each([
    [1500, '1.500 s'],
    [0, '0.000 s'],
    [-250, '-0.250 s'],
    [7_200_000, '7200.000 s'],
  ])('formatSeconds(%d) = %s', (ms, want) => {
    expect(formatSeconds(ms)).toBe(want);
  });

  it.each([
    [0, '0'],
    [999, '999'],
    [1000, '1,000'],
    [100_000, '100,000'],
    [1_234_567, '1,234,567'],
  ])('groupThousands(%d) = %s', (n, want) => {
    expect(groupThousands(n)).toBe(want);
  });
});
