// Page arithmetic of the entry table.
import { groupThousands, trimSpace } from './time';

/** Entries per table page; the service pages by the same size. */
export const PAGE_SIZE = 200;

/** Number of pages for a total: at least 1. */
export function pageCount(total: number): number {
  return Math.max(1, Math.ceil(total / PAGE_SIZE));
}

/** "Page 2 / 3 · 401 entries". */
export function pageLabel(page: number, total: number): string {
  return `Page ${page + 1} / ${pageCount(total)} · ${groupThousands(total)} entries`;
}

export function hasPrevious(page: number): boolean {
  return page > 0;
}

export function hasNext(page: number, total: number): boolean {
  return (page + 1) * PAGE_SIZE < total;
}

/** Where an entry number (its position in the file, from 1) lies: its page and row. */
export function locateEntry(entry: number): { page: number; row: number } {
  return { page: Math.floor((entry - 1) / PAGE_SIZE), row: (entry - 1) % PAGE_SIZE };
}

/** The index a row gets when a page is renumbered. */
export function rowIndex(page: number, row: number): number {
  return page * PAGE_SIZE + row + 1;
}

/** Where the Go to field leads: an entry number, a time in ms, or a page number (from 1). */
export type GoTo = { kind: 'entry'; entry: number } | { kind: 'time'; ms: number } | { kind: 'page'; page: number };

export const GOTO_ERROR = 'Go to: type an entry number (1234), a time (1:02:03.500 or 12:30) or a page (p12).';

const GOTO_PAGE = /^p(?:age)?\s*(\d+)$/i;
const GOTO_ENTRY = /^#?\s*(\d+)$/;
// [[h:]m:]s with an optional fraction of up to three digits after "," or ".".
const GOTO_TIME = /^(?:(\d+):)?(\d{1,2}):(\d{1,2})(?:[.,](\d{1,3}))?$/;

/** Reads what was typed into Go to; throws GOTO_ERROR when it is none of the three. */
export function parseGoTo(typed: string): GoTo {
  const text = trimSpace(typed);
  let m = GOTO_PAGE.exec(text);
  if (m) return { kind: 'page', page: Number(m[1]) };
  m = GOTO_ENTRY.exec(text);
  if (m) return { kind: 'entry', entry: Number(m[1]) };
  m = GOTO_TIME.exec(text);
  if (m) {
    const [, h = '0', min, sec, frac = ''] = m;
    if (Number(min) < 60 && Number(sec) < 60) {
      const ms = (Number(h) * 3600 + Number(min) * 60 + Number(sec)) * 1000 + Number(frac.padEnd(3, '0'));
      if (Number.isSafeInteger(ms)) return { kind: 'time', ms };
    }
  }
  throw new Error(GOTO_ERROR);
}
