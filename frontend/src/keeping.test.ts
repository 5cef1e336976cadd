// @vitest-environment happy-dom
// Typed work is never lost by a command that draws the shown file again, and the page's
// smaller dead ends: errors that outlive a success, unnamed check boxes, steps of F3.
import { describe, expect, it, vi } from 'vitest';
import type { View } from './api';
import { $, $$, btn, click, field, openPage, press, rows, settled, shownPage, type } from './testing/page-harness';
import type { Operation } from './api';
import { oneFile } from './testing/fake-bridge';

vi.setConfig({ testTimeout: 60_000 });

const OTHER = '/home/you/b.srt';
const notice = () => $('.notice');

/** Two queued files, the first shown. */
function two(count = 2): ReturnType<typeof oneFile> {
  const a = oneFile(count);
  const first = (a.Queue!() as object[])[0]!;
  return { ...a, Queue: () => [first, { ...first, path: OTHER, name: 'b.srt' }], Reload: () => true, Scan: () => undefined };
}

describe('commands that draw the shown file again', () => {
  it('Scan applies typed edits first, and scans nothing while a typed row is wrong', async () => {
    const fake = await openPage(two());
    type(field(0, 'text'), 'typed');
    await click(btn('Scan'));
    expect(fake.calls.map((c) => c.method).filter((m) => m === 'EditPage' || m === 'Scan')).toEqual(['EditPage', 'Scan']);
    expect((fake.argsOf('EditPage')[0]![2] as { text: string }[])[0]!.text).toBe('typed');
    expect(notice().textContent).toBe('Queue scanned. No subtitle text or timing was modified.');
    type(field(1, 'end'), field(1, 'start').value);
    await click(btn('Scan'));
    expect(fake.argsOf('Scan')).toHaveLength(1);
    expect(notice().textContent).toBe('Error: Entry 2: end must be after start.');
    expect(shownPage().pending).toBe(true);
  });

  it.each([
    ['F5 on its row', () => press($$('.file')[1]!, 'F5')],
    ['the queue menu', () => {
      $$('.file')[1]!.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
      $$<HTMLButtonElement>('.menu-item')[1]!.click();
    }],
  ])('reloading another file by %s keeps what is typed into the shown one', async (_, reload) => {
    const fake = await openPage(two());
    type(field(0, 'text'), 'typed');
    const confirm = vi.fn(() => false);
    vi.stubGlobal('confirm', confirm);
    reload();
    await settled();
    vi.unstubAllGlobals();
    expect(fake.argsOf('Reload')).toEqual([[OTHER]]);
    expect(confirm).not.toHaveBeenCalled();
    expect(field(0, 'text').value).toBe('typed');
    expect(shownPage().pending).toBe(true);
    expect(notice().textContent).toBe('Reloaded from disk: b.srt');
  });

  it('the end of a batch asks before drawing the shown file over rows typed while it ran', async () => {
    const fake = await openPage(two());
    fake.progress({ kind: 'batch', current: OTHER, done: 1, total: 2 });
    await settled();
    type(field(0, 'text'), 'typed');
    const confirm = vi.fn(() => false);
    vi.stubGlobal('confirm', confirm);
    fake.progress({ kind: 'batch', done: 2, total: 2, finished: true });
    await settled();
    vi.unstubAllGlobals();
    expect(confirm).toHaveBeenCalledWith('Discard unapplied table edits?');
    expect(field(0, 'text').value).toBe('typed');
    expect(shownPage().pending).toBe(true);
    expect(notice().textContent).toBe('Job finished · 2/2 · 0 errors');
  });

  it('Redo asks before dropping typed edits', async () => {
    const base = two();
    const fake = await openPage({ ...base, History: () => undefined, GetFile: (p: string, n: number) => ({ ...(base.GetFile!(p, n) as View), canRedo: true }) });
    type(field(0, 'text'), 'typed');
    const confirm = vi.fn(() => false);
    vi.stubGlobal('confirm', confirm);
    await click(btn('↷ Redo'));
    vi.unstubAllGlobals();
    expect(confirm).toHaveBeenCalledWith('Discard unapplied table edits?');
    expect(fake.argsOf('History')).toEqual([]);
    expect(field(0, 'text').value).toBe('typed');
  });
});

