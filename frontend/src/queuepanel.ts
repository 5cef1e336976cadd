// The file queue: its list of rows (drawn as QueueRows draws them), its count badge, each
// row's menu and keys. It shows what the page hands it and acts only through QueueHost.
import type { Summary } from './api';
import { h } from './dom';
import { QueueMenu } from './menu';
import { QueueRows } from './queuerows';
import { groupThousands } from './time';

/** What the queue asks of the page. */
export interface QueueHost {
  run(fn: () => unknown): Promise<boolean>;
  /** Shows a file (typed edits of the shown one applied or dropped as the page decides). */
  select(path: string): Promise<void>;
  remove(path: string): Promise<void>;
  reload(path: string): Promise<void>;
}

export class QueuePanel {
  readonly badge = h('span', { class: 'badge', text: '0' });
  readonly list = h('div', { class: 'queue-list' });
  readonly menu: QueueMenu;
  private readonly rows = new QueueRows(this.list);

  constructor(private readonly host: QueueHost) {
    this.menu = new QueueMenu({
      remove: (path) => void host.run(() => host.remove(path)),
      reload: (path) => void host.run(() => host.reload(path)),
    });
  }

  /** Lists the files, the selected one marked. */
  render(queue: readonly Summary[], selected: string): void {
    this.badge.textContent = String(queue.length);
    this.rows.render(queue.length, (i) => this.row(queue[i]!, selected));
  }

  /** The queue's row of one file: selects it on a click; its menu and keys act on it. */
  private row(f: Summary, selected: string): HTMLElement {
    const host = this.host;
    const row = h(
      'button',
      {
        type: 'button',
        class: 'file' + (f.path === selected ? ' selected' : ''),
        title: f.path,
        // Delete removes the file, F5 reloads it, the menu key opens the row's menu.
        attrs: { 'aria-keyshortcuts': 'Delete F5 ContextMenu', ...(f.path === selected ? { 'aria-current': 'true' } : {}) },
      },
      h('span', { class: 'fmt', text: f.format.toUpperCase() }),
      h(
        'span',
        { class: 'file-main' },
        h('span', { class: 'file-name' }, f.name, f.dirty ? h('span', { class: 'dirty', text: ' ●' }) : null),
        h('span', { class: 'file-meta', text: `${groupThousands(f.count)} entries · ${f.encoding}` }),
      ),
      h('span', { class: 'file-issues' + (f.issues ? ' warn' : ''), text: String(f.issues) }),
    );
    row.addEventListener('click', () => void host.run(() => host.select(f.path)));
    row.addEventListener('contextmenu', (ev) => {
      ev.preventDefault();
      this.menu.open(f.path, row, ev.clientX, ev.clientY);
    });
    row.addEventListener('keydown', (ev) => this.onKey(ev, f.path, row));
    return row;
  }

  // Delete removes the focused queue row's file, F5 reloads it, the menu key or Shift+F10
  // opens its menu.
  private onKey(ev: KeyboardEvent, path: string, row: HTMLElement): void {
    if (ev.ctrlKey || ev.altKey || ev.metaKey) return;
    const host = this.host;
    let act: (() => void) | null = null;
    if (ev.key === 'Delete' && !ev.shiftKey) act = () => void host.run(() => host.remove(path));
    else if (ev.key === 'F5' && !ev.shiftKey) act = () => void host.run(() => host.reload(path));
    else if (ev.key === 'ContextMenu' || (ev.key === 'F10' && ev.shiftKey)) act = () => this.menu.open(path, row);
    if (!act) return;
    ev.preventDefault();
    ev.stopPropagation(); // not the table's Delete
    act();
  }
}
