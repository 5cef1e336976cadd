// The operation records the dialogs send, built from the fields' texts.
import type { Operation, RepairOptions, Settings } from './api';
import { REPAIR_SWITCHES as SWITCHES, TEXT_TOOLS } from './names';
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

export function syncOp(f: SyncFields): Operation {
  switch (f.method) {
    case 'offset': {
      const value = readNumber('offset', f.offset);
      return { kind: 'offset', offset: f.unit === 'seconds' ? value * 1000 : value };
    }
    case 'resync':
      return {
        kind: 'resync',
        a: readNumber('a', f.a),
        b: readNumber('b', f.b),
        c: readNumber('c', f.c),
        d: readNumber('d', f.d),
      };
    case 'fps':
      return { kind: 'fps', from: readNumber('from', f.from), to: readNumber('to', f.to) };
  }
}

export const TARGET_FORMATS = ['srt', 'ass', 'ssa', 'vtt'] as const;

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
export const SAVE_FORMATS = [CURRENT_TARGET, 'srt', 'ass', 'ssa', 'vtt'] as const;
export const AUTOMATIC = 'automatic';
export const SAVE_ENCODINGS = [AUTOMATIC, 'UTF-8', 'UTF-16LE', 'Windows-1252'] as const;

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

export const OUTPUT_ENCODINGS = ['UTF-8', 'UTF-16LE', 'Windows-1252'] as const;
export const DEFAULT_FORMATS = ['source', 'srt', 'ass', 'ssa', 'vtt'] as const;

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
