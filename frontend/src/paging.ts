// Page arithmetic of the entry table.
import { groupThousands } from './time';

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
