// What every dialog in the shared modal frame builds on: the frame as a dialog sees it, and
// the small field helpers.
import type { DialogHost, DialogKind } from './dialogs';
import { h } from './dom';

/** The shared modal frame, as the dialog shown in it uses it. */
export interface DialogFrame {
  readonly page: DialogHost;
  readonly frame: HTMLDialogElement;
  readonly body: HTMLElement;
  /** The dialog's error line. */
  readonly error: HTMLElement;
  readonly applyButton: HTMLButtonElement;
  /** What the Apply button does in the dialog shown; each dialog sets its own. */
  apply: () => Promise<void>;
  /** Counts the dialogs shown, so that a late answer knows its own. */
  readonly opened: number;
  /** Runs a dialog action; a failure goes to the error line and the dialog stays open. */
  guard(fn: () => Promise<void>): Promise<void>;
  open(kind: DialogKind): void;
  close(): void;
}

// ---- Field helpers ----------------------------------------------------------------------

export function textField(label: string, value: string) {
  const input = h('input', { type: 'text', attrs: { spellcheck: 'false', dir: 'auto' } });
  input.value = value;
  return { input, el: h('label', { class: 'field' }, h('span', { text: label }), input) };
}

export function numberField(label: string, value: string | number) {
  const input = h('input', { type: 'number', attrs: { step: 'any' } });
  input.value = String(value);
  return { input, el: h('label', { class: 'field' }, h('span', { text: label }), input) };
}

export function selectField(label: string, options: readonly string[], value: string) {
  const select = h('select');
  for (const o of options) {
    const opt = h('option', { text: o });
    opt.value = o;
    select.appendChild(opt);
  }
  select.value = options.includes(value) ? value : options[0]!;
  return { select, el: h('label', { class: 'field' }, h('span', { text: label }), select) };
}

export function checkField(label: string, checked: boolean) {
  const input = h('input', { type: 'checkbox' });
  input.checked = checked;
  return { input, el: h('label', { class: 'checkline' }, input, h('span', { text: label })) };
}

export const note = (text: string, id?: string) => h('p', { class: 'note', text, ...(id ? { attrs: { id } } : {}) });
export const warning = (text: string) => h('p', { class: 'warn-line', text });
