import { describe, expect, it } from 'vitest';
import { finderOf } from './find';

describe('finderOf', () => {
  it.each([
    { name: 'literal, any case', op: { find: 'LINE' }, text: 'a line here', want: [2, 6] },
    { name: 'literal keeps special characters', op: { find: 'a.b' }, text: 'axb a.b', want: [4, 7] },
    { name: 'case sensitive', op: { find: 'Line', caseSensitive: true }, text: 'line Line', want: [5, 9] },
    { name: 'whole word', op: { find: 'cat', wholeWord: true }, text: 'concat cat', want: [7, 10] },
    { name: 'regular expression', op: { find: '\\d+', regex: true }, text: 'no 42', want: [3, 5] },
    { name: 'no match', op: { find: 'zzz' }, text: 'abc', want: null },
  ])('$name', ({ op, text, want }) => expect(finderOf({ kind: 'replace', ...op })!.first(text)).toEqual(want));

  it('finds nothing for an empty search or a pattern the browser cannot read', () => {
    expect(finderOf({ kind: 'replace', find: '' })).toBeNull();
    expect(finderOf({ kind: 'replace', find: '(', regex: true })).toBeNull();
  });
});
