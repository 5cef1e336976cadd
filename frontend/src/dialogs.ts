// The operation dialogs, Settings, Save and the import-paths dialog. One modal frame is
// reused by every dialog except import, which has its own small one.
import { api, errorText } from './api';
import type { DeliveryKey, DeliveryProfile, Operation, Preview, Progress, ProfileCheck, ProfileKey, RepairOptions, Settings, Summary, SyncMode, View } from './api';
import { button, h, replaceChildren, show } from './dom';
import {
  convertOp,
  countsMatches,
  DEFAULT_FORMATS,
  FPS_PRESETS,
  OUTPUT_ENCODINGS,
  REPAIR_SWITCHES,
  replaceOp,
  repairOp,
  SAVE_ENCODINGS,
  SAVE_FORMATS,
  saveEncoding,
  saveFormatPreset,
  saveFormatWarning,
  saveOp,
  settingsRecord,
  SYNC_DEFAULTS,
  SYNC_METHODS,
  syncOp,
  TARGET_FORMATS,
  TEXT_TOOLS,
  textOp,
  type SyncMethod,
} from './ops';
import { describeSync, mediaSyncOp, SYNC_MODES } from './mediasync';
import { DELIVERY, describeProfile, PROFILE_CHECKS, PROFILE_FIELDS, profileLabel, profileNumber, profileRecord, withDelivery } from './profiles';
import { baseName, splitImportPaths } from './paths';
import { spellingField, spellingOf, withSpelling } from './spellpage';
import { formatTime } from './time';

export type DialogKind = 'repair' | 'sync' | 'convert' | 'find' | 'text' | 'settings' | 'save' | 'media' | 'profiles';

/** The Linux path shown as an example in the import dialog. */
export const PATH_PLACEHOLDER = '/home/you/Videos/episode01.srt';

// ---- Field helpers ----------------------------------------------------------------------

function textField(label: string, value: string) {
  const input = h('input', { type: 'text', attrs: { spellcheck: 'false', dir: 'auto' } });
  input.value = value;
  return { input, el: h('label', { class: 'field' }, h('span', { text: label }), input) };
}

function numberField(label: string, value: string | number) {
  const input = h('input', { type: 'number', attrs: { step: 'any' } });
  input.value = String(value);
  return { input, el: h('label', { class: 'field' }, h('span', { text: label }), input) };
}

function selectField(label: string, options: readonly string[], value: string) {
  const select = h('select');
  for (const o of options) {
    const opt = h('option', { text: o });
    opt.value = o;
    select.appendChild(opt);
  }
  select.value = options.includes(value) ? value : options[0]!;
  return { select, el: h('label', { class: 'field' }, h('span', { text: label }), select) };
}

function checkField(label: string, checked: boolean) {
  const input = h('input', { type: 'checkbox' });
  input.checked = checked;
  return { input, el: h('label', { class: 'checkline' }, input, h('span', { text: label })) };
}

const note = (text: string, id?: string) => h('p', { class: 'note', text, ...(id ? { attrs: { id } } : {}) });
const warning = (text: string) => h('p', { class: 'warn-line', text });

/**
 * A profile's numbers, each with its unit and source, and its checks, as fields (read only
 * for a built-in); read gives their texts and states.
 */
function profileNumbers(p: DeliveryProfile) {
  const inputs = new Map<ProfileKey, HTMLInputElement>();
  const rows = PROFILE_FIELDS.map((f) => {
    const input = h('input', { type: 'number', attrs: { step: 'any', 'aria-describedby': `source-${f.key}` } });
    input.value = profileNumber(p[f.key].value);
    input.readOnly = p.builtIn;
    inputs.set(f.key, input);
    return h(
      'label',
      { class: 'profile-row' },
      h('span', { text: f.label }),
      input,
      h('span', { class: 'unit', text: f.unit }),
      h('span', { class: 'source', text: p[f.key].source, attrs: { id: `source-${f.key}` } }),
    );
  });
  const checks = new Map<ProfileCheck, HTMLInputElement>();
  const boxes = PROFILE_CHECKS.map((c) => {
    const f = checkField(c.label, p.checks.includes(c.key));
    f.input.disabled = p.builtIn;
    checks.set(c.key, f.input);
    return f.el;
  });
  return {
    els: [
      h('div', { class: 'profile-table', attrs: { role: 'group', 'aria-label': 'Numbers and their sources' } }, ...rows),
      h('fieldset', { class: 'checks' }, h('legend', { text: 'Checks that apply' }), ...boxes),
    ],
    read: () => ({
      values: Object.fromEntries(PROFILE_FIELDS.map((f) => [f.key, inputs.get(f.key)!.value])) as Record<ProfileKey, string>,
      checks: Object.fromEntries(PROFILE_CHECKS.map((c) => [c.key, checks.get(c.key)!.checked])) as Record<ProfileCheck, boolean>,
    }),
  };
}

