// The queue's rows in its scrolling list. Up to ALL_ROWS files every row is drawn, as it
// always was. A longer queue (a library of thousands of files) draws only the rows in view
// and a screenful either side, between two spacers as tall as the rows left out, and draws
// others as the list scrolls: the window's engine would otherwise style and lay out every
// row (about a second for 10,000) each time the queue is listed. Every row is as tall as the
// first one drawn; a list not laid out (no height) draws every row.
import { replaceChildren } from './dom';

export const ALL_ROWS = 500;

export class QueueRows {
  private count = 0;
  private make: (index: number) => HTMLElement = () => document.createElement('div');
  private step = 0; // one row's height and the gap below it, in pixels
  private drawn = { first: 0, last: 0 }; // rows [first, last) are in the list
  private readonly above = document.createElement('div');
  private readonly below = document.createElement('div');

  constructor(private readonly list: HTMLElement) {
    list.addEventListener('scroll', () => this.follow(), { passive: true });
  }

  /** Shows `count` rows, row i made by make(i) when it is drawn. */
  render(count: number, make: (index: number) => HTMLElement): void {
    this.count = count;
    this.make = make;
    this.step = 0;
    if (count <= ALL_ROWS) {
      replaceChildren(this.list, ...Array.from({ length: count }, (_, i) => make(i)));
      return;
    }
    // Measured beside the rows shown now, so that the list keeps where it was scrolled to.
    const first = make(0);
    this.list.append(first);
    this.step = first.offsetHeight + parseFloat(getComputedStyle(first).marginBottom || '0');
    if (!(this.step > 0) || !(this.list.clientHeight > 0)) {
      this.step = 0;
      replaceChildren(this.list, first, ...Array.from({ length: count - 1 }, (_, i) => make(i + 1)));
      return;
    }
    first.remove();
    this.draw();
  }

  /**
   * Row `index`, drawn: a row out of view is scrolled into it first (to the top of the view
   * when it lay above, to the bottom when below), so the keyboard reaches every file. Null
   * for an index out of range.
   */
  rowAt(index: number): HTMLElement | null {
    if (index < 0 || index >= this.count) return null;
    if (this.step === 0) return (this.list.children[index] as HTMLElement | undefined) ?? null;
    const inView = Math.max(1, Math.floor(this.list.clientHeight / this.step));
    const top = Math.floor(this.list.scrollTop / this.step);
    if (index < top) this.list.scrollTop = index * this.step;
    else if (index >= top + inView) this.list.scrollTop = (index - inView + 1) * this.step;
    const { first, last } = this.wanted(0);
    if (first < this.drawn.first || last > this.drawn.last) this.draw();
    return (this.list.children[1 + index - this.drawn.first] as HTMLElement | undefined) ?? null;
  }

  /** Draws the rows again when the view has left the drawn ones. */
  private follow(): void {
    if (this.step === 0) return;
    const { first, last } = this.wanted(0);
    if (first < this.drawn.first || last > this.drawn.last) this.draw();
  }

  /** Rows [first, last) in view, widened by `screens` screenfuls either side. */
  private wanted(screens: number): { first: number; last: number } {
    const inView = Math.ceil(this.list.clientHeight / this.step);
    const top = Math.floor(this.list.scrollTop / this.step);
    return {
      first: Math.max(0, top - screens * inView),
      last: Math.min(this.count, top + inView + 1 + screens * inView),
    };
  }

  private draw(): void {
    const { first, last } = this.wanted(1);
    this.drawn = { first, last };
    this.above.style.height = `${first * this.step}px`;
    this.below.style.height = `${(this.count - last) * this.step}px`;
    const rows = Array.from({ length: last - first }, (_, i) => this.make(first + i));
    const scroll = this.list.scrollTop;
    replaceChildren(this.list, this.above, ...rows, this.below);
    this.list.scrollTop = scroll;
  }
}
