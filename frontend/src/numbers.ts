// The one rule for number fields of the dialogs.

/** Names of the number fields, as they appear in failure messages. */
export type NumberField =
  | 'offset' | 'a' | 'b' | 'c' | 'd' | 'from' | 'to' | 'maxChars' | 'maxLines' | 'cps'
  // a delivery profile's numbers
  | 'maxCPS' | 'minDurationMs' | 'maxDurationMs' | 'minGapFrames' | 'frameRate' | 'chainFrames';

/**
 * Reads a number field: the text must not be blank and must give a finite number, else
 * the failure names the field ("maxChars must be a finite number").
 */
export function readNumber(field: NumberField, text: string): number {
  const value = text.trim() === '' ? NaN : Number(text);
  if (!Number.isFinite(value)) throw new Error(`${field} must be a finite number`);
  return value;
}

/**
 * Reads a number field that must lie in [min, max] (and be whole when asked), naming the
 * field in the failure as readNumber does: "maxChars must be a whole number",
 * "maxLines must be between 1 and 20".
 */
export function readLimit(field: NumberField, text: string, min: number, max: number, whole: boolean): number {
  const value = readNumber(field, text);
  if (whole && !Number.isInteger(value)) throw new Error(`${field} must be a whole number`);
  if (value < min || value > max) throw new Error(`${field} must be between ${min} and ${max}`);
  return value;
}
