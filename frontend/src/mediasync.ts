// "Sync to media…": the operation record it sends and the map it found, in plain words.
import type { Operation, SyncFound, SyncMode } from './api';
import { formatTime } from './time';

/** The modes of the dialog, with what each may find. */
export const SYNC_MODES: readonly { mode: SyncMode; label: string }[] = [
  { mode: 'auto', label: 'Automatic: offset, frame rate and breaks' },
  { mode: 'linear', label: 'Linear: offset and frame rate' },
  { mode: 'offset', label: 'Offset only' },
];

/**
 * The "sync" operation for one file against its media (the pairing's path), or for a batch
 * (media "": each queued file's own pairing). `force` applies a match that is not reliable.
 */
export function mediaSyncOp(media: string, mode: SyncMode, force: boolean): Operation {
  const op: Operation = { kind: 'sync', media, mode };
  if (force) op.force = true;
  return op;
}

/** "+2.500 s", "-0.040 s". */
export function signedSeconds(ms: number): string {
  const s = (Math.round(ms) / 1000).toFixed(3);
  return ms >= 0 ? `+${s} s` : `${s} s`;
}

const RATES: readonly [string, number][] = [
  ['23.976', 24000 / 1001],
  ['24', 24],
  ['25', 25],
  ['29.97', 30000 / 1001],
  ['30', 30],
];

/** The frame-rate change a scale stands for ("25 fps → 23.976 fps"), or "" for none of them. */
export function rateChange(scale: number): string {
  for (const [fromName, from] of RATES) {
    for (const [toName, to] of RATES) {
      if (from !== to && Math.abs(scale - from / to) < 2e-4) return `${fromName} fps → ${toName} fps`;
    }
  }
  return '';
}

const percent = (share: number) => `${Math.round(share * 100)}%`;

/** The map and the verdict, one line each: offset, scale, each split, then the confidence. */
export function describeSync(s: SyncFound): string[] {
  const lines = [`Offset: ${signedSeconds(s.offset)}`];
  if (s.scale !== 1) {
    const rate = rateChange(s.scale);
    lines.push(`Scale: ${s.scale.toFixed(6)}${rate ? ` (frame rate ${rate})` : ''}`);
  }
  for (const split of s.splits) lines.push(`From ${formatTime(split.start)}: offset ${signedSeconds(split.offset)}`);
  const evidence = `${percent(s.matched)} of the cues fall on speech, against ${percent(s.chance)} by chance (confidence ${s.confidence.toFixed(1)})`;
  lines.push(
    s.reliable
      ? `Reliable match: ${evidence}.`
      : `No reliable match: ${evidence}. Nothing changes unless you apply it anyway.`,
  );
  return lines;
}