// ---- Dialog contents --------------------------------------------------------------------

interface OperationDialog {
  title: string;
  body: HTMLElement;
  build(): Operation;
  /** Called after any field change, besides forgetting the preview. */
  changed?(): void;
}

const TITLES: Record<DialogKind, string> = {
  repair: 'Repair subtitles',
  sync: 'Synchronize timing',
  convert: 'Convert format',
  find: 'Find / Replace',
  text: 'Text & line tools',
  settings: 'Local settings',
  save: 'Save / Export',
  media: 'Sync to media',
  profiles: 'Delivery profiles',
};

/**
 * What the dialogs need from the page: its state, read only, and its commands. The page
 * implements it and owns the state; a dialog changes it only through these commands.
 */
export interface DialogHost {
  readonly busy: boolean;
  readonly pending: boolean;
  readonly view: View | null;
  readonly selected: string;
  readonly settings: Readonly<Settings>;
  readonly queue: readonly Summary[];
  notice(text: string, error?: boolean): void;
  showMatches(op: Operation | null): void;
  startJob(start: () => Promise<void>): Promise<void>;
  refresh(): Promise<void>;
  /** Takes saved settings as the page's own (limits of the table included). */
  useSettings(record: Settings): void;
  clearJobs(): void;
  /** The selected file's media pairing, as the media pane shows it. */
  readonly pane: { readonly media: string; readonly analysed: boolean; analyse(): Promise<void> };
}

export class Dialogs {
  readonly frame: HTMLDialogElement;
  readonly importFrame: HTMLDialogElement;
  private readonly title = h('h2', { class: 'dlg-title', id: 'dlg-title' });
  private readonly body = h('div', { class: 'dlg-body' });
  private readonly previewArea = h('div', { class: 'preview' });
  private readonly error = h('p', { class: 'dlg-error', attrs: { role: 'alert' } });
  private readonly hint = h('span', { class: 'hint' });
  readonly previewButton = button('Preview');
  readonly applyButton = button('Apply', { class: 'accent' });
  /** "Sync to media" only: the batch over the queue, each file with its own pairing. */
  readonly batchButton = button('Apply to all queued files', { title: 'Sync every queued file to its own media; files without a pair or a reliable match are reported' });
  // "Sync to media": the analysis progress shown in the dialog while the job runs.
  private analysis: { bar: HTMLProgressElement; text: HTMLElement; group: HTMLElement } | null = null;
  private batch: () => Promise<void> = async () => {};
  private readonly importText = h('textarea', { attrs: { rows: '5', placeholder: PATH_PLACEHOLDER, spellcheck: 'false' } });
  private readonly importError = h('p', { class: 'dlg-error', attrs: { role: 'alert' } });

  /** The kind of the dialog opened last; it stays set after the dialog closes. */
  kind: DialogKind | null = null;
  private opened = 0; // counts the dialogs shown, so a late answer knows its own
  /** The operation of the last successful preview, forgotten on any field change. */
  previewed: Operation | null = null;
  private current: OperationDialog | null = null;
  private apply: () => Promise<void> = async () => {};

