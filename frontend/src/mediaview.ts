// The media pane's arithmetic, free of the page: the visible time range of the waveform
// (zoom and scroll), which level of the service's peaks a view draws from, the cues of the
// table page (as typed) and of the other pages (as the service has them) as regions, and a
// region's drag turned into the typed times of its row.
// Times are milliseconds unless a name says seconds.
import type { Issue, RangeCue } from './api';
import type { RowText } from './edits';
import { issueTitle } from './issues';
import { formatTime, parseTime } from './time';

/** The bucket sizes of the peaks the service keeps, finest first. */
export const PEAK_BUCKETS = [10, 100, 1000] as const;
/** The narrowest view; the widest is the whole media. */
export const MIN_SPAN = 2000;
/** The view a pairing opens with. */
export const START_SPAN = 30_000;

/** The visible part of the media: from `start`, `span` long. */
export interface Range {
  start: number;
  span: number;
}

/** The range inside the media: span between MIN_SPAN and the duration, start within it. */
export function clampRange(r: Range, duration: number): Range {
  const span = Math.min(Math.max(r.span, MIN_SPAN), Math.max(duration, MIN_SPAN));
  const start = Math.min(Math.max(r.start, 0), Math.max(0, duration - span));
  return { start, span };
}

/**
 * Zooms by `factor` (below 1 zooms in) around the time `at`, which keeps its place on
 * screen; `at` outside the range zooms around the middle.
 */
export function zoomAt(r: Range, factor: number, at: number, duration: number): Range {
  const anchor = at >= r.start && at <= r.start + r.span ? at : r.start + r.span / 2;
  const share = (anchor - r.start) / r.span;
  const span = clampRange({ start: 0, span: r.span * factor }, duration).span;
  return clampRange({ start: anchor - share * span, span }, duration);
}

/** Moves the range by `pages` widths of itself (negative: back). */
export function scrollBy(r: Range, pages: number, duration: number): Range {
  return clampRange({ start: r.start + pages * r.span, span: r.span }, duration);
}

/**
 * The range that shows [start, end): the same one when the cue is already wholly in it,
 * else one of the same width that puts the cue in the middle (or its start near the left
 * edge when the cue is wider than the view).
 */
export function revealRange(r: Range, start: number, end: number, duration: number): Range {
  if (start >= r.start && end <= r.start + r.span) return r;
  const length = end - start;
  const from = length >= r.span ? start - r.span / 10 : start + length / 2 - r.span / 2;
  return clampRange({ start: from, span: r.span }, duration);
}

/**
 * The coarsest peaks bucket that still gives at least one bucket per pixel: a view of
 * `span` ms drawn `width` pixels wide. Never coarser than needed, never finer than 10 ms.
 */
export function bucketFor(span: number, width: number): number {
  const msPerPixel = span / Math.max(1, width);
  let best: number = PEAK_BUCKETS[0];
  for (const b of PEAK_BUCKETS) if (b <= msPerPixel) best = b;
  return best;
}

/** Pixels per second of a range drawn `width` pixels wide. */
export function pxPerSecond(r: Range, width: number): number {
  return (Math.max(1, width) * 1000) / r.span;
}

// ---- Cues and regions -------------------------------------------------------------------

/** One cue as the waveform shows it: a row of the table page, or a cue of another page. */
export interface Cue {
  /** Position on the table page; -1 for a cue of another page. */
  row: number;
  /** Entry number in the file. */
  index: number;
  start: number;
  end: number;
  text: string;
  /** The service's report has issues of it (cues of other pages). */
  flagged?: boolean;
}

/** The entry numbers of the table page's rows as the service pages the file (from 1). */
export interface PageSpan {
  first: number;
  last: number;
}

/**
 * The rows as typed, as cues: rows whose times cannot be read yet, or whose end is not after
 * their start, are left out until they can. `firstIndex` is the entry number of row 0.
 */
