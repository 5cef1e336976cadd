// The service's cues around a time range, for the media pane's regions and its caption,
// whatever page the table shows. A window of cues is kept and asked for again only when what
// is needed leaves it, so scrolling and playing ask seldom; one question at a time (the last
// need wins), and an answer asked for before clear() is dropped.
import type { CueRange } from './api';
import { type Cue, rangeCues } from './mediaview';

/** Asks the service for the cues that overlap [start, end) (whole milliseconds). */
export type AskCues = (start: number, end: number) => Promise<CueRange>;

export interface CueWindow {
  start: number;
  end: number;
  cues: Cue[];
  /** Every cue that overlaps [start, end) is in `cues`; false when the service's bound left some out. */
  complete: boolean;
}

export class CueFeed {
  private held: CueWindow | null = null;
  private asking = false;
  private next: [number, number, number] | null = null;
  private generation = 0;

  constructor(
    private readonly ask: AskCues,
    /** Called when a new window arrives. */
    private readonly changed: () => void,
  ) {}

  get window(): CueWindow | null {
    return this.held;
  }

  /**
   * Whether the window serves [start, end): it holds it and every cue of it, or, when the
   * bound left cues out, it is no wider than the need (a narrower need may get them all).
   */
  covers(start: number, end: number): boolean {
    const w = this.held;
    if (!w || start < w.start || end > w.end) return false;
    return w.complete || end - start >= w.end - w.start;
  }

  /** Makes sure the cues of [start, end) come: asks for them and `pad` more either side unless the window serves them. */
  want(start: number, end: number, pad: number): void {
    if (this.covers(start, end)) return;
    if (this.asking) {
      this.next = [start, end, pad];
      return;
    }
    void this.fetch(start, end, pad);
  }

  /** Forgets the window (another file, or its cues changed); an answer on its way is dropped. */
  clear(): void {
    this.held = null;
    this.next = null;
    this.asking = false;
    this.generation++;
  }

  private async fetch(start: number, end: number, pad: number): Promise<void> {
    const gen = this.generation;
    this.asking = true;
    let from = Math.floor(start - pad);
    let to = Math.ceil(end + pad);
    let got: CueRange;
    try {
      got = await this.ask(from, to);
      // More cues than the bound: the need alone may hold fewer.
      if (got.more && pad > 0 && gen === this.generation) {
        [from, to] = [Math.floor(start), Math.ceil(end)];
        got = await this.ask(from, to);
      }
    } catch {
      // The file left the queue, or the call failed: no cues are known there, and the same
      // window is not asked for again on every frame.
      got = { cues: [], more: false };
    }
    if (gen !== this.generation) return;
    this.asking = false;
    this.held = { start: from, end: to, cues: rangeCues(got.cues), complete: !got.more };
    this.changed();
    const next = this.next;
    this.next = null;
    if (next) this.want(...next);
  }
}