  constructor(private readonly page: DialogHost) {
    const close = h('button', { type: 'button', class: 'close', text: '×', aria: { label: 'Close dialog' } });
    close.addEventListener('click', () => this.close());
    this.frame = h(
      'dialog',
      { class: 'modal', aria: { labelledby: 'dlg-title' } },
      h('div', { class: 'dlg-head' }, this.title, close),
      this.body,
      this.previewArea,
      this.error,
      h('div', { class: 'dlg-actions' }, this.hint, h('span', { class: 'spacer' }), this.previewButton, this.batchButton, this.applyButton),
    );
    this.batchButton.addEventListener('click', () => void this.guard(() => this.batch()));
    this.frame.addEventListener('close', () => replaceChildren(this.body));
    this.frame.addEventListener('keydown', (ev) => this.onKey(ev));
    this.previewButton.addEventListener('click', () => void this.guard(() => this.preview()));
    this.applyButton.addEventListener('click', () => void this.guard(() => this.apply()));
    const changed = () => {
      if (!this.current) return;
      this.forget();
      this.current.changed?.();
    };
    this.body.addEventListener('input', changed);
    this.body.addEventListener('change', changed);

    const importLabel = h('label', { class: 'field' }, h('span', { text: 'Subtitle paths' }), this.importText);
    const cancel = button('Cancel');
    const doImport = button('Import', { class: 'accent' });
    cancel.addEventListener('click', () => this.importFrame.close());
    doImport.addEventListener('click', () => void this.importPaths());
    this.importFrame = h(
      'dialog',
      { class: 'modal small', aria: { labelledby: 'import-title' } },
      h('div', { class: 'dlg-head' }, h('h2', { class: 'dlg-title', id: 'import-title', text: 'Import paths' })),
      h('div', { class: 'dlg-body' }, h('p', { text: 'One subtitle file or folder per line. Folder import is recursive.' }), importLabel),
      this.importError,
      h('div', { class: 'dlg-actions' }, h('span', { class: 'spacer' }), cancel, doImport),
    );
    this.importFrame.addEventListener('keydown', (ev) => {
      if (ev.key === 'Escape') {
        ev.preventDefault();
        this.importFrame.close();
      } else if (ev.key === 'Enter' && ev.ctrlKey) {
        ev.preventDefault();
        void this.importPaths();
      }
    });
    document.body.append(this.frame, this.importFrame);
  }

  isOpen(): boolean {
    return this.frame.open || this.importFrame.open;
  }

  /** Runs a dialog action; a failure goes to the error line and the dialog stays open. */
  private async guard(fn: () => Promise<void>): Promise<void> {
    try {
      await fn();
    } catch (err) {
      this.error.textContent = `Error: ${errorText(err)}`;
    }
  }

  private forget(): void {
    this.previewed = null;
    this.applyButton.disabled = true;
    show(this.previewArea, false);
    replaceChildren(this.previewArea);
  }

  close(): void {
    if (this.frame.open) this.frame.close();
  }

  /**
   * Escape closes; Enter in a field runs the dialog's main safe action: Preview in the
   * operation dialogs, Save settings in Settings. Save writes files, so it waits for its
   * button. Enter in a text area, or on a button, keeps its own meaning.
   */
  private onKey(ev: KeyboardEvent): void {
    if (ev.key === 'Escape') {
      ev.preventDefault();
      this.close();
      return;
    }
    if (ev.key !== 'Enter' || ev.ctrlKey || ev.altKey || ev.metaKey || ev.shiftKey) return;
    const t = ev.target;
    if (!(t instanceof HTMLInputElement || t instanceof HTMLSelectElement)) return;
    const action = this.kind === 'settings' || this.kind === 'profiles' ? this.applyButton : this.kind === 'save' ? null : this.previewButton;
    ev.preventDefault();
    if (action && !action.disabled && !action.hidden) action.click();
  }

  /** Puts the focus in the dialog's first field (the Find field in Find / Replace). */
  focusFirst(): void {
    const first = this.body.querySelector<HTMLElement>('input, select, textarea') ?? this.applyButton;
    first.focus();
  }

  // ---- Opening --------------------------------------------------------------------------

  open(kind: DialogKind): void {
    const page = this.page;
    if (page.busy) return;
    const operation = kind !== 'settings' && kind !== 'save' && kind !== 'profiles';
    if (operation && !page.view) {
      page.notice('Add and select a subtitle file first.', true);
      return;
    }
    if (kind === 'media' && !page.pane.media) {
      page.notice('Pair a media file with the selected subtitle file first.', true);
      return;
    }
    if (page.pending) {
      page.notice('Apply table edits before opening another tool.', true);
      return;
    }
    this.kind = kind;
    this.opened++;
    this.forget();
    this.error.textContent = '';
    this.title.textContent = TITLES[kind];
    this.applyButton.removeAttribute('title'); // the profiles dialog sets one
    show(this.previewButton, operation);
    show(this.batchButton, kind === 'media');
    this.analysis = null;
    this.hint.textContent = operation ? 'Preview before applying.' : '';
    this.current = null;
    if (operation) {
      const d = this.operationDialog(kind);
      this.current = d;
      replaceChildren(this.body, d.body, ...this.scope());
      this.applyButton.textContent = 'Apply';
      this.applyButton.disabled = true;
      this.apply = () => this.applyOperation();
    } else if (kind === 'settings') {
      this.settingsDialog();
      this.applyButton.textContent = 'Save settings';
      this.applyButton.disabled = false;
    } else if (kind === 'profiles') {
      this.applyButton.textContent = 'Save profile';
      this.profilesDialog();
    } else {
      this.saveDialog();
      this.applyButton.textContent = 'Save outputs';
      this.applyButton.disabled = false;
    }
    // Settings opens the profiles dialog in the frame it already shows.
    if (!this.frame.open) {
      if (typeof this.frame.showModal === 'function') this.frame.showModal();
      else this.frame.setAttribute('open', '');
    }
    this.focusFirst();
  }

