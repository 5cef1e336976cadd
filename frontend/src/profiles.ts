// Delivery profiles on the page: the numbers a profile holds with their labels, a short
// description of a profile for the Repair dialog, and the record SaveProfile takes from the
// profiles dialog's fields.
import type { DeliveryKey, DeliveryProfile, ProfileCheck, ProfileKey, RepairOptions } from './api';
import { DELIVERY_SWITCHES } from './names';
import { readNumber } from './numbers';

export interface ProfileField {
  key: ProfileKey;
  label: string;
  unit: string;
  /** The check the number belongs to (the frame rate and chaining go with the gap check). */
  check: ProfileCheck;
}

/** The numbers in the order the service lists them. */
export const PROFILE_FIELDS: readonly ProfileField[] = [
  { key: 'maxChars', label: 'Characters per line', unit: '', check: 'lineLength' },
  { key: 'maxLines', label: 'Lines per cue', unit: '', check: 'lines' },
  { key: 'maxCPS', label: 'Reading speed', unit: 'characters per second', check: 'readingSpeed' },
  { key: 'minDurationMs', label: 'Minimum duration', unit: 'ms', check: 'minDuration' },
  { key: 'maxDurationMs', label: 'Maximum duration', unit: 'ms', check: 'maxDuration' },
  { key: 'minGapFrames', label: 'Minimum gap', unit: 'frames', check: 'minGap' },
  { key: 'frameRate', label: 'Frame rate', unit: 'fps', check: 'minGap' },
  { key: 'chainFrames', label: 'Chaining, gaps under', unit: 'frames', check: 'minGap' },
];

/** The checks with the labels the profiles dialog shows. */
export const PROFILE_CHECKS: readonly { key: ProfileCheck; label: string }[] = [
  { key: 'lines', label: 'Too many lines' },
  { key: 'lineLength', label: 'Lines too long' },
  { key: 'readingSpeed', label: 'Reading too fast' },
  { key: 'minDuration', label: 'Cues too short' },
  { key: 'maxDuration', label: 'Cues too long' },
  { key: 'minGap', label: 'Gaps under the minimum' },
];

/** A number as a profile states it: three decimals at most (23.976, not 23.976023…). */
export function profileNumber(x: number): string {
  return String(Math.round(x * 1000) / 1000);
}

/** The profile's checked numbers, one short phrase each, for the Repair dialog. */
export function describeProfile(p: DeliveryProfile): string[] {
  const on = (c: ProfileCheck) => p.checks.includes(c);
  const n = (k: ProfileKey) => profileNumber(p[k].value);
  const out: string[] = [];
  if (on('lineLength')) out.push(`${n('maxChars')} characters per line`);
  if (on('lines')) out.push(`${n('maxLines')} lines per cue`);
  if (on('readingSpeed')) out.push(`${n('maxCPS')} characters per second`);
  if (on('minDuration')) out.push(`at least ${n('minDurationMs')} ms`);
  if (on('maxDuration')) out.push(`at most ${n('maxDurationMs')} ms`);
  if (on('minGap')) {
    out.push(`gap of ${n('minGapFrames')} frames at ${n('frameRate')} fps`);
    if (p.chainFrames.value > 0) out.push(`gaps under ${n('chainFrames')} frames closed`);
  }
  return out;
}

/** How a profile is named in lists: built-in, or the user's with what it was copied from. */
export function profileLabel(p: DeliveryProfile): string {
  return p.builtIn ? `${p.name} (built-in)` : `${p.name} (user profile, copied from ${p.copiedFrom})`;
}

/** The texts of the profiles dialog's fields. */
export interface ProfileFields {
  name: string;
  title: string;
  values: Record<ProfileKey, string>;
  checks: Record<ProfileCheck, boolean>;
}

/**
 * The SaveProfile record for fields: a new profile copied from `from`, or an edit when the
 * name is from's own. Sources are left to the service, which sets them. A number that is not
 * one fails with the field's label.
 */
export function profileRecord(from: DeliveryProfile, f: ProfileFields): Omit<DeliveryProfile, 'builtIn' | 'charRule'> {
  const limits = {} as Record<ProfileKey, { value: number; source: string }>;
  for (const field of PROFILE_FIELDS) {
    limits[field.key] = { value: readNumber(field.key, f.values[field.key]), source: '' };
  }
  return {
    name: f.name.trim(),
    title: f.title.trim(),
    copiedFrom: f.name.trim() === from.name ? from.copiedFrom : from.name,
    ...limits,
    checks: PROFILE_CHECKS.filter((c) => f.checks[c.key]).map((c) => c.key),
  };
}

export interface DeliverySwitch {
  key: DeliveryKey;
  label: string;
  needsProfile: boolean;
}

/** The delivery switches in the Repair dialog's order: the service's table (names.ts). */
export const DELIVERY: readonly DeliverySwitch[] = DELIVERY_SWITCHES;

/** repair with the delivery switches that are on added; those off are left out. */
export function withDelivery(repair: RepairOptions, isOn: (key: DeliveryKey) => boolean): RepairOptions {
  const out = { ...repair };
  for (const s of DELIVERY) if (isOn(s.key)) out[s.key] = true;
  return out;
}
