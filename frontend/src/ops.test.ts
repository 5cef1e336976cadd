import { describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, type Settings } from './api';
import {
  countsMatches,
  DEFAULT_FORMATS,
  kindParams,
  REPAIR_SWITCHES,
  SAVE_ENCODINGS,
  SAVE_FORMATS,
  TARGET_FORMATS,
  repairOp,
  saveEncoding,
  saveFormatPreset,
  saveOp,
  settingsRecord,
  SYNC_DEFAULTS,
  syncOp,
  textOp,
  type SyncFields,
} from './ops';

describe('operation records', () => {
  it('repair sends all ten switches as ticked', () => {
    const op = repairOp((key) => REPAIR_SWITCHES.find((s) => s.key === key)!.on);
    expect(op).toEqual({
      kind: 'repair',
      repair: {
        renumber: true,
        empty: true,
        duplicates: true,
        order: true,
        duration: false,
        lineEndings: true,
        spacing: true,
        utf8: true,
        removeBOM: true,
        tags: false,
      },
    });
  });

  it.each<[string, Partial<SyncFields>, object]>([
    ['default offset', {}, { kind: 'offset', offset: 1500 }],
    ['offset in seconds', { offset: '2', unit: 'seconds' }, { kind: 'offset', offset: 2000 }],
    ['negative offset', { offset: '-250.5' }, { kind: 'offset', offset: -250.5 }],
    ['resync', { method: 'resync' }, { kind: 'resync', a: 1000, b: 1500, c: 60000, d: 60500 }],
    ['fps', { method: 'fps' }, { kind: 'fps', from: 23.976, to: 25 }],
  ])('sync: %s', (_, fields, want) => {
    expect(syncOp({ ...SYNC_DEFAULTS, ...fields })).toEqual(want);
  });

  it.each<[Partial<SyncFields>, string]>([
    [{ method: 'fps', to: '' }, 'to must be a finite number'],
    [{ method: 'resync', c: 'x' }, 'c must be a finite number'],
    [{ offset: '' }, 'offset must be a finite number'],
  ])('sync refuses %j', (fields, message) => {
    expect(() => syncOp({ ...SYNC_DEFAULTS, ...fields })).toThrow(message);
  });

  it("menus list the service's formats and encodings in the menus' order", () => {
    const written = ['srt', 'ass', 'ssa', 'vtt', 'ttml', 'ebu-tt-d', 'dfxp', 'scc', 'stl', 'sbv', 'microdvd', 'subviewer', 'mpl2', 'sami', 'lrc'];
    expect(TARGET_FORMATS).toEqual(written);
    expect(SAVE_FORMATS).toEqual(['current target', ...written]);
    expect(DEFAULT_FORMATS).toEqual(['source', ...written]);
    expect(SAVE_ENCODINGS.slice(0, 6)).toEqual(['automatic', 'UTF-8', 'UTF-16LE', 'Windows-1252', 'Windows-1250', 'Windows-1251']);
    expect(SAVE_ENCODINGS).toContain('Shift_JIS');
  });

  it.each<[string, boolean, readonly string[]]>([
    ['replace', true, ['find', 'replace', 'regex', 'caseSensitive', 'wholeWord']],
    ['resync', false, ['a', 'b', 'c', 'd']],
    ['sync', false, ['media', 'mode', 'force']],
    ['', false, []],
    ['Replace', false, []],
  ])('kind %j: counts matches %s, reads %j', (kind, counts, params) => {
    expect(countsMatches(kind)).toBe(counts);
    expect(kindParams(kind)).toEqual(params);
  });

  it('text sends the limits with every tool', () => {
    expect(textOp('upper', '42', '2')).toEqual({ kind: 'text', tool: 'upper', maxChars: 42, maxLines: 2 });
    expect(() => textOp('trim', '', '2')).toThrow('maxChars must be a finite number');
  });

  it.each([
    ['current target', { kind: '' }],
    ['vtt', { kind: 'convert', format: 'vtt' }],
  ])('save with %s', (format, want) => {
    expect(saveOp(format)).toEqual(want);
  });

  it.each([
    ['automatic', ''],
    ['UTF-16LE', 'UTF-16LE'],
  ])('save encoding %s → %j', (choice, want) => {
    expect(saveEncoding(choice)).toBe(want);
  });

  it.each<[Settings['format'], string]>([
    ['source', 'current target'],
    ['ass', 'ass'],
  ])('save format preset for %s', (format, want) => {
    expect(saveFormatPreset({ ...DEFAULT_SETTINGS, format })).toBe(want);
  });

  it('settings always keep backups on and read numbers by the rule', () => {
    const fields = { outputFolder: '/out', suffix: '_x', encoding: 'UTF-8', format: 'srt', maxChars: '50', maxLines: '3', cps: '17.5', overwrite: true };
    expect(settingsRecord(fields)).toEqual({ ...fields, maxChars: 50, maxLines: 3, cps: 17.5, backup: true });
    expect(() => settingsRecord({ ...fields, cps: '' })).toThrow('cps must be a finite number');
  });
});