  private scopeAll: HTMLInputElement | null = null;
  private scopeSave: HTMLInputElement | null = null;

  private scope(): HTMLElement[] {
    if (this.kind === 'media') {
      // Its batch has a button of its own; Apply works on the selected file only.
      this.scopeAll = null;
      this.scopeSave = null;
      return [];
    }
    const all = checkField('Apply to every file in the queue', false);
    const save = checkField('Also save outputs (output folder required)', false);
    this.scopeAll = all.input;
    this.scopeSave = save.input;
    return [h('div', { class: 'scope' }, all.el, save.el, note('Preview shows the selected file. Batch results are reported per file.'))];
  }

  private operationDialog(kind: DialogKind): OperationDialog {
    switch (kind) {
      case 'repair':
        return this.repairDialog();
      case 'sync':
        return this.syncDialog();
      case 'convert':
        return this.convertDialog();
      case 'find':
        return this.findDialog();
      case 'media':
        return this.mediaDialog();
      default:
        return this.textDialog();
    }
  }

  private repairDialog(): OperationDialog {
    const boxes = new Map<keyof RepairOptions, HTMLInputElement>();
    const fields = REPAIR_SWITCHES.map((s) => {
      const f = checkField(s.label, s.on);
      boxes.set(s.key, f.input);
      return f.el;
    });
    const delivery = this.deliveryGroup();
    return {
      title: TITLES.repair,
      body: h(
        'div',
        null,
        h('p', { text: 'Select the repairs to apply. Scanning never changes your file.' }),
        h('div', { class: 'checks' }, ...fields),
        delivery.el,
        note('Unbalanced tags and unreadable timestamps require manual review. Dialogue is never invented.'),
      ),
      build: () => {
        const op = repairOp((key) => boxes.get(key)!.checked);
        return { ...op, repair: withDelivery(op.repair!, delivery.isOn) };
      },
    };
  }

  /**
   * The Repair dialog's delivery switches, with the active profile's numbers beside them;
   * without a profile the switches that need one are disabled and say why.
   */
  private deliveryGroup(): { el: HTMLElement; isOn: (key: DeliveryKey) => boolean } {
    const active = this.page.settings.profile ?? '';
    const reason = 'Needs a delivery profile: choose one in Settings.';
    const boxes = new Map<DeliveryKey, HTMLInputElement>();
    const fields = DELIVERY.map((s) => {
      const f = checkField(s.label, false);
      boxes.set(s.key, f.input);
      if (s.needsProfile && !active) {
        f.input.disabled = true;
        f.el.title = reason;
        f.input.setAttribute('aria-describedby', 'delivery-reason');
      }
      return f.el;
    });
    const numbers = h('div', { class: 'profile-numbers', attrs: { id: 'delivery-reason', role: 'status' } });
    if (!active) numbers.textContent = reason;
    else {
      numbers.textContent = `Profile ${active}`;
      void api.profiles().then((list) => {
        const p = list.profiles.find((q) => q.name === active);
        numbers.textContent = p ? `Profile ${active}: ${describeProfile(p).join(' · ')}` : `Profile ${active} is not available.`;
      }, () => undefined);
    }
    const el = h(
      'fieldset',
      { class: 'delivery' },
      h('legend', { text: 'Delivery repairs' }),
      h('div', { class: 'delivery-row' }, h('div', { class: 'delivery-checks' }, ...fields), numbers),
    );
    return { el, isOn: (key) => !!boxes.get(key)?.checked };
  }

