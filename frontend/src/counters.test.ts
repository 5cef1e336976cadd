import { describe, expect, it } from 'vitest';
import { countCue, countsLabel } from './counters';

describe('countCue', () => {
  it.each([
    { name: 'plain, within limits', text: 'Hello there', ms: 2000, want: { longest: 11, cps: 5.5, overLength: false, tooFast: false } },
    { name: 'longest of two lines; the break is not counted', text: 'ab\ncdef', ms: 1000, want: { longest: 4, cps: 6, overLength: false, tooFast: false } },
    { name: 'tags and overrides do not count', text: '<i>abc</i>{\\an8}de', ms: 1000, want: { longest: 5, cps: 5, overLength: false, tooFast: false } },
    { name: 'code points, not UTF-16 units', text: '😀😀', ms: 1000, want: { longest: 2, cps: 2, overLength: false, tooFast: false } },
    { name: 'over both limits', text: 'x'.repeat(43), ms: 2000, want: { longest: 43, cps: 21.5, overLength: true, tooFast: true } },
    { name: 'at the limits exactly', text: 'x'.repeat(42), ms: 2100, want: { longest: 42, cps: 20, overLength: false, tooFast: false } },
    { name: 'no duration: no speed', text: 'abc', ms: 0, want: { longest: 3, cps: 0, overLength: false, tooFast: false } },
  ])('$name', ({ text, ms, want }) => expect(countCue(text, ms, 42, 20)).toEqual(want));

  it('labels', () => expect(countsLabel(countCue('abc', 2000, 42, 20))).toEqual(['3 ch', '1.5 cps']));
});
