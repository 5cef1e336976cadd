// Times as the page shows and accepts them: HH:MM:SS.mmm.

export const TIME_ENTRY_ERROR = 'Use HH:MM:SS.mmm for entry times.';

const pad = (n: number, width: number) => String(n).padStart(width, '0');

/** Shows milliseconds as HH:MM:SS.mmm; a "-" in front of negative times. */
export function formatTime(ms: number): string {
  const sign = ms < 0 ? '-' : '';
  const abs = Math.abs(Math.trunc(ms));
  const hours = Math.floor(abs / 3_600_000);
  const minutes = Math.floor(abs / 60_000) % 60;
  const seconds = Math.floor(abs / 1000) % 60;
  const millis = abs % 1000;
  return `${sign}${pad(hours, 2)}:${pad(minutes, 2)}:${pad(seconds, 2)}.${pad(millis, 3)}`;
}

// The runes counted as white space when trimming typed text.
const SPACE = '\\u0009-\\u000D\\u0020\\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000';
const TRIM = new RegExp(`^[${SPACE}]+|[${SPACE}]+$`, 'g');

/** Removes white space at both ends. */
export function trimSpace(text: string): string {
  return text.replace(TRIM, '');
}

const ENTRY = /^(\d+):([0-5]\d):([0-5]\d)[,.](\d{3})$/;

/**
 * Reads a typed time: hours (one or more digits), two-digit minutes and seconds, "," or "."
 * and exactly three digits of milliseconds. Throws TIME_ENTRY_ERROR for anything else,
 * so a negative time cannot be typed back.
 */
export function parseTime(text: string): number {
  const m = ENTRY.exec(trimSpace(text));
  if (!m) throw new Error(TIME_ENTRY_ERROR);
  const [hours, minutes, seconds, millis] = m.slice(1).map(Number) as [number, number, number, number];
  const value = (hours * 3600 + minutes * 60 + seconds) * 1000 + millis;
  if (!Number.isSafeInteger(value)) throw new Error(TIME_ENTRY_ERROR);
  return value;
}

/** A length of time as seconds with three decimals: "1.500 s". */
export function formatSeconds(ms: number): string {
  return `${(ms / 1000).toFixed(3)} s`;
}

/** A count with thousands grouping: 100000 → "100,000". */
export function groupThousands(n: number): string {
  const sign = n < 0 ? '-' : '';
  const digits = String(Math.abs(Math.trunc(n)));
  return sign + digits.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}
