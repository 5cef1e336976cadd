// The main window: regions, page state and the commands behind every button. The page keeps
// only view state; everything about subtitles comes from the service through `api`.
import { api, errorText, onFileDrop, onProgress } from './api';
import type { Issue, IssueRun, Progress, Settings, Summary, UnreadableBlock, View } from './api';
import { DEFAULT_SETTINGS } from './api';
import { Dialogs, type DialogHost, type DialogKind } from './dialogs';
import { button, h, isField, replaceChildren, show } from './dom';
import { editRows, readRows, renumber, RowError, type LocalAction } from './edits';
import { FramedWriter } from './framed';
import { codeChoices, ISSUE_LIMIT, issueTitle, JobLog, resultsTitle, sameListing } from './issues';
import { whileIdle } from './idle';
import { hasNext, hasPrevious, locateEntry, PAGE_SIZE, pageCount, pageLabel, parseGoTo } from './paging';
import { PageSpelling } from './spellpage';
import { baseName, isMediaPath } from './paths';
import { finderOf, type Finder } from './find';
import { MediaPane, PANE_HEIGHT } from './mediapane';
import { FORMATS } from './names';
import { QueueMenu } from './menu';
import { ReopenDialog } from './reopen';

/** The service's error for a frame-based file read without a frame rate. */
export const NO_FRAME_RATE = 'frame-based MicroDVD file without a frame rate';
import { QueueRows } from './queuerows';
import type { Operation } from './api';
import { EntryTable } from './table';
import { formatSeconds, formatTime, groupThousands, parseTime } from './time';

/** How many issues of a run are shown at once; the others follow while the page is idle. */
const FIRST_ISSUES = 40;

export const TEXT = {
  ready: 'Ready. Add subtitles or drop files anywhere in this window.',
  title: 'Your subtitles, in good shape.',
  detail: 'Inspect, repair and synchronize. Entirely offline.',
  noFile: 'NO FILE SELECTED',
  clean: 'Edits are undoable for this session.',
  dirty: 'Unapplied edits · click Apply Edits',
} as const;

type TableAction = LocalAction | 'merge' | 'split';
type Tab = 'issues' | 'report';

/** The buttons of the window, by name. */
function makeButtons() {
  return {
    add: button('＋ Add Files', { title: 'Ctrl+O' }),
    folder: button('Add Folder', { title: 'Add Folder' }),
    paths: button('Paths…', { title: 'Import files or folders by path' }),
    scan: button('Scan', { title: 'Scan' }),
    repair: button('Repair', { title: 'Repair' }),
    sync: button('Sync', { title: 'Sync' }),
    convert: button('Convert', { title: 'Convert' }),
    save: button('Save / Export', { title: 'Ctrl+S' }),
    settings: button('Settings', { title: 'Settings' }),
    undo: button('↶ Undo', { title: 'Ctrl+Z' }),
    redo: button('↷ Redo', { title: 'Ctrl+Y' }),
    find: button('Find / Replace', { title: 'Ctrl+F' }),
    textTools: button('Text / Lines', { title: 'Text / Lines' }),
    insert: button('Insert', { title: 'Insert' }),
    duplicate: button('Duplicate', { title: 'Duplicate' }),
    delete: button('Delete', { title: 'Delete' }),
    merge: button('Merge', { title: 'Merge' }),
    split: button('Split', { title: 'Split' }),
    up: button('↑', { title: '↑', label: 'Move entry up' }),
    down: button('↓', { title: '↓', label: 'Move entry down' }),
    commit: button('Apply Edits', { title: 'Apply Edits', class: 'accent' }),
    density: button('Compact rows', { title: 'One line per cue until its text is edited' }),
    prev: button('← Previous'),
    next: button('Next →'),
    reportJson: button('JSON report', { title: 'JSON report' }),
    reportCsv: button('CSV report', { title: 'CSV report' }),
    cancel: button('Cancel job', { class: 'danger' }),
    emptyAdd: button('＋ Add subtitle files', { class: 'accent' }),
  };
}

export type Buttons = ReturnType<typeof makeButtons>;

export class Page implements DialogHost {
  // Page state.
  queue: Summary[] = [];
  selected = '';
  page = 0;
  view: View | null = null;
  settings: Settings = { ...DEFAULT_SETTINGS };
  busy = false;
  pending = false;
  selection = new Set<number>();
  readonly jobs = new JobLog();
  // The status bar follows a job's latest event, written at most once a frame.
  private readonly jobProgress = new FramedWriter<Progress>((p) => {
    this.el.progress.max = Math.max(1, p.total);
    this.el.progress.value = p.done;
    this.el.progressLabel.textContent = `${p.done} / ${p.total}`;
    this.el.status.textContent = `${p.kind}: ${p.current}`;
  });
  /** Which issues the list shows: a run of those matching a code and a severity ("" for any). */
  issueQuery = { offset: 0, code: '', severity: '' };
  /** The issues of the whole report, those matching the query, and the codes present. */
  issueTotal = 0;
  private matching = 0;
  private codes: IssueRun['codes'] = [];
  // Stops filling the issue list shown last, once another takes its place.
  private issueFill: AbortController | null = null;
  // The unreadable blocks of the shown file, read with its issues.
  private blocks: UnreadableBlock[] = [];
  // The stamp of the report whose issues are held, and its file.
  private stamp = { path: '', value: -1 };
  // The search whose matches the table shows, and the row of the match shown last.
  private finder: Finder | null = null;
  private findRow = -1;
  private tab: Tab = 'issues';
  private jobBlock: HTMLElement | null = null;
  // What the issue list shows now (null when it shows something else), so that paging
  // leaves an unchanged list alone.
  private listed: { jobBlock: HTMLElement | null; issues: readonly Issue[]; key: string } | null = null;
  private finishedJobs = 0;
  private listing: Promise<void> | null = null; // a listing of the queue during an import
  private listedAt = 0; // when the last one started (performance.now)
  private readonly listeners = new AbortController();

  readonly buttons: Buttons = makeButtons();
  readonly table: EntryTable;
  readonly dialogs: Dialogs;
  readonly queueMenu: QueueMenu;
  readonly reopenDialog: ReopenDialog;
  /** Files of the running import that need a frame rate (see askFrameRate). */
  private needRate: string[] = [];
  private readonly queueRows: QueueRows;
  readonly pane: MediaPane;
  readonly spelling: PageSpelling;
  // The shown page's misspelt words, read with the page.
  private misspelt: Awaited<ReturnType<PageSpelling['read']>> = [];
  private readonly el;

