import { describe, expect, it } from 'vitest';
import type { Issue, Progress } from './api';
import { ISSUE_LIMIT, issueTitle, JobLog, resultsTitle, sameListing } from './issues';
import { readNumber, type NumberField } from './numbers';
import { hasNext, hasPrevious, locateEntry, pageCount, pageLabel, rowIndex } from './paging';
import { baseName, splitImportPaths } from './paths';

describe('readNumber', () => {
  it.each([
    ['1500', 1500],
    ['-2.5', -2.5],
    [' 42 ', 42],
    ['23.976', 23.976],
    ['1e3', 1000],
    ['0', 0],
  ])('%j → %d', (text, want) => {
    expect(readNumber('offset', text)).toBe(want);
  });

  it.each<[NumberField, string]>([
    ['to', ''],
    ['maxChars', '   '],
    ['cps', 'abc'],
    ['a', 'Infinity'],
    ['from', '1,5'],
  ])('%s with %j fails naming the field', (field, text) => {
    expect(() => readNumber(field, text)).toThrow(`${field} must be a finite number`);
  });
});

describe('splitImportPaths', () => {
  it.each([
    ['one path', '/home/you/a.srt', ['/home/you/a.srt']],
    ['quoted path and blank line', '"/home/you/My Videos/a.srt"\n\n', ['/home/you/My Videos/a.srt']],
    ['CRLF and padding', '  /a.srt \r\n\t/b.vtt\r\n', ['/a.srt', '/b.vtt']],
    ['one quote each end only', '""/x.ass""', ['"/x.ass"']],
    ['quote on one side', '"/x.ass', ['/x.ass']],
    ['only blanks', '\n  \n\r\n', []],
    ['a lone quote becomes empty and is dropped', '"', []],
  ])('%s', (_, text, want) => {
    expect(splitImportPaths(text)).toEqual(want);
  });
});

describe('baseName', () => {
  it.each([
    ['/home/you/Videos/episode01.srt', 'episode01.srt'],
    ['C:\\Subs\\movie.ass', 'movie.ass'],
    ['mixed/dir\\file.vtt', 'file.vtt'],
    ['plain.srt', 'plain.srt'],
  ])('%s → %s', (path, want) => {
    expect(baseName(path)).toBe(want);
  });
});

describe('paging', () => {
  it.each([
    // page, total, label, previous, next
    [0, 0, 'Page 1 / 1 · 0 entries', false, false],
    [0, 200, 'Page 1 / 1 · 200 entries', false, false],
    [0, 401, 'Page 1 / 3 · 401 entries', false, true],
    [1, 401, 'Page 2 / 3 · 401 entries', true, true],
    [2, 401, 'Page 3 / 3 · 401 entries', true, false],
    [499, 100_000, 'Page 500 / 500 · 100,000 entries', true, false],
  ])('page %d of %d entries', (page, total, label, prev, next) => {
    expect(pageLabel(page, total)).toBe(label);
    expect(hasPrevious(page)).toBe(prev);
    expect(hasNext(page, total)).toBe(next);
  });

  it.each([
    [1, 0, 0],
    [200, 0, 199],
    [201, 1, 0],
    [250, 1, 49],
    [100_000, 499, 199],
  ])('entry %d is on page %d, row %d', (entry, page, row) => {
    expect(locateEntry(entry)).toEqual({ page, row });
    expect(rowIndex(page, row)).toBe(entry);
  });

  it('counts pages by rounding up', () => {
    expect([0, 1, 200, 201, 400, 401].map(pageCount)).toEqual([1, 1, 1, 2, 2, 3]);
  });
});

describe('issues and job results', () => {
  const issue = (code: string, entry: number): Issue => ({ code, entry, message: 'm', severity: 'warning' });
  it.each([
    [issue('short_duration', 12), 'SHORT DURATION · #12'],
    [issue('line_endings', 0), 'LINE ENDINGS'],
    [issue('too_many_lines', 250), 'TOO MANY LINES · #250'],
  ])('title of %j', (i, want) => {
    expect(issueTitle(i)).toBe(want);
  });

  describe('an unchanged listing', () => {
    const many = (n: number, change?: { at: number; to: Partial<Issue> }) =>
      Array.from({ length: n }, (_, i) => ({ ...issue('cps', i + 1), ...(change?.at === i ? change.to : {}) }));
    it.each([
      ['the same issues in new objects', many(3), many(3), true],
      ['both empty', [], [], true],
      ['one more issue', many(3), many(4), false],
      ['another code', many(3), many(3, { at: 2, to: { code: 'long_line' } }), false],
      ['another entry', many(3), many(3, { at: 0, to: { entry: 9 } }), false],
      ['another message', many(3), many(3, { at: 1, to: { message: 'n' } }), false],
      ['another severity', many(3), many(3, { at: 1, to: { severity: 'error' } }), false],
      ['the last listed differs', many(ISSUE_LIMIT + 5), many(ISSUE_LIMIT + 5, { at: ISSUE_LIMIT - 1, to: { code: 'x' } }), false],
      ['only an unlisted one differs', many(ISSUE_LIMIT + 5), many(ISSUE_LIMIT + 5, { at: ISSUE_LIMIT, to: { code: 'x' } }), true],
    ])('%s', (_name, a, b, want) => {
      expect(sameListing(a, b)).toBe(want);
    });
  });

  const event = (p: Partial<Progress>): Progress => ({
    kind: 'batch',
    current: '',
    done: 0,
    total: 0,
    error: '',
    finished: false,
    cancelled: false,
    ...p,
  });

  it('collects errors and successes and words the final notice', () => {
    const log = new JobLog();
    log.record(event({ current: '/v/a.srt', done: 1, total: 3 }));
    log.record(event({ current: '/v/b.srt', done: 2, total: 3, error: 'source changed since import; reopen the file before replacing it' }));
    log.record(event({ current: '', error: 'lstat /nope: no such file or directory' }));
    log.record(event({ current: 'C:\\v\\c.srt', done: 3, total: 3 }));
    const end = event({ finished: true, done: 3, total: 3 });
    log.record(end);
    expect(log.successes).toEqual(['a.srt: success', 'c.srt: success']);
    expect(log.errors).toEqual([
      '/v/b.srt: source changed since import; reopen the file before replacing it',
      'lstat /nope: no such file or directory', // the path is in the error
    ]);
    expect(log.finishNotice(end)).toEqual({
      text:
        'Job finished · 3/3 · 2 errors: /v/b.srt: source changed since import; reopen the file before replacing it | lstat /nope: no such file or directory',
      error: true,
    });
    expect(resultsTitle(end)).toBe('Job results (3/3)');
    log.clear();
    expect(log.finishNotice(event({ finished: true, cancelled: true, done: 1, total: 4 }))).toEqual({
      text: 'Job cancelled · 1/4 · 0 errors',
      error: false,
    });
  });
});
