// The media pane's shot changes and frames, as plain functions: where a dragged cue edge
// snaps (a shot change within a few pixels, else the nearest frame boundary), where the
// playhead steps (a frame, or the next shot change), and which changes a view shows. Times
// are milliseconds of media time; a frame f starts at round(f * 1000 / rate), as the service
// counts it.
import type { Range } from './mediaview';

export interface ShotChange {
  frame: number;
  ms: number;
}

/** The service's MediaShots: the film's frame rate and its shot changes, in order. */
export interface Shots {
  rate: number;
  variable: boolean;
  frames: number;
  changes: ShotChange[];
}

/** How near a dragged edge must come to a shot change to land on it, in pixels. */
export const SNAP_PX = 8;

/** The most lines a view draws: a film zoomed out has too many to tell apart. */
export const MAX_LINES = 400;

export function frameMs(frame: number, rate: number): number {
  return Math.round((frame * 1000) / rate);
}

/** The start of the frame nearest to ms. */
export function nearestFrameMs(ms: number, rate: number): number {
  return frameMs(Math.round((ms * rate) / 1000), rate);
}

/** The index of the first change at or after ms. */
function firstFrom(changes: readonly ShotChange[], ms: number): number {
  let lo = 0;
  let hi = changes.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (changes[mid].ms < ms) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * Where an edge dragged to ms lands: on a shot change within SNAP_PX pixels (msPerPx at the
 * view's zoom), else on the nearest frame boundary; where it was dragged when free (the
 * modifier held) or without shots.
 */
export function snapTime(ms: number, shots: Shots | null, msPerPx: number, free: boolean): number {
  if (free || !shots || !(shots.rate > 0)) return Math.round(ms);
  const i = firstFrom(shots.changes, ms);
  let best: number | null = null;
  for (const c of [shots.changes[i - 1], shots.changes[i]]) {
    if (c && Math.abs(c.ms - ms) <= SNAP_PX * msPerPx && (best === null || Math.abs(c.ms - ms) < Math.abs(best - ms))) best = c.ms;
  }
  return best ?? nearestFrameMs(ms, shots.rate);
}

/** The start of the frame after (dir 1) or before (-1) the one showing at ms. */
export function stepFrame(ms: number, rate: number, dir: 1 | -1): number {
  let f = Math.floor((ms * rate) / 1000);
  // The frame showing at ms: the last whose start is at or before it (rounding may differ by one).
  while (f > 0 && frameMs(f, rate) > ms) f--;
  while (frameMs(f + 1, rate) <= ms) f++;
  return frameMs(Math.max(0, f + dir), rate);
}

/** The first shot change after ms (dir 1), or the last before it (-1); null when there is none. */
export function neighbourShot(shots: Shots, ms: number, dir: 1 | -1): number | null {
  const changes = shots.changes;
  if (dir > 0) {
    const i = firstFrom(changes, ms + 1);
    return i < changes.length ? changes[i].ms : null;
  }
  const i = firstFrom(changes, ms) - 1;
  return i >= 0 ? changes[i].ms : null;
}

/** The times of the changes in view, or none when they are more than MAX_LINES. */
export function linesIn(shots: Shots | null, r: Range): number[] {
  if (!shots) return [];
  const from = firstFrom(shots.changes, r.start);
  const to = firstFrom(shots.changes, r.start + r.span + 1);
  if (to - from > MAX_LINES) return [];
  return shots.changes.slice(from, to).map((c) => c.ms);
}
