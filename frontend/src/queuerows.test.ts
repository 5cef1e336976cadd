// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ALL_ROWS, QueueRows } from './queuerows';

const ROW = 50; // a row's height in the laid-out list below (46 px and a 4 px gap)

function row(i: number): HTMLElement {
  const b = document.createElement('button');
  b.className = 'file';
  b.style.marginBottom = '4px';
  b.textContent = `file ${i}`;
  return b;
}

/** How tall the list's content is: its rows and its spacers. */
const content = (el: HTMLElement) =>
  [...el.children].reduce((sum, c) => sum + (c.classList.contains('file') ? ROW : parseFloat((c as HTMLElement).style.height) || 0), 0);

/**
 * A list of `height` px in view whose rows are 46 px tall (no layout when height is 0); as
 * in a browser, it cannot be scrolled past its content's end.
 */
function list(height: number): HTMLElement {
  const el = document.createElement('div');
  document.body.append(el);
  let top = 0;
  Object.defineProperty(el, 'clientHeight', { get: () => height });
  Object.defineProperty(el, 'scrollTop', {
    get: () => Math.min(top, Math.max(0, content(el) - height)),
    set: (v: number) => (top = Math.min(v, Math.max(0, content(el) - height))),
  });
  vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return height > 0 && this.classList.contains('file') ? 46 : 0;
  });
  return el;
}

const names = (el: HTMLElement) => [...el.querySelectorAll('button.file')].map((b) => b.textContent);
const spacers = (el: HTMLElement) => [el.firstElementChild, el.lastElementChild].map((s) => (s as HTMLElement).style.height);

function scrollTo(el: HTMLElement, top: number): void {
  el.scrollTop = top;
  el.dispatchEvent(new Event('scroll'));
}

afterEach(() => {
  vi.restoreAllMocks();
  document.body.textContent = '';
});

describe('queue rows', () => {
  it.each([
    ['an empty queue', 0, 500],
    ['a few files', 3, 500],
    ['as many files as are always drawn', ALL_ROWS, 500],
    ['a long queue in a list not laid out', ALL_ROWS + 1, 0],
  ])('draws every row of %s, in order', (_, count, height) => {
    const el = list(height);
    new QueueRows(el).render(count, row);
    expect(names(el)).toEqual(Array.from({ length: count }, (_, i) => `file ${i}`));
  });

  it('draws a long queue around the view, the rows left out kept as tall as they are', () => {
    const el = list(500); // ten rows in view: ten more either side are drawn
    const made = vi.fn(row);
    new QueueRows(el).render(10_000, made);
    expect(names(el)).toEqual(Array.from({ length: 21 }, (_, i) => `file ${i}`));
    expect(spacers(el)).toEqual(['0px', `${(10_000 - 21) * ROW}px`]);
    expect(made.mock.calls.length).toBeLessThan(30);

    made.mockClear();
    scrollTo(el, 400); // rows 8 to 18 in view: still drawn, nothing made again
    expect(made).not.toHaveBeenCalled();

    scrollTo(el, 5000 * ROW);
    expect(names(el)[0]).toBe('file 4990');
    expect(names(el).at(-1)).toBe('file 5020');
    expect(spacers(el)).toEqual([`${4990 * ROW}px`, `${(10_000 - 5021) * ROW}px`]);
    expect(el.scrollTop).toBe(5000 * ROW);

    scrollTo(el, 9990 * ROW); // the end: the last file is drawn, nothing below it
    expect(names(el).at(-1)).toBe('file 9999');
    expect(spacers(el)[1]).toBe('0px');
  });

  it('draws a long queue listed again from the view it was scrolled to', () => {
    const el = list(500);
    const rows = new QueueRows(el);
    rows.render(2000, row);
    scrollTo(el, 1000 * ROW);
    rows.render(3000, (i) => row(i + 100_000));
    expect(names(el)).toContain('file 101000');
    expect(names(el)).not.toContain('file 1000');
  });
});

describe('rowAt', () => {
  it('draws and returns any row of a long list, scrolling it into view', () => {
    const el = list(500);
    const rows = new QueueRows(el);
    rows.render(10_000, row);
    expect(rows.rowAt(5000)!.textContent).toBe('file 5000');
    expect(el.scrollTop).toBe((5000 - 10 + 1) * ROW); // at the bottom of the view, coming from above
    expect(rows.rowAt(4995)!.textContent).toBe('file 4995'); // in view: no scroll
    expect(el.scrollTop).toBe((5000 - 10 + 1) * ROW);
    expect(rows.rowAt(10)!.textContent).toBe('file 10');
    expect(el.scrollTop).toBe(10 * ROW); // at the top, coming from below
    expect(rows.rowAt(9999)!.textContent).toBe('file 9999');
    expect(rows.rowAt(10_000)).toBeNull();
  });

  it('returns the row of a short list as it is', () => {
    const rows = new QueueRows(list(0));
    rows.render(3, row);
    expect(rows.rowAt(2)!.textContent).toBe('file 2');
  });
});
