// The operation records the dialogs send, built from the fields' texts.
import type { Operation, RepairOptions, Settings } from './api';
import { KINDS, OUTPUT_ENCODINGS, REPAIR_SWITCHES as SWITCHES, TEXT_TOOLS, WRITTEN_FORMATS } from './names';
import { readLimit, readNumber } from './numbers';

export interface RepairSwitch {
  key: keyof RepairOptions;
  label: string;
  on: boolean;
}

/** The repair switches in the order the dialog lists them, with their initial state: the
 * service's table, written into names.ts at build time. */
export const REPAIR_SWITCHES: readonly RepairSwitch[] = SWITCHES;

export function repairOp(isOn: (key: keyof RepairOptions) => boolean): Operation {
  const repair = {} as RepairOptions;
  for (const s of REPAIR_SWITCHES) repair[s.key] = isOn(s.key);
  return { kind: 'repair', repair };
}

export type SyncMethod = 'offset' | 'resync' | 'fps';
type SyncNumber = 'offset' | 'a' | 'b' | 'c' | 'd' | 'from' | 'to';
export const SYNC_METHODS: readonly SyncMethod[] = ['offset', 'resync', 'fps'];
export const FPS_PRESETS = ['23.976', '24', '25', '29.97', '30'] as const;

/** The texts of the Sync dialog's fields. */
export interface SyncFields {
  method: SyncMethod;
  offset: string;
  unit: 'milliseconds' | 'seconds';
  a: string;
  b: string;
  c: string;
  d: string;
  from: string;
  to: string;
}

export const SYNC_DEFAULTS: Readonly<SyncFields> = {
  method: 'offset',
  offset: '1500',
  unit: 'milliseconds',
  a: '1000',
  b: '1500',
  c: '60000',
  d: '60500',
  from: '23.976',
  to: '25',
};

/** The timing operation of the method chosen: each number its kind reads (the service's
 * table, names.ts), in the table's order; an offset given in seconds is sent in ms. */
export function syncOp(f: SyncFields): Operation {
  const op: Operation = { kind: f.method };
  const numbers = op as unknown as Record<string, number>;
  for (const key of kindParams(f.method) as readonly SyncNumber[]) numbers[key] = readNumber(key, f[key]);
  if (op.offset !== undefined && f.unit === 'seconds') op.offset *= 1000;
  return op;
}

/** Which cues the Sync dialog's correction moves, by the label its "Apply to" list shows. */
export const TIMING_SCOPES = ['Every cue', 'Selected cues', 'From the selected cue on'] as const;
export type TimingScope = (typeof TIMING_SCOPES)[number];

/** The entry range of a scope, from the selected entries' 1-based positions in the file. The
 * selected cues are the run from the first selected to the last; every cue is no range. */
export function timingRange(scope: TimingScope, entries: readonly number[]): Pick<Operation, 'firstEntry' | 'lastEntry'> {
  if (scope === 'Every cue') return {};
  if (entries.length === 0) throw new Error('Select the cues to move in the table first');
  let first = entries[0]!;
  let last = first;
  for (const e of entries) {
    first = Math.min(first, e);
    last = Math.max(last, e);
  }
  return scope === 'Selected cues' ? { firstEntry: first, lastEntry: last } : { firstEntry: first };
}

/** The formats a file can be written as, from the service's table (names.ts). */
export const TARGET_FORMATS = WRITTEN_FORMATS;

/** The keys of the operation record that a kind reads, from the service's table. */
export function kindParams(kind: string): readonly string[] {
  return KINDS.find((k) => k.name === kind)?.params ?? [];
}

/** Whether a kind's preview counts the matches it changes ("replace"). */
export function countsMatches(kind: string): boolean {
  return KINDS.some((k) => k.name === kind && k.countsMatches);
}

export function convertOp(format: string): Operation {
  return { kind: 'convert', format };
}

export interface FindFields {
  find: string;
  replace: string;
  caseSensitive: boolean;
  wholeWord: boolean;
  regex: boolean;
}

export function replaceOp(f: FindFields): Operation {
  return {
    kind: 'replace',
    find: f.find,
    replace: f.replace,
    caseSensitive: f.caseSensitive,
    wholeWord: f.wholeWord,
    regex: f.regex,
  };
}

/** The text tools, from the service's table (names.ts). */
export { TEXT_TOOLS };

/** Line width and line count are sent with every tool. */
export function textOp(tool: string, maxChars: string, maxLines: string): Operation {
  return { kind: 'text', tool, maxChars: readNumber('maxChars', maxChars), maxLines: readNumber('maxLines', maxLines) };
}

export const CURRENT_TARGET = 'current target';
export const SAVE_FORMATS = [CURRENT_TARGET, ...WRITTEN_FORMATS] as const;
export const AUTOMATIC = 'automatic';
export const SAVE_ENCODINGS = [AUTOMATIC, ...OUTPUT_ENCODINGS] as const;

/** Saving in the current target applies nothing; another format is a conversion. */
export function saveOp(format: string): Operation {
  return format === CURRENT_TARGET ? { kind: '' } : convertOp(format);
}

/** The batch encoding for the Save dialog's choice: "" lets the service pick. */
export function saveEncoding(choice: string): string {
  return choice === AUTOMATIC ? '' : choice;
}

/** The Save dialog's format preset for the settings' default format. */
export function saveFormatPreset(settings: Settings): string {
  return settings.format === 'source' ? CURRENT_TARGET : settings.format;
}

export function saveFormatWarning(format: string): string {
  return format === CURRENT_TARGET
    ? 'Any pending target conversions may lose styling. Review conversion preview before saving.'
    : 'Cross-format conversion may lose styling, positions, cue metadata and precision. Basic bold, italic and underline are supported.';
}

export { OUTPUT_ENCODINGS };
export const DEFAULT_FORMATS = ['source', ...WRITTEN_FORMATS] as const;

/** The texts and ticks of the Settings dialog. */
export interface SettingsFields {
  outputFolder: string;
  suffix: string;
  encoding: string;
  format: string;
  maxChars: string;
  maxLines: string;
  cps: string;
  overwrite: boolean;
}

/** The settings record to save; backups cannot be switched off. */
export function settingsRecord(f: SettingsFields): Settings {
  return {
    outputFolder: f.outputFolder,
    suffix: f.suffix,
    encoding: f.encoding,
    format: f.format,
    // The service's limits, checked here so that the message names the field.
    maxChars: readLimit('maxChars', f.maxChars, 10, 500, true),
    maxLines: readLimit('maxLines', f.maxLines, 1, 20, true),
    cps: readLimit('cps', f.cps, 1, 1000, false),
    backup: true,
    overwrite: f.overwrite,
  };
}
