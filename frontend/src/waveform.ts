// The waveform of the media pane: wavesurfer.js drawing the service's peaks (never decoding
// audio in the page) over the pane's media element, with one region per cue in view from its
// regions plugin. The view (zoom and scroll) is the pane's Range; a region's drag, click and
// the media's time are reported through WaveformEvents.
import WaveSurfer from 'wavesurfer.js';
import RegionsPlugin, { type Region } from 'wavesurfer.js/plugins/regions';
import type { Peaks } from './api';
import { h } from './dom';
import { type Cue, cuesInRange, pxPerSecond, type Range, regionLabel } from './mediaview';

export interface WaveformEvents {
  /** A region was clicked. */
  picked(row: number): void;
  /** A region's edge is being dragged (`done` once it is let go). */
  dragged(row: number, startSeconds: number, endSeconds: number, done: boolean): void;
  /** The visible range changed by the waveform's own scrolling (playback, scroll bar). */
  scrolled(range: Range): void;
  /** The media's time moved (playing, seeking). */
  time(ms: number): void;
  /** The media element failed. */
  failed(message: string): void;
}

const COLOR = {
  wave: '#5f8fa8',
  progress: '#7fc6d6',
  region: 'rgba(45, 212, 191, 0.20)',
  selected: 'rgba(45, 212, 191, 0.50)',
  issue: 'rgba(248, 113, 113, 0.28)',
  selectedIssue: 'rgba(248, 113, 113, 0.55)',
  issueMark: '#f87171',
};

/** The narrowest region that gets a label, in pixels. */
const MIN_LABEL_PX = 12;

const LABEL_STYLE: Partial<CSSStyleDeclaration> = {
  padding: '1px 3px',
  fontSize: '11px',
  fontFamily: 'system-ui, sans-serif',
  color: '#e4e9f1',
  whiteSpace: 'nowrap',
  overflow: 'hidden',
  textOverflow: 'ellipsis',
  maxWidth: '100%',
};

/** Wavesurfer's own method to swap the peaks without touching the media (not in its types). */
type Replaceable = { replacePeaks(peaks: Float32Array[], duration: number): boolean };

const channels = new WeakMap<Peaks, Float32Array[]>();

/** The peaks as wavesurfer's two channels, maxima drawn up and minima down; made once per level. */
export function channelsOf(p: Peaks): Float32Array[] {
  let got = channels.get(p);
  if (!got) {
    got = [Float32Array.from(p.max), Float32Array.from(p.min)];
    channels.set(p, got);
  }
  return got;
}

/**
 * Wavesurfer writes its layout as a <style> element in its shadow root, which the window's
 * Content-Security-Policy (style-src 'self') does not apply. The same rules are adopted as a
 * constructed style sheet, which the policy allows, so no host has to loosen it.
 */
function adoptStyles(wrapper: HTMLElement): void {
  const root = wrapper.getRootNode();
  if (!(root instanceof ShadowRoot) || typeof CSSStyleSheet === 'undefined' || !('replaceSync' in CSSStyleSheet.prototype)) return;
  const text = [...root.querySelectorAll('style')].map((s) => s.textContent ?? '').join('\n') + NO_PROGRESS;
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(text);
  root.adoptedStyleSheets = [...root.adoptedStyleSheets, sheet];
}

// Wavesurfer moves its cursor and the clip of its played part inside a wrapper as wide as the
// whole media at the current zoom (over 100,000 pixels for a film), which costs a repaint of
// that wrapper on every frame of playing. Both are turned off; the pane's own playhead lies
// over the visible box and moves by a transform.
const NO_PROGRESS = '\n[part~="cursor"], [part~="progress"] { display: none !important; } [part~="canvases"] { clip-path: none !important; }';

export class Waveform {
  private readonly ws: WaveSurfer;
  private readonly regions = RegionsPlugin.create();
  private readonly shown = new Map<number, { region: Region; key: string }>();
  private cues: readonly Cue[] = [];
  private selectedRow = -1;
  private issues = new Map<number, string[]>();
  private range: Range;
  /** Set while the pane itself moves the view, so that the scroll it causes is not reported back. */
  private steering = false;
  private ready = false;
  private readonly playhead: HTMLElement;
  private time = 0;

  constructor(
    container: HTMLElement,
    media: HTMLMediaElement,
    peaks: Peaks,
    private readonly durationMs: number,
    range: Range,
    events: WaveformEvents,
  ) {
    this.range = range;
    this.playhead = h('span', { class: 'media-playhead', aria: { hidden: 'true' } });
    container.append(this.playhead);
    this.ws = WaveSurfer.create({
      container,
      media,
      height: 'auto',
      peaks: channelsOf(peaks),
      duration: durationMs / 1000,
      waveColor: COLOR.wave,
      progressColor: COLOR.progress,
      cursorWidth: 0,
      minPxPerSec: pxPerSecond(range, container.clientWidth),
      autoScroll: true,
      autoCenter: false,
      plugins: [this.regions],
    });
    adoptStyles(this.ws.getWrapper());
    // Regions and zoom need the duration, which wavesurfer has once its load is done.
    this.ws.on('ready', () => {
      this.ready = true;
      this.setRange(this.range);
    });
    this.ws.on('timeupdate', (s) => {
      this.time = s * 1000;
      this.placePlayhead();
      events.time(this.time);
    });
    this.ws.on('error', (err) => events.failed(err.message));
    this.ws.on('scroll', (from, to) => {
      const next = { start: from * 1000, span: Math.max(1, (to - from) * 1000) };
      this.range = next;
      this.placePlayhead();
      this.syncRegions();
      if (!this.steering) events.scrolled(next);
    });
    this.regions.on('region-clicked', (region, ev) => {
      ev.stopPropagation();
      events.picked(Number(region.id));
    });
    this.regions.on('region-update', (region) => events.dragged(Number(region.id), region.start, region.end, false));
    this.regions.on('region-updated', (region) => events.dragged(Number(region.id), region.start, region.end, true));
  }