  constructor(private readonly root: HTMLElement) {
    this.table = new EntryTable({
      edited: () => this.markPending(),
      toggled: (row, on) => {
        if (on) this.selection.add(row);
        else this.selection.delete(row);
        if (on) this.pane.select(row);
      },
      toggledAll: (on) => this.selectAll(on),
    });
    this.pane = this.makePane();
    this.spelling = new PageSpelling(this);
    this.el = this.build();
    this.queueRows = new QueueRows(this.el.queueList);
    this.dialogs = new Dialogs(this);
    this.queueMenu = new QueueMenu({
      remove: (path) => void this.run(() => this.removeFile(path)),
      reload: (path) => void this.run(() => this.reloadFile(path)),
      reopen: (path) => void this.run(() => this.reopenDialog.open(path, baseName(path))),
    });
    this.reopenDialog = new ReopenDialog(api.codePages, (path, encoding) => this.reopenFile(path, encoding));
    this.wire();
  }

  // ---- Building the window -------------------------------------------------------------

  private build() {
    const b = this.buttons;
    const el = {
      notice: h('div', { class: 'notice', attrs: { role: 'status' }, text: TEXT.ready }),
      queueBadge: h('span', { class: 'badge', text: '0' }),
      queueList: h('div', { class: 'queue-list' }),
      title: h('h1', { class: 'ws-title', text: TEXT.title }),
      detail: h('div', { class: 'ws-detail', text: TEXT.detail }),
      formatBadge: h('span', { class: 'badge format', text: TEXT.noFile }),
      stats: {
        entries: h('span', { class: 'stat-value', text: '—' }),
        encoding: h('span', { class: 'stat-value', text: '—' }),
        first: h('span', { class: 'stat-value', text: '—' }),
        last: h('span', { class: 'stat-value', text: '—' }),
        duration: h('span', { class: 'stat-value', text: '—' }),
      },
      empty: h(
        'div',
        { class: 'empty' },
        h('div', { class: 'empty-mark', text: '≋' }),
        h('h2', { text: 'A clearer view of every line' }),
        h('p', { text: 'Add a file to see its timing, text and detected issues.' }),
        b.emptyAdd,
      ),
      tableWrap: h('div', { class: 'table-wrap' }),
      pageLabel: h('span', { class: 'page-label', text: '0 entries' }),
      editState: h('span', { class: 'edit-state', text: TEXT.clean }),
      findLabel: h('span', { class: 'find-label', attrs: { role: 'status' } }),
      findPrev: button('◀ Previous match', { title: 'Shift+F3' }),
      findNext: button('Next match ▶', { title: 'F3' }),
      findClear: button('×', { class: 'close', label: 'Stop showing matches' }),
      goto: h('input', {
        type: 'text',
        class: 'goto',
        title: 'Go to (Ctrl+G): entry number, time or page',
        attrs: { placeholder: 'Go to… #, 0:01:30, p12', 'aria-label': 'Go to entry, time or page', 'aria-keyshortcuts': 'Control+G', spellcheck: 'false', autocomplete: 'off' },
      }),
      issueBadge: h('span', { class: 'badge', text: '0' }),
      tabIssues: h('button', { type: 'button', class: 'tab active', id: 'tab-issues', text: 'Issues', attrs: { role: 'tab', 'aria-selected': 'true', 'aria-controls': 'inspect-panel' } }),
      tabReport: h('button', { type: 'button', class: 'tab', id: 'tab-report', text: 'Report', attrs: { role: 'tab', 'aria-selected': 'false', 'aria-controls': 'inspect-panel', tabindex: '-1' } }),
      list: h(
        'div',
        { class: 'inspect-list', id: 'inspect-panel', attrs: { role: 'tabpanel', 'aria-labelledby': 'tab-issues' } },
        h('p', { class: 'muted', text: 'Scan results appear here.' }),
      ),
      dot: h('span', { class: 'status-dot' }),
      status: h('span', { class: 'status-text', text: 'Ready' }),
      progress: h('progress', { attrs: { max: '100', value: '0', 'aria-label': 'Job progress' } }),
      progressLabel: h('span', { class: 'progress-label' }),
    };
    const stat = (label: string, value: HTMLElement) => h('div', { class: 'stat' }, h('span', { class: 'stat-label', text: label }), value);
    el.tableWrap.append(this.table.element, el.empty);
    show(b.cancel, false);

    replaceChildren(
      this.root,
      h('a', { class: 'skip-link', text: 'Skip to inspection', attrs: { href: '#inspect' } }),
      h(
        'header',
        { class: 'header' },
        h(
          'div',
          { class: 'brand' },
          h('div', { class: 'brand-mark', text: 'LM', aria: { hidden: 'true' } }),
          h('div', null, h('div', { class: 'brand-name', text: 'Lumora' }), h('div', { class: 'brand-line', text: 'OFFLINE SUBTITLE WORKSPACE' })),
        ),
        h('div', { class: 'private' }, h('span', { class: 'green-dot' }), 'Local & private'),
      ),
      h('nav', { class: 'toolbar' }, b.add, b.folder, b.paths, b.scan, b.repair, b.sync, b.convert, b.save, b.settings, h('span', { class: 'spacer' }), b.undo, b.redo),
      el.notice,
      h(
        'main',
        { class: 'main' },
        h(
          'aside',
          { class: 'queue' },
          h('div', { class: 'col-head' }, h('h2', { text: 'FILE QUEUE' }), el.queueBadge),
          el.queueList,
          h('div', { class: 'queue-foot' }, h('div', { text: FORMATS.map((f) => f.name.toUpperCase()).join(' · ') }), h('div', { text: 'Sources are protected by default.' })),
        ),
        h(
          'section',
          { class: 'workspace' },
          h('div', { class: 'ws-head' }, h('div', { class: 'ws-names' }, el.title, el.detail), el.formatBadge),
          h(
            'div',
            { class: 'stats' },
            stat('ENTRIES', el.stats.entries),
            stat('ENCODING', el.stats.encoding),
            stat('FIRST', el.stats.first),
            stat('LAST', el.stats.last),
            stat('DURATION', el.stats.duration),
          ),
          this.pane.element,
          h('div', { class: 'editbar' }, b.find, b.textTools, b.insert, b.duplicate, b.delete, b.merge, b.split, b.up, b.down, h('span', { class: 'spacer' }), b.commit),
          h('div', { class: 'findbar', attrs: { hidden: '' } }, el.findLabel, h('span', { class: 'spacer' }), el.findPrev, el.findNext, el.findClear),
          el.tableWrap,
          h('div', { class: 'pager' }, b.prev, el.pageLabel, b.next, el.goto, h('span', { class: 'spacer' }), el.editState, b.density),
        ),
        h(
          'aside',
          { class: 'inspect', id: 'inspect', attrs: { tabindex: '-1', 'aria-label': 'Inspection' } },
          h('div', { class: 'col-head' }, h('h2', { text: 'INSPECTION' }), el.issueBadge),
          h('div', { class: 'tabs', attrs: { role: 'tablist' } }, el.tabIssues, el.tabReport),
          el.list,
          h('div', { class: 'report-buttons' }, b.reportJson, b.reportCsv),
        ),
      ),
      h('footer', { class: 'statusbar' }, el.dot, el.status, el.progress, el.progressLabel, b.cancel),
    );
    return el;
  }