export function cuesOf(rows: readonly RowText[], firstIndex: number): Cue[] {
  const out: Cue[] = [];
  rows.forEach((r, row) => {
    let start: number;
    let end: number;
    try {
      start = parseTime(r.start);
      end = parseTime(r.end);
    } catch {
      return;
    }
    if (end > start) out.push({ row, index: firstIndex + row, start, end, text: r.text });
  });
  return out;
}

/** The service's cues of a time range, as cues of other pages; those without length are left out. */
export function rangeCues(cues: readonly RangeCue[]): Cue[] {
  return cues
    .filter((c) => c.end > c.start)
    .map((c) => ({ row: -1, index: c.number, start: c.start, end: c.end, text: c.text, flagged: c.hasIssues }));
}

/**
 * The table page's cues as typed, with the service's cues of the other pages: a service cue
 * whose entry is on the table page is left out, its row (typed, perhaps not applied yet)
 * stands for it.
 */
export function withOtherPages(page: readonly Cue[], others: readonly Cue[], span: PageSpan): Cue[] {
  return [...page, ...others.filter((c) => c.index < span.first || c.index > span.last)];
}

/** The room, in pixels of the view, that a cue of another page needs on average to be drawn. */
export const OTHER_CUE_PX = 10;

/**
 * Whether the cues of other pages are drawn in a view of `span` ms, `width` pixels wide:
 * while it holds on average one for every OTHER_CUE_PX pixels at most, as `count` cues over
 * `windowMs` ms around it do. Narrower regions could be neither read nor clicked; the table
 * page's own cues are drawn at any zoom.
 */
export function roomForOthers(count: number, windowMs: number, span: number, width: number): boolean {
  return windowMs > 0 && (count / windowMs) * span * OTHER_CUE_PX <= Math.max(1, width);
}

/** The region of a cue: its row on the table page, or "e" and its entry number off it. */
export function regionId(cue: Cue): string {
  return cue.row >= 0 ? String(cue.row) : `e${cue.index}`;
}

/** The cues that overlap the range, in row order. */
export function cuesInRange(cues: readonly Cue[], r: Range): Cue[] {
  const end = r.start + r.span;
  return cues.filter((c) => c.end > r.start && c.start < end);
}

/** The cue shown at time t: of those that hold it, the one that started last. */
export function cueAt(cues: readonly Cue[], t: number): Cue | null {
  let found: Cue | null = null;
  for (const c of cues) if (c.start <= t && t < c.end && (!found || c.start >= found.start)) found = c;
  return found;
}

/** The cue that starts after (1) or before (-1) time t, by start time; null at either end. */
export function neighbourCue(cues: readonly Cue[], t: number, dir: 1 | -1): Cue | null {
  let found: Cue | null = null;
  for (const c of cues) {
    if (dir > 0 ? c.start <= t : c.start >= t) continue;
    if (!found || (dir > 0 ? c.start < found.start : c.start > found.start)) found = c;
  }
  return found;
}

/** A region's label: the entry number and the first line of its text. */
export function regionLabel(cue: Cue): string {
  const line = cue.text.split('\n', 1)[0] ?? '';
  return `#${cue.index} ${line}`;
}

/** The issue titles of each entry (by entry number) among the listed issues. */
export function issuesByEntry(issues: readonly Issue[]): Map<number, string[]> {
  const out = new Map<number, string[]>();
  for (const i of issues) {
    if (i.entry === 0) continue;
    const list = out.get(i.entry) ?? [];
    list.push(`${issueTitle(i)}: ${i.message}`);
    out.set(i.entry, list);
  }
  return out;
}

/**
 * The typed row after its region was dragged to [startSeconds, endSeconds): times rounded
 * to the millisecond in the table's form, the text as it was. A side that did not move
 * keeps what was typed, so a drag of one edge never rewrites the other.
 */
export function draggedRow(row: RowText, cue: Cue, startSeconds: number, endSeconds: number): RowText {
  const start = Math.max(0, Math.round(startSeconds * 1000));
  const end = Math.max(0, Math.round(endSeconds * 1000));
  return {
    start: start === cue.start ? row.start : formatTime(start),
    end: end === cue.end ? row.end : formatTime(end),
    text: row.text,
  };
}