  /** The element wavesurfer draws in (its canvases and the regions). */
  get wrapper(): HTMLElement {
    return this.ws.getWrapper();
  }

  /** Shows the range: zoom to its width, scroll to its start. */
  setRange(r: Range): void {
    this.range = r;
    if (!this.ready) return;
    const width = this.ws.getWidth();
    this.steering = true;
    try {
      this.ws.zoom(pxPerSecond(r, width));
      this.ws.setScroll(Math.round((r.start / 1000) * pxPerSecond(r, width)));
    } finally {
      this.steering = false;
    }
    this.placePlayhead();
    this.syncRegions();
  }

  /** Puts the playhead at the media's time in the visible range, or hides it outside. */
  private placePlayhead(): void {
    const r = this.range;
    const share = (this.time - r.start) / r.span;
    const inView = share >= 0 && share <= 1;
    this.playhead.hidden = !inView;
    if (inView) this.playhead.style.transform = `translateX(${Math.round(share * this.ws.getWidth())}px)`;
  }

  /** Draws from other peaks (another bucket size) of the same media. */
  setPeaks(p: Peaks): void {
    (this.ws as unknown as Replaceable).replacePeaks(channelsOf(p), this.durationMs / 1000);
    this.setRange(this.range);
  }

  /** The cues of the table page, the selected row and the issue titles by entry number. */
  setCues(cues: readonly Cue[], selectedRow: number, issues: Map<number, string[]>): void {
    this.cues = cues;
    this.selectedRow = selectedRow;
    this.issues = issues;
    this.syncRegions();
  }

  play(): Promise<void> {
    return this.ws.play();
  }

  /** Plays [start, end) and stops at its end. */
  playSpan(start: number, end: number): Promise<void> {
    return this.ws.play(start / 1000, end / 1000);
  }

  pause(): void {
    this.ws.pause();
  }

  isPlaying(): boolean {
    return this.ws.isPlaying();
  }

  seek(ms: number): void {
    this.ws.setTime(ms / 1000);
  }

  destroy(): void {
    this.shown.clear();
    this.playhead.remove();
    this.ws.destroy();
  }

  /**
   * Keeps one region per cue of the range (and a range's width either side, so that
   * scrolling shows them at once): adds the missing, updates the changed, removes the rest.
   */
  private syncRegions(): void {
    if (!this.ready) return;
    const r = this.range;
    const pxPerMs = this.ws.getWidth() / r.span;
    const wanted = cuesInRange(this.cues, { start: r.start - r.span, span: r.span * 3 });
    const keep = new Set<number>();
    for (const cue of wanted) {
      keep.add(cue.row);
      const issues = this.issues.get(cue.index) ?? [];
      const selected = cue.row === this.selectedRow;
      // A region too narrow for a label (a wide view) goes without one.
      const labelled = (cue.end - cue.start) * pxPerMs >= MIN_LABEL_PX;
      const key = `${cue.index}|${cue.start}|${cue.end}|${cue.text}|${selected}|${labelled}|${issues.join('\n')}`;
      const had = this.shown.get(cue.row);
      if (had?.key === key) continue;
      const color = issues.length ? (selected ? COLOR.selectedIssue : COLOR.issue) : selected ? COLOR.selected : COLOR.region;
      const params = { start: cue.start / 1000, end: cue.end / 1000, color };
      const content = labelled ? this.label(cue, issues) : undefined;
      if (had) {
        had.region.setOptions(params);
        had.region.setContent(content);
      } else {
        // Labels stay inside their regions, so the plugin's stacking of overlapping labels
        // (a layout read of every label) is not needed.
        const region = this.regions.addRegion({ ...params, content, id: String(cue.row), drag: false, resize: true, minLength: 0.001, avoidOverlapping: false });
        this.shown.set(cue.row, { region, key });
      }
      if (had) had.key = key;
      else this.shown.get(cue.row)!.key = key;
    }
    for (const [row, { region }] of this.shown) {
      if (keep.has(row)) continue;
      region.remove();
      this.shown.delete(row);
    }
  }

  // Wavesurfer draws inside its own shadow root, out of reach of the page's style sheet, so
  // the label carries its style.
  private label(cue: Cue, issues: readonly string[]): HTMLElement {
    const el = h('div', { class: 'region-label', text: regionLabel(cue) });
    Object.assign(el.style, LABEL_STYLE);
    if (cue.row === this.selectedRow) el.style.fontWeight = '700';
    if (issues.length) {
      const mark = h('span', { class: 'region-issue', text: '⚠ ', aria: { label: `${issues.length} issues` } });
      mark.style.color = COLOR.issueMark;
      el.prepend(mark);
      el.title = issues.join('\n');
    }
    return el;
  }
}