  private syncDialog(): OperationDialog {
    const d = SYNC_DEFAULTS;
    const method = selectField('Method', SYNC_METHODS, d.method);
    const offset = numberField('Offset (positive = later)', d.offset);
    const unit = selectField('Unit', ['milliseconds', 'seconds'], d.unit);
    const a = numberField('Original reference 1 (ms)', d.a);
    const b = numberField('Desired reference 1 (ms)', d.b);
    const c = numberField('Original reference 2 (ms)', d.c);
    const dd = numberField('Desired reference 2 (ms)', d.d);
    const from = numberField('Source FPS', d.from);
    const to = numberField('Target FPS', d.to);
    const presets = FPS_PRESETS.map((value) => {
      const btn = button(value, { class: 'small' });
      btn.addEventListener('click', () => {
        to.input.value = value;
        this.forget();
      });
      return btn;
    });
    const groups: Record<SyncMethod, HTMLElement> = {
      offset: h('div', { class: 'group grid2' }, offset.el, unit.el),
      resync: h('div', { class: 'group grid2' }, a.el, b.el, c.el, dd.el),
      fps: h('div', { class: 'group' }, h('div', { class: 'grid2' }, from.el, to.el), h('div', { class: 'presets' }, 'Presets: ', ...presets)),
    };
    const showGroup = () => {
      for (const m of SYNC_METHODS) show(groups[m], method.select.value === m);
    };
    showGroup();
    return {
      title: TITLES.sync,
      body: h('div', null, method.el, groups.offset, groups.resync, groups.fps, note('FPS uses source FPS / target FPS. Changes that produce negative times are rejected.')),
      build: () =>
        syncOp({
          method: method.select.value as SyncMethod,
          offset: offset.input.value,
          unit: unit.select.value as 'milliseconds' | 'seconds',
          a: a.input.value,
          b: b.input.value,
          c: c.input.value,
          d: dd.input.value,
          from: from.input.value,
          to: to.input.value,
        }),
      changed: showGroup,
    };
  }

  private mediaDialog(): OperationDialog {
    const pane = this.page.pane;
    const mode = h('select', { attrs: { 'aria-label': 'What to find' } });
    for (const m of SYNC_MODES) mode.append(h('option', { text: m.label, attrs: { value: m.mode } }));
    const force = checkField('Apply even without a reliable match', false);
    const bar = h('progress', { attrs: { max: '1000', value: '0', 'aria-label': 'Analysis progress' } });
    const text = h('span', { class: 'analysis-text', attrs: { role: 'status' }, text: 'The media has not been analysed yet; Preview needs its analysis.' });
    const start = button('Analyse media', { class: 'small' });
    const cancel = button('Cancel analysis', { class: 'small danger' });
    start.addEventListener('click', () => void this.guard(() => pane.analyse()));
    cancel.addEventListener('click', () => void this.guard(() => api.cancel()));
    const group = h('div', { class: 'group analysis' }, text, bar, h('div', { class: 'presets' }, start, cancel));
    show(group, !pane.analysed);
    this.analysis = { bar, text, group };
    const build = () => mediaSyncOp(pane.media, mode.value as SyncMode, force.input.checked);
    this.batch = async () => {
      const page = this.page;
      const op = mediaSyncOp('', mode.value as SyncMode, force.input.checked);
      await page.startJob(() => api.startBatch(page.queue.map((q) => q.path), op, false, ''));
      this.close();
    };
    return {
      title: TITLES.media,
      body: h(
        'div',
        null,
        h('p', { text: `Line the cues up with the speech of ${baseName(pane.media)}.` }),
        h('label', { class: 'field' }, h('span', { text: 'Find' }), mode),
        group,
        force.el,
        note('Preview shows the map found and how far it can be trusted. Apply changes the selected file as one undo step.'),
      ),
      build,
    };
  }

  /** An analysis job's progress, shown in "Sync to media" while it is open. */
  analysisEvent(p: Progress): void {
    const a = this.analysis;
    if (!a || !this.frame.open || this.kind !== 'media') return;
    a.bar.max = Math.max(1, p.total);
    a.bar.value = p.done;
    if (!p.finished) a.text.textContent = `Analysing… ${Math.round((p.done * 100) / Math.max(1, p.total))}%`;
    else if (p.cancelled) a.text.textContent = 'Analysis cancelled.';
    else if (p.error) a.text.textContent = `Error: ${p.error}`;
    else {
      a.text.textContent = 'Media analysed.';
      show(a.group, false);
    }
  }

  private convertDialog(): OperationDialog {
    const format = selectField('Target format', TARGET_FORMATS, this.page.view?.target ?? 'srt');
    return {
      title: TITLES.convert,
      body: h('div', null, format.el, note('Timing and dialogue are retained. Review styling warnings in the preview.')),
      build: () => convertOp(format.select.value),
    };
  }