describe('Settings and its delivery profiles', () => {
  const control = (label: string) =>
    $$('dialog label').find((l) => l.querySelector('span')?.textContent === label)!.querySelector<HTMLInputElement | HTMLSelectElement>('input, select')!;
  const set = (label: string, value: string) => {
    const el = control(label);
    el.value = value;
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  };

  it('keeps the choices not yet saved while the profiles are managed, and saves them later', async () => {
    const fake = await openPage({
      ...oneFile(1),
      SpellingLanguages: () => ['de_DE', 'en_US'],
      Profiles: () => ({ profiles: [], error: '' }),
      SaveSettings: () => undefined,
      Scan: () => undefined,
    });
    await click(btn('Settings'));
    await settled();
    set('Spelling language', 'de_DE');
    set('Max characters per line', '37');
    await click(btn('Delivery profiles…'));
    expect($('#dlg-title').textContent).toBe('Delivery profiles');
    shownPage().dialogs.close();
    await click(btn('Settings'));
    expect(control('Spelling language').value).toBe('de_DE');
    expect(control('Max characters per line').value).toBe('37');
    await click(btn('Save settings'));
    expect(fake.argsOf('SaveSettings')).toEqual([[expect.objectContaining({ spelling: 'de_DE', maxChars: 37 })]]);
    // Once saved, Settings shows the saved values again.
    await click(btn('Settings'));
    expect(control('Max characters per line').value).toBe('37');
  });
});

describe('rows as read', () => {
  it('an untouched row with zero duration does not stop the edits of its page', async () => {
    const base = oneFile(3);
    const fake = await openPage({
      ...base,
      GetFile: (p: string, n: number) => {
        const v = base.GetFile!(p, n) as View;
        v.doc.entries[1]!.end = v.doc.entries[1]!.start; // as read: zero duration
        return v;
      },
    });
    type(field(0, 'text'), 'typed');
    await click(btn('Apply Edits'));
    expect(notice().textContent).toBe('Entry edits applied. Undo is available.');
    const sent = fake.argsOf('EditPage')[0]![2] as { start: number; end: number; text: string }[];
    expect(sent.map((e) => [e.start, e.end, e.text])).toEqual([[0, 2000, 'typed'], [3000, 3000, 'line 2'], [6000, 8000, 'line 3']]);
    // Changed, the same row is read and refused.
    type(field(1, 'text'), 'now changed');
    await click(btn('Apply Edits'));
    expect(notice().textContent).toBe('Error: Entry 2: end must be after start.');
  });
});

describe('find across pages', () => {
  // Entries 3, 1,900 and 1,950 of 2,000 say "needle".
  const needles = () => {
    const base = oneFile(2000);
    return {
      ...base,
      GetFile: (p: string, n: number) => {
        const v = base.GetFile!(p, n) as View;
        for (const e of v.doc.entries) if ([3, 1900, 1950].includes(e.index)) e.text = `a needle ${e.index}`;
        return v;
      },
    };
  };
  const search: Operation = { kind: 'replace', find: 'needle', replace: '' };

  it('jumps to a match nine pages on with one search and one page read', async () => {
    const fake = await openPage(needles());
    shownPage().showMatches(search);
    press(document.body, 'F3');
    await settled();
    expect(rows()[2]!.classList.contains('target')).toBe(true);
    press(document.body, 'F3');
    await settled();
    expect($('.page-label').textContent).toBe('Page 10 / 10 · 2,000 entries');
    expect(rows()[99]!.classList.contains('target')).toBe(true);
    expect(fake.argsOf('GetPage').map((a) => a[1])).toEqual([0, 9]);
    expect(fake.argsOf('FindEntry')).toEqual([[expect.any(String), search, 200, false]]);
  });

  it('F3 pressed again before the next page came moves one match further, not the same one', async () => {
    const base = needles();
    let release: () => void = () => undefined;
    const slow = new Promise<void>((r) => (release = r));
    const find = pieceFinder(base);
    const fake = await openPage({
      ...base,
      FindEntry: async (path: string, op: Operation, from: number, backward: boolean) => {
        await slow;
        return find(path, op, from, backward);
      },
    });
    shownPage().showMatches(search);
    press(document.body, 'F3'); // entry 3, on this page
    await settled();
    press(document.body, 'F3'); // entry 1,900: waits for the service
    press(document.body, 'F3'); // entry 1,950: must follow it
    await settled();
    release();
    await settled();
    await settled();
    expect($('.page-label').textContent).toBe('Page 10 / 10 · 2,000 entries');
    expect(rows()[149]!.classList.contains('target')).toBe(true);
    expect(fake.argsOf('FindEntry')).toHaveLength(1);
  });
});

/** The service's search as the fake bridge answers it, over a script's GetFile. */
function pieceFinder(handlers: ReturnType<typeof oneFile>): (path: string, op: Operation, from: number, backward: boolean) => Promise<number> {
  return async (path, op, from, backward) => {
    const needle = op.find!.toLowerCase();
    const total = (handlers.GetFile!(path, 0) as View).total;
    for (let n = from + (backward ? -1 : 1); n >= 1 && n <= total; n += backward ? -1 : 1) {
      const v = handlers.GetFile!(path, Math.floor((n - 1) / 200)) as View;
      if (v.doc.entries[(n - 1) % 200]!.text.toLowerCase().includes(needle)) return n;
    }
    return 0;
  };
}

