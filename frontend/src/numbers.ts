// The one rule for number fields of the dialogs.

/** Names of the number fields, as they appear in failure messages. */
export type NumberField = 'offset' | 'a' | 'b' | 'c' | 'd' | 'from' | 'to' | 'maxChars' | 'maxLines' | 'cps';

/**
 * Reads a number field: the text must not be blank and must give a finite number, else
 * the failure names the field ("maxChars must be a finite number").
 */
export function readNumber(field: NumberField, text: string): number {
  const value = text.trim() === '' ? NaN : Number(text);
  if (!Number.isFinite(value)) throw new Error(`${field} must be a finite number`);
  return value;
}