  private findDialog(): OperationDialog {
    const find = textField('Find', '');
    const replace = textField('Replace with', '');
    const caseSensitive = checkField('Case sensitive', false);
    const wholeWord = checkField('Whole word (ASCII regex boundaries)', false);
    const regex = checkField('Regular expression (RE2 syntax)', false);
    return {
      title: TITLES.find,
      body: h(
        'div',
        null,
        find.el,
        replace.el,
        h('div', { class: 'checks' }, caseSensitive.el, wholeWord.el, regex.el),
        note('Regex replacement supports $1 and named captures. Preview counts matches before applying.'),
      ),
      build: () =>
        replaceOp({
          find: find.input.value,
          replace: replace.input.value,
          caseSensitive: caseSensitive.input.checked,
          wholeWord: wholeWord.input.checked,
          regex: regex.input.checked,
        }),
    };
  }

  private textDialog(): OperationDialog {
    const s = this.page.settings;
    const tool = selectField('Operation', TEXT_TOOLS, 'trim');
    const maxChars = numberField('Max characters per line', s.maxChars);
    const maxLines = numberField('Max lines per subtitle', s.maxLines);
    return {
      title: TITLES.text,
      body: h(
        'div',
        null,
        tool.el,
        note(
          'Quotes: explicitly convert straight double quotes to curly pairs. HTML / ASS removes matching tag delimiters. Case and quote tools preserve inline tags and ASS overrides. HTML removal keeps line-break separation.',
        ),
        h('div', { class: 'grid2' }, maxChars.el, maxLines.el),
        note('Wrap never cuts words. If text cannot fit the configured limits, no change is applied.'),
      ),
      build: () => textOp(tool.select.value, maxChars.input.value, maxLines.input.value),
    };
  }

  // ---- Preview and apply ----------------------------------------------------------------

  private async preview(): Promise<void> {
    const page = this.page;
    if (!page.selected) throw new Error('Select a file');
    let op: Operation;
    let result: Preview;
    try {
      op = this.current!.build();
      result = await api.preview(page.selected, op);
    } catch (err) {
      this.forget(); // a failed preview never leaves an earlier one applicable
      throw err;
    }
    this.previewed = op;
    if (countsMatches(op.kind)) page.showMatches(op); // the table behind shows what was found
    this.renderPreview(op, result);
    this.applyButton.disabled = false;
    this.error.textContent = '';
  }

  private renderPreview(op: Operation, p: Preview): void {
    let heading = `Preview · ${p.changed} changed entries`;
    if (countsMatches(op.kind)) heading += ` · ${p.matches} matches`;
    const examples = p.examples.length
      ? h(
          'div',
          { class: 'examples' },
          ...p.examples.map((e) =>
            h(
              'div',
              { class: 'example' },
              h('div', { class: 'example-head', text: `#${e.index} · ${formatTime(e.start)} → ${formatTime(e.end)}` }),
              h('div', { class: 'example-text', text: e.text }),
            ),
          ),
        )
      : h('p', { class: 'muted', text: 'No timing or text changes.' });
    const found = p.sync ? [h('div', { class: 'sync-map' }, ...describeSync(p.sync).map((line) => h('p', { text: line })))] : [];
    replaceChildren(this.previewArea, h('h3', { text: heading }), ...found, ...p.warnings.map(warning), examples);
    show(this.previewArea, true);
  }

  private async applyOperation(): Promise<void> {
    const page = this.page;
    const op = this.previewed;
    if (!op) throw new Error('Preview the operation first');
    const all = !!this.scopeAll?.checked;
    const save = !!this.scopeSave?.checked;
    if (all || save) {
      if (save && !page.settings.overwrite && !page.settings.outputFolder) throw new Error('Set an output folder in Settings first');
      const paths = all ? page.queue.map((q) => q.path) : [page.selected];
      await page.startJob(() => api.startBatch(paths, op, save, ''));
    } else {
      await api.apply(page.selected, op);
      await page.refresh();
      page.notice('Operation applied. Review the result and save when ready.');
    }
    this.close();
  }

  // ---- Settings -------------------------------------------------------------------------