describe('the queue and the keyboard', () => {
  const many = (n: number) => {
    const a = oneFile(2);
    const first = (a.Queue!() as Record<string, unknown>[])[0]!;
    return { ...a, Queue: () => Array.from({ length: n }, (_, i) => ({ ...first, path: `/q/f${i}.srt`, name: `f${i}.srt` })) };
  };

  it('is one stop of the Tab order, and the arrows, Home and End move through every file', async () => {
    await openPage(many(600));
    const files = () => $$<HTMLButtonElement>('.file');
    const stops = () => files().filter((f) => f.tabIndex === 0).map((f) => f.title);
    expect(stops()).toEqual(['/q/f0.srt']);
    files()[0]!.focus();
    const move = (key: string) => {
      const ev = press(document.activeElement!, key);
      expect(ev.defaultPrevented).toBe(true);
      return (document.activeElement as HTMLElement).title;
    };
    expect(move('ArrowDown')).toBe('/q/f1.srt');
    expect(stops()).toEqual(['/q/f1.srt']);
    expect(move('End')).toBe('/q/f599.srt');
    expect(move('ArrowDown')).toBe('/q/f599.srt');
    expect(move('ArrowUp')).toBe('/q/f598.srt');
    expect(move('Home')).toBe('/q/f0.srt');
    expect(stops()).toEqual(['/q/f0.srt']);
  });
});

describe('smaller dead ends', () => {
  it('an error of Go to or of a move goes once a later one succeeds', async () => {
    await openPage(oneFile(450));
    const go = $<HTMLInputElement>('.goto');
    const goTo = async (text: string) => {
      go.value = text;
      press(go, 'Enter');
      await settled();
    };
    await goTo('p9');
    expect(notice().textContent).toBe('Error: No page 9; the file has 3.');
    expect(notice().classList.contains('error')).toBe(true);
    await goTo('250');
    expect(notice().classList.contains('error')).toBe(false);
    expect(notice().textContent).toBe('Ready');
    const box = (row: number) => rows()[row]!.querySelector<HTMLInputElement>('input[type="checkbox"]')!;
    const tick = (row: number) => {
      box(row).checked = true;
      box(row).dispatchEvent(new Event('change', { bubbles: true }));
    };
    tick(0);
    await click(btn('↑'));
    expect(notice().textContent).toBe('Error: Already at page boundary');
    tick(1);
    box(0).checked = false;
    box(0).dispatchEvent(new Event('change', { bubbles: true }));
    await click(btn('↑'));
    expect(notice().classList.contains('error')).toBe(false);
  });

  it('names each row check box with its entry number', async () => {
    await openPage(oneFile(450));
    await click(btn('Next →'));
    const names = rows().map((r) => r.querySelector('input[type="checkbox"]')!.getAttribute('aria-label'));
    expect(names[0]).toBe('Select entry 201');
    expect(names[199]).toBe('Select entry 400');
    expect(new Set(names).size).toBe(200);
  });

  it('a dropped file is selected once imported, and its queue row scrolled to', async () => {
    const base = two();
    let queue = base.Queue!() as { path: string; name: string }[];
    const fake = await openPage({ ...base, Queue: () => queue, ImportPaths: () => undefined });
    const scrolled: string[] = [];
    HTMLElement.prototype.scrollIntoView = function (this: HTMLElement) {
      scrolled.push(this.title);
    };
    fake.drop(['/home/you/new']);
    await settled();
    expect(fake.argsOf('ImportPaths')).toEqual([[['/home/you/new']]]);
    queue = [...queue, { ...queue[0]!, path: '/home/you/new/c.srt', name: 'c.srt' }];
    fake.progress({ kind: 'import', done: 1, total: 1, finished: true });
    await settled();
    expect($('.ws-title').textContent).toBe('c.srt');
    expect($('.file.selected').getAttribute('title')).toBe('/home/you/new/c.srt');
    expect(scrolled).toContain('/home/you/new/c.srt');
    delete (HTMLElement.prototype as Partial<HTMLElement>).scrollIntoView;
  });

  it('says so when a cue edge dragged on the waveform overlaps its neighbour', async () => {
    await openPage(oneFile(3));
    shownPage().typeTimes(1, '00:00:03.000', '00:00:06.500'); // entry 3 starts at 6 s
    expect(notice().textContent).toBe('Entry 2 now overlaps entry 3.');
    shownPage().typeTimes(1, '00:00:01.500', '00:00:05.000'); // entry 1 ends at 2 s
    expect(notice().textContent).toBe('Entry 2 now overlaps entry 1.');
    type(field(0, 'text'), 'x');
    shownPage().typeTimes(2, '00:00:06.000', '00:00:07.000');
    expect(notice().textContent).toBe('Entry 2 now overlaps entry 1.'); // no new overlap: nothing more said
  });
});