  private wire(): void {
    const b = this.buttons;
    const on = (btn: HTMLButtonElement, fn: () => unknown) => btn.addEventListener('click', () => void fn());
    on(b.add, () => this.run(() => this.addFiles()));
    on(b.emptyAdd, () => this.run(() => this.addFiles()));
    on(b.folder, () => this.run(() => (this.jobs.clear(), api.addFolder())));
    on(b.paths, () => !this.busy && this.dialogs.openImport());
    on(b.scan, () => this.run(() => this.scan()));
    const dialog = (kind: DialogKind) => () => this.dialogs.open(kind);
    on(b.repair, dialog('repair'));
    on(b.sync, dialog('sync'));
    on(b.convert, dialog('convert'));
    on(b.save, dialog('save'));
    on(b.settings, dialog('settings'));
    on(b.find, dialog('find'));
    on(b.textTools, dialog('text'));
    on(b.undo, () => this.run(() => this.undo()));
    on(b.redo, () => this.run(() => this.redo()));
    for (const action of ['insert', 'duplicate', 'delete', 'merge', 'split', 'up', 'down'] as const) {
      on(b[action], () => this.tableAction(action));
    }
    on(b.commit, () => this.run(() => this.applyEdits()));
    on(this.el.findPrev, () => this.run(() => this.findStep(-1)));
    on(this.el.findNext, () => this.run(() => this.findStep(1)));
    on(this.el.findClear, () => this.showMatches(null));
    on(b.density, () => this.setCompact(!this.table.element.classList.contains('compact'), true));
    on(b.prev, () => this.run(() => this.changePage(-1)));
    on(b.next, () => this.run(() => this.changePage(1)));
    on(b.reportJson, () => this.run(() => this.exportReport('json')));
    on(b.reportCsv, () => this.run(() => this.exportReport('csv')));
    on(b.cancel, () => this.run(() => this.cancelJob()));
    this.el.goto.addEventListener('keydown', (ev) => {
      if (ev.key !== 'Enter') return;
      ev.preventDefault();
      void this.run(() => this.goTo(this.el.goto.value));
    });
    // Arrow keys move between the tabs, as in every tab list.
    for (const tab of [this.el.tabIssues, this.el.tabReport]) {
      tab.addEventListener('keydown', (ev) => {
        if (!['ArrowLeft', 'ArrowRight', 'Home', 'End'].includes(ev.key)) return;
        ev.preventDefault();
        const next = this.tab === 'issues' ? 'report' : 'issues';
        const to = ev.key === 'Home' ? 'issues' : ev.key === 'End' ? 'report' : next;
        this.showTab(to);
        (to === 'issues' ? this.el.tabIssues : this.el.tabReport).focus();
      });
    }
    on(this.el.tabIssues, () => this.showTab('issues'));
    on(this.el.tabReport, () => this.showTab('report'));
    const signal = this.listeners.signal;
    // A row whose field takes the focus is the media pane's selected cue.
    this.table.element.addEventListener('focusin', (ev) => {
      const row = (ev.target as Element).closest?.('tr')?.getAttribute('data-row');
      if (row) this.pane.select(Number(row));
    });
    document.addEventListener('keydown', (ev) => this.onKey(ev), { signal });
    // The host delivers dropped files itself; the web view must never open them.
    for (const type of ['dragover', 'drop'] as const) document.addEventListener(type, (ev) => ev.preventDefault(), { signal });
  }

  /** Stops listening to the document and building rows ahead (for pages built more than once, as in tests). */
  dispose(): void {
    this.listeners.abort();
  }

  /** Loads the settings and the queue and starts following jobs and drops. */
  async start(): Promise<void> {
    const wired = await this.run(() => {
      onProgress((p) => void this.onProgress(p));
      onFileDrop((paths) => this.onDrop(paths));
    });
    if (!wired) return;
    await this.run(async () => {
      this.useSettings(await api.getSettings());
    });
    await this.run(() => this.refreshQueue());
    this.setBusy(false);
    this.table.prepare(PAGE_SIZE, this.listeners.signal);
  }

  // ---- Notices and the command wrapper --------------------------------------------------

  notice(text: string, error = false): void {
    this.el.notice.textContent = text;
    this.el.notice.classList.toggle('error', error);
  }

  useSettings(record: Settings): void {
    this.settings = record;
    this.table.setLimits({ maxChars: record.maxChars, cps: record.cps });
    this.setCompact(record.compactRows === true, false);
    this.pane.setHeight(record.mediaHeight || PANE_HEIGHT.initial);
    this.pane.setOpen(record.mediaClosed !== true);
  }

  /** The media pane's view of the page. */
  private makePane(): MediaPane {
    // The getters read the page's state at the time of asking.
    const page = this;
    return new MediaPane({
      get busy() {
        return page.busy;
      },
      get selected() {
        return page.selected;
      },
      firstIndex: () => page.view?.doc.entries[0]?.index ?? 1,
      shownEntries: () => {
        const first = page.page * PAGE_SIZE + 1;
        return { first, last: Math.min(first + PAGE_SIZE - 1, page.view?.total ?? 0) };
      },
      showEntry: (entry) => page.showEntry(entry),
      rows: () => page.table.values(),
      issues: () => page.view?.report.issues ?? [],
      selectRow: (row) => page.tickRow(row),
      typeTimes: (row, start, end) => page.table.typeTimes(row, start, end),
      notice: (text, error) => page.notice(text, error),
      run: (fn) => page.run(fn),
      openSync: () => page.dialogs.open('media'),
      remember: (height, open) => {
        const next: Settings = { ...page.settings, mediaHeight: height };
        if (open) delete next.mediaClosed;
        else next.mediaClosed = true;
        page.settings = next;
        api.saveSettings(next).catch(() => undefined);
      },
    });
  }

  clearJobs(): void {
    this.jobs.clear();
  }

  /**
   * Runs a command; a failure shows "Error: " and its message in the notice and status.
   * The status line and its dot follow the latest result: a success clears a shown error.
   */
  async run(fn: () => unknown): Promise<boolean> {
    try {
      await fn();
      if (this.el.dot.classList.contains('error')) this.status('Ready', false);
      return true;
    } catch (err) {
      const text = `Error: ${errorText(err)}`;
      this.notice(text, true);
      this.status(text, true);
      return false;
    }
  }

  /** Sets the status line; an error turns its dot red until the next result. */
  private status(text: string, error: boolean): void {
    this.el.status.textContent = text;
    this.el.dot.classList.toggle('error', error);
  }

  // ---- Busy state and jobs --------------------------------------------------------------