  private settingsDialog(): void {
    const s = this.page.settings;
    const folder = textField('Output folder', s.outputFolder);
    const browse = button('Browse…');
    browse.addEventListener('click', () =>
      void this.guard(async () => {
        const picked = await api.pickFolder();
        if (picked) folder.input.value = picked;
      }),
    );
    const suffix = textField('Output suffix', s.suffix);
    const encoding = selectField('Preferred output encoding', OUTPUT_ENCODINGS, s.encoding);
    const format = selectField('Default output format', DEFAULT_FORMATS, s.format);
    const maxChars = numberField('Max characters per line', s.maxChars);
    const maxLines = numberField('Max lines per subtitle', s.maxLines);
    const cps = numberField('CPS warning threshold', s.cps);
    const overwrite = checkField('Replace original files (requires a warning confirmation for each save job)', s.overwrite);
    const profile = this.profileChoice(s.profile ?? '');
    const spelling = spellingField(spellingOf(s));
    replaceChildren(
      this.body,
      h('div', { class: 'folder-row' }, folder.el, browse),
      h('div', { class: 'grid2' }, suffix.el, encoding.el, format.el, maxChars.el, maxLines.el, cps.el, spelling.el),
      profile.el,
      overwrite.el,
      warning('Backup behavior: always create a unique .bak backup before replacing originals. Backups cannot be disabled.'),
      note('Saved locally in ~/.config/Lumora/settings.json (or $XDG_CONFIG_HOME/Lumora when set). UTF-8 is recommended.'),
    );
    this.apply = async () => {
      const page = this.page;
      // Settings this dialog does not show (the profile, say) are kept as they are.
      const typed: Settings = { ...page.settings, ...settingsRecord({
        outputFolder: folder.input.value,
        suffix: suffix.input.value,
        encoding: encoding.select.value,
        format: format.select.value,
        maxChars: maxChars.input.value,
        maxLines: maxLines.input.value,
        cps: cps.input.value,
        overwrite: overwrite.input.checked,
      }) };
      const record = withSpelling(typed, spelling.value());
      // The settings file holds a profile only once one is chosen.
      if (profile.select.value) record.profile = profile.select.value;
      else delete record.profile;
      await api.saveSettings(record);
      page.useSettings(record);
      await api.scan('');
      await page.refresh();
      page.notice('Settings saved locally.');
      this.close();
    };
  }

  /** Settings' choice of the active delivery profile ("" for none) and the way to manage them. */
  private profileChoice(current: string): { el: HTMLElement; select: HTMLSelectElement } {
    const select = h('select', { attrs: { 'aria-label': 'Delivery profile', 'aria-describedby': 'profile-note' } });
    const option = (value: string, text: string) => {
      const o = h('option', { text });
      o.value = value;
      return o;
    };
    const chosen = option(current, current);
    select.append(option('', 'None'));
    if (current) select.append(chosen);
    select.value = current;
    void api.profiles().then((list) => {
      for (const p of list.profiles) {
        if (p.name !== current) select.append(option(p.name, profileLabel(p)));
        else chosen.textContent = profileLabel(p);
      }
    }, () => undefined);
    const manage = button('Delivery profiles…', { title: 'Copy, edit and delete delivery profiles (unsaved settings are dropped)' });
    manage.addEventListener('click', () => this.open('profiles'));
    const el = h(
      'div',
      { class: 'folder-row' },
      h('label', { class: 'field' }, h('span', { text: 'Delivery profile' }), select),
      manage,
    );
    return { el: h('div', null, el, note('The scanner and the delivery repairs check against the active profile.', 'profile-note')), select };
  }

  // ---- Delivery profiles ----------------------------------------------------------------

  /** Lists the profiles; a user profile's numbers and checks can be edited, any can be copied. */
  private profilesDialog(chosen = this.page.settings.profile ?? ''): void {
    this.applyButton.disabled = true;
    const loading = note('Loading profiles…');
    replaceChildren(this.body, loading);
    const opened = this.opened;
    void this.guard(async () => {
      const list = await api.profiles();
      if (opened !== this.opened || !this.frame.open) return; // closed, or another dialog shown meanwhile
      const pick = h('select', { attrs: { 'aria-label': 'Profile' } });
      for (const p of list.profiles) {
        const o = h('option', { text: profileLabel(p) });
        o.value = p.name;
        pick.append(o);
      }
      if (list.profiles.some((p) => p.name === chosen)) pick.value = chosen;
      const details = h('div', { class: 'profile-details' });
      const render = () => this.profileDetails(details, list.profiles.find((p) => p.name === pick.value)!);
      pick.addEventListener('change', render);
      replaceChildren(
        this.body,
        h('label', { class: 'field' }, h('span', { text: 'Profile' }), pick),
        ...(list.error ? [warning(list.error)] : []),
        details,
        note('User profiles are kept in profiles.json beside settings.json. Built-in profiles cannot be changed: copy one to make your own.'),
      );
      render();
      pick.focus();
    });
  }

