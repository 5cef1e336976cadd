// Drawing one canvas of the waveform from a level of the service's peaks. Wavesurfer lays
// out the canvases and asks for each one's drawing; the level a view draws from is the
// pane's choice, so a zoom that changes the level hands wavesurfer no new data at all (it
// would check and rescale every bucket of the film each time) and only the canvases in view
// read their few buckets.
import type { Peaks } from './api';

/** One level of peaks, ready to draw: bucket j covers [j*bucketMs, (j+1)*bucketMs). */
export interface Level {
  bucketMs: number;
  max: Float32Array;
  min: Float32Array;
}

const levels = new WeakMap<Peaks, Level>();

/** The peaks as a level to draw from, made once per level. */
export function levelOf(p: Peaks): Level {
  let got = levels.get(p);
  if (!got) {
    got = { bucketMs: p.bucketMs, max: Float32Array.from(p.max), min: Float32Array.from(p.min) };
    levels.set(p, got);
  }
  return got;
}

/**
 * The highest maximum and the lowest minimum of each of `columns` equal columns over
 * [fromMs, toMs): every bucket that overlaps a column counts for it; outside the media, 0.
 */
export function columnsOf(level: Level, fromMs: number, toMs: number, columns: number): { hi: Float32Array; lo: Float32Array } {
  const hi = new Float32Array(columns);
  const lo = new Float32Array(columns);
  const n = level.max.length;
  const step = (toMs - fromMs) / Math.max(1, columns);
  for (let c = 0; c < columns; c++) {
    const first = Math.max(0, Math.floor((fromMs + c * step) / level.bucketMs));
    const last = Math.min(n, Math.max(first + 1, Math.ceil((fromMs + (c + 1) * step) / level.bucketMs)));
    let top = 0;
    let bottom = 0;
    for (let j = first; j < last; j++) {
      if (level.max[j]! > top) top = level.max[j]!;
      if (level.min[j]! < bottom) bottom = level.min[j]!;
    }
    hi[c] = top;
    lo[c] = bottom;
  }
  return { hi, lo };
}

/**
 * Fills the canvas with the waveform of [fromMs, toMs) in its current fill style: maxima up
 * and minima down from the middle, at least a pixel each way, one column per pixel.
 */
export function drawPeaks(ctx: CanvasRenderingContext2D, level: Level, fromMs: number, toMs: number): void {
  const { width, height } = ctx.canvas;
  const { hi, lo } = columnsOf(level, fromMs, toMs, width);
  const half = height / 2;
  const reach = (v: number) => Math.max(1, Math.round(Math.min(1, v) * half));
  ctx.beginPath();
  ctx.moveTo(0, half);
  for (let x = 0; x < width; x++) {
    const y = half - reach(hi[x]!);
    ctx.lineTo(x, y);
    ctx.lineTo(x + 1, y);
  }
  for (let x = width - 1; x >= 0; x--) {
    const y = half + reach(-lo[x]!);
    ctx.lineTo(x + 1, y);
    ctx.lineTo(x, y);
  }
  ctx.closePath();
  ctx.fill();
}