  setBusy(busy: boolean): void {
    this.busy = busy;
    const b = this.buttons;
    const commands = [b.add, b.folder, b.paths, b.scan, b.repair, b.sync, b.convert, b.save, b.settings, b.undo, b.redo];
    const editor = [b.find, b.textTools, b.insert, b.duplicate, b.delete, b.merge, b.split, b.up, b.down, b.commit];
    for (const btn of [...commands, ...editor, b.prev, b.next, b.emptyAdd]) btn.disabled = busy;
    show(b.cancel, busy);
    this.el.dot.classList.toggle('busy', busy);
    if (!busy) {
      this.updateHistoryButtons();
      this.updatePager();
    }
  }

  /** Starts a batch through `start`; busy is set unless the job already reported its end. */
  async startJob(start: () => Promise<void>): Promise<void> {
    this.jobs.clear();
    const before = this.finishedJobs;
    await start();
    if (this.finishedJobs === before) this.setBusy(true);
  }

  private async onProgress(p: Progress): Promise<void> {
    if (p.kind === 'analysis') return this.onAnalysis(p);
    if (p.kind === 'import' && p.error === NO_FRAME_RATE && p.current) this.needRate.push(p.current);
    if (p.finished || !this.busy) this.setBusy(!p.finished);
    if (p.finished) this.jobProgress.now(p);
    else this.jobProgress.push(p);
    this.jobs.record(p);
    if (!p.finished) return this.showImported(p);
    this.finishedJobs++;
    await this.listing; // a listing made during the job ends first: its view would drop the results
    // An import changes no file already queued, so rows typed into while it ran (the first
    // file is shown as soon as it is read), or while the queue is listed now, stay as typed;
    // only the queue is listed again.
    await this.run(() => (p.kind === 'import' ? this.refreshQueue() : this.refresh()));
    const { text, error } = this.jobs.finishNotice(p);
    this.notice(text, error);
    this.status(text, error);
    if (!this.dialogs.isOpen()) {
      this.jobBlock = this.resultsBlock(p);
      this.renderList();
    }
    if (p.kind === 'import' && this.needRate.length) await this.askFrameRate(this.needRate.splice(0));
  }

  /**
   * Frame-based files that give no frame rate: asks for one, keeps it in the settings (the
   * rate such files are read at from then on) and imports them again.
   */
  async askFrameRate(paths: string[]): Promise<void> {
    const names = paths.map(baseName).join(', ');
    const answer = window.prompt(`${names}: timed in frames without a frame rate. Frames per second to read at (23.976, 25, 29.97, ...)?`, '23.976');
    const rate = Number((answer ?? '').replace(',', '.'));
    if (!answer || !(rate > 0 && rate <= 1000)) return;
    const next: Settings = { ...this.settings, frameRate: rate };
    await this.run(async () => {
      await api.saveSettings(next);
      this.settings = next;
      await this.startJob(() => api.importPaths(paths));
    });
  }

  /**
   * An import's queue is listed while it grows, not only once the job ends: at its first file
   * read while the list is empty (which is then selected and shown), then at most once a
   * second, one listing at a time.
   */
  private async showImported(p: Progress): Promise<void> {
    if (p.kind !== 'import' || p.done < 1 || p.error || this.listing) return;
    const now = performance.now();
    if (this.queue.length > 0 && now - this.listedAt < 1000) return;
    this.listedAt = now;
    this.listing = this.run(() => this.refreshQueue()).then(() => {
      this.listing = null;
    });
    await this.listing;
  }

  /**
   * A media analysis: the status bar shows it like any job, in thousandths; when it ends the
   * pane and the sync dialog are told, and the notice says how it went.
   */
  private async onAnalysis(p: Progress): Promise<void> {
    this.setBusy(!p.finished);
    this.el.progress.max = Math.max(1, p.total);
    this.el.progress.value = p.done;
    this.el.progressLabel.textContent = `${Math.round(p.done / 10)}%`;
    this.el.status.textContent = `${p.kind}: ${baseName(p.current || this.pane.media)}`;
    this.dialogs.analysisEvent(p);
    if (!p.finished) return void (await this.pane.analysisEvent(p));
    this.finishedJobs++;
    const name = baseName(p.current || this.pane.media);
    const text = p.cancelled ? 'Analysis cancelled.' : p.error ? `Error: ${p.error}` : `Media analysed: ${name}`;
    this.notice(text, !!p.error);
    this.status(text, !!p.error);
    await this.run(() => this.pane.analysisEvent(p));
  }

  private resultsBlock(p: Progress): HTMLElement {
    const block = h(
      'details',
      { class: 'job-results' },
      h('summary', { text: resultsTitle(p) }),
      ...this.jobs.errors.map((line) => h('div', { class: 'job-line error', text: line })),
      ...this.jobs.successes.map((line) => h('div', { class: 'job-line', text: line })),
    );
    block.open = this.jobs.errors.length > 0;
    return block;
  }

  /**
   * Dropped files: a video or audio file pairs with the selected subtitle file (the last one
   * dropped, when several are), everything else is imported as before.
   */
  private onDrop(paths: string[]): void {
    if (this.busy) return;
    const media = paths.filter(isMediaPath);
    const rest = paths.filter((p) => !isMediaPath(p));
    if (media.length) void this.run(() => this.pane.pair(media[media.length - 1]!));
    if (!rest.length) return;
    this.jobs.clear();
    void this.run(() => api.importPaths(rest));
  }

  private async addFiles(): Promise<void> {
    this.jobs.clear();
    await api.addFiles();
  }

  private async cancelJob(): Promise<void> {
    await api.cancel();
    this.notice('Cancellation requested. Finishing the current file safely.');
  }

  // ---- Queue and view -------------------------------------------------------------------

  /** Lists the queue; with nothing selected, selects and shows the first file. */
  async refreshQueue(): Promise<void> {
    this.queue = await api.queue();
    this.renderQueue();
    if (!this.selected && this.queue.length) {
      this.selected = this.queue[0]!.path;
      this.page = 0;
      await this.loadView();
      this.queue = await api.queue();
      this.renderQueue();
    }
  }

  /** Refreshes the queue and the shown file. */
  async refresh(): Promise<void> {
    const had = this.selected;
    await this.refreshQueue();
    if (had) await this.loadView();
  }

  private renderQueue(): void {
    this.el.queueBadge.textContent = String(this.queue.length);
    const queue = this.queue;
    this.queueRows.render(queue.length, (i) => this.queueRow(queue[i]!));
  }