  /** One profile's numbers with their sources, its checks, and copy, save and delete. */
  private profileDetails(into: HTMLElement, p: DeliveryProfile): void {
    const numbers = profileNumbers(p);
    const title = textField('Title', p.title);
    title.input.readOnly = p.builtIn;
    const name = textField('New profile name', '');
    const copy = button('Copy as new profile', { title: 'Save these numbers under the new name' });
    const remove = button('Delete profile', { class: 'danger' });
    show(remove, !p.builtIn);
    const fields = (newName: string) => ({
      name: newName,
      title: newName === p.name ? title.input.value : `copied from ${p.name}`,
      ...numbers.read(),
    });
    const saved = async (name: string, text: string) => {
      this.error.textContent = '';
      this.page.notice(text);
      this.profilesDialog(name);
    };
    copy.addEventListener('click', () =>
      void this.guard(async () => {
        const made = await api.saveProfile(profileRecord(p, fields(name.input.value)));
        await saved(made.name, `Profile ${made.name} saved.`);
      }),
    );
    remove.addEventListener('click', () =>
      void this.guard(async () => {
        await api.deleteProfile(p.name);
        await saved(this.page.settings.profile ?? '', `Profile ${p.name} deleted.`);
      }),
    );
    this.applyButton.disabled = p.builtIn;
    this.applyButton.title = p.builtIn ? 'Built-in profiles cannot be changed' : 'Enter';
    this.apply = async () => {
      const made = await api.saveProfile(profileRecord(p, fields(p.name)));
      await saved(made.name, `Profile ${made.name} saved.`);
    };
    replaceChildren(
      into,
      title.el,
      ...numbers.els,
      note(`Characters counted: ${p.charRule}`),
      h('div', { class: 'folder-row' }, name.el, copy),
      remove,
    );
  }

  // ---- Save -----------------------------------------------------------------------------

  private saveDialog(): void {
    const page = this.page;
    const s = page.settings;
    const folderText = h('strong', { text: s.outputFolder || 'Not selected' });
    const choose = button('Choose output folder…');
    choose.addEventListener('click', () =>
      void this.guard(async () => {
        const picked = await api.pickFolder();
        if (!picked) return;
        const next = { ...page.settings, outputFolder: picked };
        await api.saveSettings(next);
        page.useSettings(next);
        folderText.textContent = picked;
      }),
    );
    const format = selectField('Format', SAVE_FORMATS, saveFormatPreset(s));
    const encoding = selectField('Encoding', SAVE_ENCODINGS, 'automatic');
    const every = checkField('Save every file in the queue', false);
    const formatWarning = warning(saveFormatWarning(format.select.value));
    format.select.addEventListener('change', () => (formatWarning.textContent = saveFormatWarning(format.select.value)));
    replaceChildren(
      this.body,
      h('div', { class: 'folder-row' }, h('p', null, 'Output folder: ', folderText), choose),
      h('div', { class: 'grid2' }, format.el, encoding.el),
      note(`Automatic uses the encoding chosen by Repair, otherwise your preferred encoding (${s.encoding}). Select an encoding here to override it.`),
      every.el,
      s.overwrite
        ? warning('Replace originals enabled. You must confirm a native warning. A backup is created first.')
        : note(`New files use suffix ${s.suffix}. Existing output files get (2), (3), etc.`),
      formatWarning,
    );
    this.apply = async () => {
      if (!page.queue.length) throw new Error('Add subtitle files first');
      const paths = every.input.checked ? page.queue.map((q) => q.path) : [page.selected];
      if (!page.settings.overwrite && !page.settings.outputFolder) throw new Error('Choose an output folder first');
      const op = saveOp(format.select.value);
      await page.startJob(() => api.startBatch(paths, op, true, saveEncoding(encoding.select.value)));
      this.close();
    };
  }

  // ---- Import paths ---------------------------------------------------------------------

  openImport(): void {
    this.importError.textContent = '';
    if (typeof this.importFrame.showModal === 'function') this.importFrame.showModal();
    else this.importFrame.setAttribute('open', '');
    this.importText.focus();
  }

  private async importPaths(): Promise<void> {
    const paths = splitImportPaths(this.importText.value);
    if (!paths.length) {
      this.importError.textContent = 'Error: Enter at least one path';
      return;
    }
    try {
      this.page.clearJobs();
      await api.importPaths(paths);
      this.importFrame.close();
    } catch (err) {
      this.importError.textContent = `Error: ${errorText(err)}`;
    }
  }
}