  /** The queue's row of one file: selects it on a click; its menu and keys act on it. */
  private queueRow(f: Summary): HTMLElement {
    const row = h(
      'button',
      {
        type: 'button',
        class: 'file' + (f.path === this.selected ? ' selected' : ''),
        title: f.path,
        // Delete removes the file, F5 reloads it, the menu key opens the row's menu.
        attrs: { 'aria-keyshortcuts': 'Delete F5 ContextMenu', ...(f.path === this.selected ? { 'aria-current': 'true' } : {}) },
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
    row.addEventListener('click', () => void this.run(() => this.selectFile(f.path)));
    row.addEventListener('contextmenu', (ev) => {
      ev.preventDefault();
      this.queueMenu.open(f.path, row, ev.clientX, ev.clientY);
    });
    row.addEventListener('keydown', (ev) => this.onQueueKey(ev, f.path, row));
    return row;
  }

  // Delete removes the focused queue row's file, F5 reloads it, the menu key or Shift+F10
  // opens its menu.
  private onQueueKey(ev: KeyboardEvent, path: string, row: HTMLElement): void {
    if (ev.ctrlKey || ev.altKey || ev.metaKey) return;
    let act: (() => void) | null = null;
    if (ev.key === 'Delete' && !ev.shiftKey) act = () => void this.run(() => this.removeFile(path));
    else if (ev.key === 'F5' && !ev.shiftKey) act = () => void this.run(() => this.reloadFile(path));
    else if (ev.key === 'ContextMenu' || (ev.key === 'F10' && ev.shiftKey)) act = () => this.queueMenu.open(path, row);
    if (!act) return;
    ev.preventDefault();
    ev.stopPropagation(); // not the table's Delete
    act();
  }

  /** Whether typed edits of the shown file may be dropped for a change of that file. */
  private mayDropEdits(path: string): boolean {
    return path !== this.selected || !this.pending || window.confirm('Discard unapplied table edits?');
  }

  /** Removes a file from the queue; the service asks first when it has unsaved changes. */
  async removeFile(path: string): Promise<void> {
    if (this.busy || !this.mayDropEdits(path)) return;
    if (!(await api.remove(path))) return;
    if (path === this.selected) {
      this.selected = '';
      this.setPending(false);
      this.clearView();
    }
    await this.refreshQueue();
    this.notice(`Removed from queue: ${baseName(path)}`);
  }

  /** Reads a file again from disk in its place; the service asks first when it has unsaved changes. */
  async reloadFile(path: string): Promise<void> {
    if (this.busy || !this.mayDropEdits(path)) return;
    if (!(await api.reload(path))) return;
    if (path === this.selected) {
      this.setPending(false);
      this.page = 0;
    }
    await this.refresh();
    this.notice(`Reloaded from disk: ${baseName(path)}`);
  }

  /** Reads a file again in a chosen encoding; the service asks first when it has unsaved changes. */
  async reopenFile(path: string, encoding: string): Promise<void> {
    if (this.busy || !this.mayDropEdits(path)) return;
    if (!(await api.reopen(path, encoding))) return;
    if (path === this.selected) {
      this.setPending(false);
      this.page = 0;
    }
    await this.refresh();
    this.notice(`Reopened as ${encoding}: ${baseName(path)}`);
  }

  /** The workspace as it is with no file selected. */
  private clearView(): void {
    this.view = null;
    this.misspelt = [];
    this.page = 0;
    this.issueTotal = 0;
    this.blocks = [];
    this.stamp = { path: '', value: -1 };
    this.selection.clear();
    show(this.el.empty, true);
    this.el.title.textContent = TEXT.title;
    this.el.detail.textContent = TEXT.detail;
    this.el.formatBadge.textContent = TEXT.noFile;
    for (const v of Object.values(this.el.stats)) v.textContent = '—';
    this.table.render([], this.selection);
    this.el.pageLabel.textContent = '0 entries';
    this.renderList();
    this.updatePager();
    this.updateHistoryButtons();
    void this.run(() => this.pane.show(''));
  }

  async selectFile(path: string): Promise<void> {
    if (this.busy) return;
    if (this.pending && !window.confirm('Discard unapplied table edits?')) return;
    this.selected = path;
    this.page = 0;
    this.setPending(false);
    this.selection.clear();
    this.renderQueue(); // the row is marked at once, before the view arrives
    await this.loadView();
    await this.refreshQueue();
  }

  /**
   * Shows the current page of the selected file. The report's issues are asked for only
   * when the report changed since they were last read, a run at a time.
   */
  async loadView(): Promise<void> {
    if (!this.selected) return;
    const path = this.selected;
    const [got, misspelt] = await Promise.all([api.getPage(path, this.page), this.spelling.read(path, this.page)]);
    this.misspelt = misspelt;
    let report = this.view?.report;
    if (!report || this.stamp.path !== path || this.stamp.value !== got.stamp) {
      if (this.stamp.path !== path) this.issueQuery = { offset: 0, code: '', severity: '' };
      report = (await this.readIssues(path)).report;
      this.blocks = this.codes.some((c) => c.code === 'malformed') ? await api.getBlocks(path) : [];
    }
    this.view = { doc: got.doc, report, target: got.target, canUndo: got.canUndo, canRedo: got.canRedo, total: got.total };
    this.issueTotal = got.issues;
    this.selection.clear();
    this.setPending(false);
    this.jobBlock = null;
    this.renderView();
    this.updateHistoryButtons();
  }

  /** Reads the run of issues the query asks for; a run past the end falls back to the last one. */
  private async readIssues(path: string): Promise<IssueRun> {
    const q = this.issueQuery;
    let run = await api.getIssues(path, q.offset, ISSUE_LIMIT, q.code, q.severity);
    if (q.offset > 0 && q.offset >= run.matching) {
      q.offset = Math.max(0, Math.floor((run.matching - 1) / ISSUE_LIMIT) * ISSUE_LIMIT);
      run = await api.getIssues(path, q.offset, ISSUE_LIMIT, q.code, q.severity);
    }
    this.stamp = { path, value: run.stamp };
    this.matching = run.matching;
    this.codes = run.codes;
    return run;
  }

  /** After a spelling word was accepted: the file's issues and marks again; typed edits stay. */
  async rescanned(): Promise<void> {
    if (!this.view || !this.selected) return;
    await api.scan(this.selected);
    const run = await this.readIssues(this.selected);
    this.view.report = run.report;
    this.issueTotal = run.codes.reduce((n, c) => n + c.count, 0);
    this.renderList();
    await this.spelling.reload(this.page);
    this.queue = await api.queue();
    this.renderQueue();
  }

  /** Shows another run of issues, or the issues of another code or severity. */
  async showIssues(change: Partial<Page['issueQuery']>): Promise<void> {
    if (!this.view || !this.selected) return;
    Object.assign(this.issueQuery, change);
    if (change.code !== undefined || change.severity !== undefined) this.issueQuery.offset = change.offset ?? 0;
    this.view.report = (await this.readIssues(this.selected)).report;
    this.renderList();
  }

  private updateHistoryButtons(): void {
    // Undo also discards typed edits, so it is there whenever edits are pending.
    this.buttons.undo.disabled = this.busy || !(this.view?.canUndo || this.pending);
    this.buttons.redo.disabled = this.busy || !this.view?.canRedo;
  }

  private updatePager(): void {
    const total = this.view?.total ?? 0;
    this.buttons.prev.disabled = this.busy || !this.view || !hasPrevious(this.page);
    this.buttons.next.disabled = this.busy || !this.view || !hasNext(this.page, total);
  }

  private renderView(): void {
    const view = this.view;
    if (!view) return;
    const row = this.queue.find((q) => q.path === this.selected);
    show(this.el.empty, false);
    this.el.title.textContent = row?.name || baseName(this.selected);
    this.el.detail.textContent = this.selected;
    this.el.formatBadge.textContent = `${view.doc.format.toUpperCase()} → ${view.target.toUpperCase()}`;
    const s = this.el.stats;
    s.entries.textContent = groupThousands(view.total);
    s.encoding.textContent = view.doc.encoding;
    s.first.textContent = formatTime(row?.first ?? 0);
    s.last.textContent = formatTime(row?.last ?? 0);
    s.duration.textContent = formatSeconds(row?.duration ?? 0);
    this.table.selectAll.checked = false;
    // Every page and file starts at the top; set before the rows change, while the last
    // layout still holds, so that it costs no layout of its own.
    this.el.tableWrap.scrollTop = 0;
    this.table.render(view.doc.entries, this.selection);
    this.spelling.show(this.misspelt, this.page * PAGE_SIZE + 1);
    this.findRow = -1;
    this.markMatches();
    this.renderList();
    this.el.pageLabel.textContent = pageLabel(this.page, view.total);
    this.updatePager();
    this.el.editState.textContent = TEXT.clean;
    this.pane.cuesReloaded();
    void this.run(() => this.pane.show(this.selected));
  }

  // ---- Inspection panel -----------------------------------------------------------------

  private showTab(tab: Tab): void {
    this.tab = tab;
    this.el.tabIssues.classList.toggle('active', tab === 'issues');
    this.el.tabReport.classList.toggle('active', tab === 'report');
    this.el.tabIssues.setAttribute('aria-selected', String(tab === 'issues'));
    this.el.tabReport.setAttribute('aria-selected', String(tab === 'report'));
    this.el.tabIssues.tabIndex = tab === 'issues' ? 0 : -1;
    this.el.tabReport.tabIndex = tab === 'report' ? 0 : -1;
    this.el.list.setAttribute('aria-labelledby', tab === 'issues' ? 'tab-issues' : 'tab-report');
    this.renderList();
  }

  private renderList(): void {
    const report = this.view?.report;
    const issues = report?.issues ?? [];
    this.el.issueBadge.textContent = String(this.issueTotal);
    const q = this.issueQuery;
    const key = `${this.issueTotal}:${this.matching}:${q.offset}:${q.code}:${q.severity}:${this.blocks.length}`;
    const listing = report && this.tab === 'issues' ? { jobBlock: this.jobBlock, issues, key } : null;
    const last = this.listed;
    this.listed = listing;
    if (listing && last && last.jobBlock === listing.jobBlock && last.key === key && sameListing(last.issues, issues)) return;
    const content: Node[] = [];
    if (this.jobBlock) content.push(this.jobBlock);
    if (!report) content.push(h('p', { class: 'muted', text: 'Scan results appear here.' }));
    else if (this.tab === 'issues') content.push(...this.issueNodes(issues));
    else content.push(...this.reportNodes());
    replaceChildren(this.el.list, ...content);
  }

  /** The code and severity filters, shown once a report has issues. */
  private issueFilters(): Node {
    const q = this.issueQuery;
    const code = h('select', { class: 'issue-filter', aria: { label: 'Issue code' } });
    for (const [value, label] of codeChoices(this.issueTotal, this.codes)) code.append(h('option', { text: label, attrs: { value } }));
    code.value = q.code;
    const severity = h('select', { class: 'issue-filter', aria: { label: 'Issue severity' } });
    for (const [value, label] of [['', 'All severities'], ['error', 'Errors'], ['warning', 'Warnings']] as const) {
      severity.append(h('option', { text: label, attrs: { value } }));
    }
    severity.value = q.severity;
    code.addEventListener('change', () => void this.run(() => this.showIssues({ code: code.value })));
    severity.addEventListener('change', () => void this.run(() => this.showIssues({ severity: severity.value })));
    return h('div', { class: 'issue-filters' }, code, severity);
  }

  /** Where the shown run lies among the matching issues, with buttons to the runs around it. */
  private issuePager(): Node[] {
    const q = this.issueQuery;
    const filtered = q.code !== '' || q.severity !== '';
    if (this.matching <= ISSUE_LIMIT && q.offset === 0) return [];
    const nodes: Node[] = [];
    if (q.offset === 0 && !filtered) {
      nodes.push(h('p', { class: 'more', text: `Showing first ${ISSUE_LIMIT} issues. Export the full report.` }));
    }
    const prev = button(`← Previous ${ISSUE_LIMIT}`, { class: 'small' });
    const next = button(`Next ${ISSUE_LIMIT} →`, { class: 'small' });
    prev.disabled = q.offset === 0;
    next.disabled = q.offset + ISSUE_LIMIT >= this.matching;
    prev.addEventListener('click', () => void this.run(() => this.showIssues({ offset: Math.max(0, q.offset - ISSUE_LIMIT) })));
    next.addEventListener('click', () => void this.run(() => this.showIssues({ offset: q.offset + ISSUE_LIMIT })));
    const last = Math.min(this.matching, q.offset + ISSUE_LIMIT);
    const label = `Issues ${groupThousands(q.offset + 1)}–${groupThousands(last)} of ${groupThousands(this.matching)}`;
    nodes.push(h('div', { class: 'issue-pager' }, prev, h('span', { class: 'issue-range', text: label }), next));
    return nodes;
  }

  private issueNodes(issues: readonly Issue[]): Node[] {
    const filtered = this.issueQuery.code !== '' || this.issueQuery.severity !== '';
    const head: Node[] = this.issueTotal > 0 ? [this.issueFilters()] : [];
    head.push(...this.blocks.map((b) => this.blockNode(b)));
    if (!issues.length && filtered) return [...head, h('p', { class: 'muted', text: 'No issues match these filters.' })];
    if (!issues.length) {
      return [
        h(
          'div',
          { class: 'all-clear' },
          h('div', { class: 'check-mark', text: '✓' }),
          h('strong', { text: 'No issues detected' }),
          h('p', { class: 'muted', text: 'Current checks passed.' }),
        ),
      ];
    }
    // The first issues are shown with the page; the rest of the run follows in idle slices,
    // so that selecting a file with thousands of issues does not wait for 600 buttons.
    const listed = issues.slice(0, ISSUE_LIMIT);
    const frag = document.createDocumentFragment();
    for (const issue of listed.slice(0, FIRST_ISSUES)) frag.appendChild(this.issueButton(issue));
    const rest = h('div', { class: 'issue-rest' });
    this.issueFill?.abort();
    this.issueFill = new AbortController();
    let next = FIRST_ISSUES;
    whileIdle(() => {
      const end = Math.min(listed.length, next + FIRST_ISSUES);
      for (; next < end; next++) rest.appendChild(this.issueButton(listed[next]!));
      return next < listed.length;
    }, this.issueFill.signal);
    return [...head, frag, rest, ...this.issuePager()];
  }

  private issueButton(issue: Issue): HTMLButtonElement {
    const btn = h(
      'button',
      { type: 'button', class: `issue ${issue.severity === 'error' ? 'error' : 'warning'}` },
      h('span', { class: 'issue-code', text: issueTitle(issue) }),
      h('span', { class: 'issue-message', text: issue.message }),
    );
    btn.addEventListener('click', () => void this.run(() => this.openIssue(issue)));
    return btn;
  }

  /**
   * One unreadable block: its whole text, and the two ways on, each one undo step: a cue
   * with typed times (its text starts as the block's), or dropping it.
   */
  private blockNode(b: UnreadableBlock): Node {
    const title = `Unreadable block ${b.number}` + (b.line ? ` · line ${b.line}` : '') + ` · before #${b.entry}`;
    const field = (label: string, input: HTMLInputElement | HTMLTextAreaElement) =>
      h('label', { class: 'block-field' }, h('span', { text: label }), input);
    const start = h('input', { class: 'time', attrs: { placeholder: '00:00:00.000', spellcheck: 'false' } });
    const end = h('input', { class: 'time', attrs: { placeholder: '00:00:00.000', spellcheck: 'false' } });
    const text = h('textarea', { attrs: { rows: '2', dir: 'auto' } });
    text.value = b.text;
    const toCue = button('Turn into cue', { class: 'small primary' });
    const drop = button('Drop block', { class: 'small' });
    toCue.addEventListener('click', () =>
      void this.run(async () => {
        await api.blockToCue(this.selected, b.number, parseTime(start.value), parseTime(end.value), text.value);
        await this.refresh();
        this.notice(`Unreadable block ${b.number} is now entry ${b.entry}.`);
      }),
    );
    drop.addEventListener('click', () =>
      void this.run(async () => {
        await api.dropBlock(this.selected, b.number);
        await this.refresh();
        this.notice(`Unreadable block ${b.number} dropped.`);
      }),
    );
    return h(
      'section',
      { class: 'block', aria: { label: `Unreadable block ${b.number}` } },
      h('h3', { class: 'issue-code', text: title }),
      h('pre', { class: 'block-text', text: b.text, attrs: { dir: 'auto' } }),
      h('div', { class: 'block-form' }, field('Start', start), field('End', end), field('Text', text)),
      h('div', { class: 'block-actions' }, toCue, drop),
    );
  }

  private reportNodes(): Node[] {
    const r = this.view!.report;
    const pair = (k: string, v: string) => [h('dt', { text: k }), h('dd', { text: v })];
    return [
      h(
        'dl',
        { class: 'report' },
        ...pair('Original entries', String(r.originalCount)),
        ...pair('Final entries', String(r.finalCount)),
        ...pair('Output', r.output || 'Not saved yet'),
      ),
      r.error ? h('p', { class: 'report-error', text: r.error }) : h('span'),
      h('h3', { text: 'Applied operations' }),
      r.repairs.length
        ? h('ol', { class: 'repairs' }, ...r.repairs.map((line) => h('li', { text: line })))
        : h('p', { class: 'muted', text: 'No operations applied.' }),
    ];
  }

  async openIssue(issue: Issue): Promise<void> {
    if (this.pending) await this.applyEdits();
    if (issue.entry === 0) return;
    const { page, row } = locateEntry(issue.entry);
    this.page = page;
    await this.loadView();
    this.table.reveal(row);
  }

  /** Goes to an entry, the entry on screen at a time, or a page, as typed into Go to. */
  async goTo(typed: string): Promise<void> {
    if (this.busy || !this.view) return;
    const target = parseGoTo(typed);
    const total = this.view.total;
    let entry = 0;
    if (target.kind === 'page') {
      if (target.page < 1 || target.page > pageCount(total)) throw new Error(`No page ${target.page}; the file has ${pageCount(total)}.`);
      if (this.pending) await this.applyEdits();
      this.page = target.page - 1;
      await this.loadView();
      return;
    }
    if (target.kind === 'entry') entry = target.entry;
    else entry = await api.entryAt(this.selected, target.ms);
    if (entry < 1 || entry > total) throw new Error(total ? `No entry ${entry}; the file has ${groupThousands(total)}.` : 'The file has no entries.');
    if (this.pending) await this.applyEdits();
    const { page, row } = locateEntry(entry);
    if (page !== this.page) {
      this.page = page;
      await this.loadView();
    }
    this.table.reveal(row);
  }

  /**
   * Shows the page of an entry, applying typed edits first as every page turn does, and
   * ticks its row alone (a cue of another page chosen on the waveform). Returns the row, or
   * -1 while a job runs.
   */
  async showEntry(entry: number): Promise<number> {
    if (this.busy || !this.view || entry < 1 || entry > this.view.total) return -1;
    if (this.pending) await this.applyEdits();
    const { page, row } = locateEntry(entry);
    if (page !== this.page) {
      this.page = page;
      await this.loadView();
    }
    this.tickRow(row);
    return row;
  }

  /** Ticks a row alone and scrolls the table to it. */
  tickRow(row: number): void {
    this.selection.clear();
    this.selection.add(row);
    this.table.syncSelection(this.selection);
    this.table.reveal(row);
  }

  /** Shows the matches of a Find / Replace search in the table (none: stops showing them). */
  showMatches(op: Operation | null): void {
    this.finder = op ? finderOf(op) : null;
    this.findRow = -1;
    this.markMatches();
  }

  private markMatches(): void {
    const f = this.finder;
    const bar = this.el.findLabel.parentElement!;
    bar.hidden = !f;
    const n = this.table.markMatches(f ? (text) => f.first(text) !== null : null);
    if (f) this.el.findLabel.textContent = `Matches of “${f.label}”: ${n} on this page`;
  }

  /** Shows the next (1) or previous (-1) match, on this page or the pages after or before it. */
  async findStep(dir: 1 | -1): Promise<void> {
    const f = this.finder;
    if (!f || !this.view || this.busy) return;
    const typed = this.table.values();
    for (let i = this.findRow + dir; i >= 0 && i < typed.length; i += dir) {
      if (f.first(typed[i]!.text)) return this.showMatch(i);
    }
    const pages = pageCount(this.view.total);
    for (let p = this.page + dir; p >= 0 && p < pages; p += dir) {
      const { entries } = (await api.getPage(this.selected, p)).doc;
      const order = dir > 0 ? entries.keys() : [...entries.keys()].reverse();
      for (const i of order) {
        if (!f.first(entries[i]!.text)) continue;
        if (this.pending) await this.applyEdits();
        this.page = p;
        await this.loadView();
        return this.showMatch(i);
      }
    }
    this.notice(dir > 0 ? `No more matches of “${f.label}” after this one.` : `No matches of “${f.label}” before this one.`);
  }

  private showMatch(row: number): void {
    this.findRow = row;
    this.table.reveal(row);
    const text = this.table.values()[row]!.text;
    const [from, to] = this.finder!.first(text)!;
    this.table.selectText(row, from, to);
  }

  /**
   * Shows the table in compact or comfortable rows. A choice of the user is kept in the
   * settings file, which holds the key only once compact rows were turned on; when the
   * service cannot save it now (a job runs), it lasts for this run.
   */
  setCompact(on: boolean, remember: boolean): void {
    this.table.element.classList.toggle('compact', on);
    this.buttons.density.setAttribute('aria-pressed', String(on));
    if (!remember) return;
    this.settings = { ...this.settings, compactRows: on };
    api.saveSettings(this.settings).catch(() => undefined);
  }

  // ---- Commands -------------------------------------------------------------------------

  private async scan(): Promise<void> {
    await api.scan('');
    await this.refresh();
    this.notice('Queue scanned. No subtitle text or timing was modified.');
  }

  private async undo(): Promise<void> {
    if (this.pending) {
      await this.loadView();
      this.notice('Unapplied edits discarded.');
      return;
    }
    await api.history(this.selected, false);
    await this.refresh();
    this.notice('Undone.');
  }

  private async redo(): Promise<void> {
    await api.history(this.selected, true);
    await this.refresh();
    this.notice('Redone.');
  }

  private async exportReport(format: 'json' | 'csv'): Promise<void> {
    const path = await api.exportReport(format);
    if (path) this.notice(`Report saved: ${path}`);
  }

  private async changePage(delta: number): Promise<void> {
    if (this.pending) await this.applyEdits();
    this.page += delta;
    await this.loadView();
  }

  // ---- Table edits ----------------------------------------------------------------------

  private markPending(): void {
    this.setPending(true);
    this.el.editState.textContent = TEXT.dirty;
    this.pane.rowsChanged();
  }

  /** Records whether typed edits wait for Apply; the window asks about them on close. */
  private setPending(on: boolean): void {
    if (this.pending === on) return;
    this.pending = on;
    void api.pendingEdits(on).catch(() => undefined); // a host without the call closes as before
    this.updateHistoryButtons();
  }

  /**
   * Writes the typed rows into the view's entries; fails on the first bad row, which is
   * scrolled to the middle, marked, and given the focus in its bad field.
   */
  readTable(): void {
    if (!this.view) throw new Error('Select a file');
    try {
      readRows(this.view.doc.entries, this.table.values());
    } catch (err) {
      if (err instanceof RowError) this.table.reveal(err.row, err.field);
      throw err;
    }
  }

  async applyEdits(): Promise<void> {
    this.readTable();
    try {
      await api.editPage(this.selected, this.page, this.view!.doc.entries);
    } catch (err) {
      this.revealRefused(err);
      throw err;
    }
    this.setPending(false);
    await this.refresh();
    this.notice('Entry edits applied. Undo is available.');
  }

  /** When the service refuses an entry of the shown page by number, shows that row. */
  private revealRefused(err: unknown): void {
    const m = /^entry (\d+) needs nonnegative start/.exec(errorText(err));
    if (!m) return;
    const { page, row } = locateEntry(Number(m[1]));
    if (page === this.page) this.table.reveal(row, 'end');
  }

  // Ticking every row changes no typed text, so nothing is read back here.
  private selectAll(on: boolean): void {
    this.selection.clear();
    if (on) for (let i = 0; i < this.table.rowCount; i++) this.selection.add(i);
    this.table.syncSelection(this.selection);
  }

  /** One of the editor toolbar's edit actions; the result waits for "Apply Edits". */
  async tableAction(action: TableAction): Promise<void> {
    if (this.busy) return;
    await this.run(async () => {
      this.readTable();
      const view = this.view!;
      const positions = [...this.selection].sort((a, b) => a - b);
      const rows =
        action === 'merge' || action === 'split'
          ? renumber(await api.editCues(view.doc, positions, action), this.page)
          : editRows(view.doc.entries, positions, action, this.page);
      view.doc.entries = rows;
      this.selection.clear();
      this.table.selectAll.checked = false;
      this.table.render(rows, this.selection);
      this.markPending();
    });
  }

  // ---- Keyboard -------------------------------------------------------------------------

  private onKey(ev: KeyboardEvent): void {
    if (this.busy) return;
    const b = this.buttons;
    const key = ev.key.toLowerCase();
    const focus = document.activeElement;
    let target: HTMLButtonElement | null = null;
    if (!this.dialogs.isOpen() && this.pane.onKey(ev)) return;
    if (ev.ctrlKey && !ev.altKey && !ev.metaKey) {
      if (this.dialogs.isOpen()) {
        // The window behind a modal dialog takes no commands, and the browser's own
        // meaning of these keys (open, save page, find in page) never applies. Ctrl+F in
        // Find / Replace goes to its Find field.
        if (key === 'o' || key === 's' || key === 'f' || key === 'g') {
          ev.preventDefault();
          if (key === 'f' && this.dialogs.kind === 'find' && this.dialogs.frame.open) this.dialogs.focusFirst();
        }
        return;
      }
      if (key === 'g') {
        ev.preventDefault();
        this.el.goto.focus();
        this.el.goto.select();
        return;
      }
      if (key === 'o') target = b.add;
      else if (key === 's') target = b.save;
      else if (key === 'f') target = b.find;
      else if (key === 'z' && !isField(focus)) target = b.undo;
      else if (key === 'y' && !isField(focus)) target = b.redo;
    } else if (ev.key === 'F3' && !ev.ctrlKey && !ev.altKey && !ev.metaKey) {
      if (this.dialogs.isOpen() || !this.finder) return;
      ev.preventDefault();
      void this.run(() => this.findStep(ev.shiftKey ? -1 : 1));
      return;
    } else if (ev.key === 'Delete' && !ev.ctrlKey && !ev.altKey && !ev.metaKey) {
      if (isField(focus) || this.dialogs.isOpen()) return;
      ev.preventDefault();
      void this.tableAction('delete');
      return;
    }
    if (!target) return;
    ev.preventDefault();
    target.click();
  }
}
