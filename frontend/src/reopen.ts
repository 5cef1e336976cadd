// "Reopen with encoding…": a small dialog that lists the code pages the service reads and
// reads the chosen file again in the one picked (service calls CodePages and Reopen).
import { h } from './dom';

export interface CodePage {
  name: string;
  label: string;
}

export class ReopenDialog {
  readonly frame: HTMLDialogElement;
  private readonly select = h('select', { attrs: { 'aria-label': 'Encoding' } });
  private readonly error = h('p', { class: 'dlg-error', attrs: { role: 'alert' } });
  private readonly file = h('p', { class: 'note' });
  private path = '';

  constructor(
    private readonly codePages: () => Promise<CodePage[]>,
    private readonly reopen: (path: string, encoding: string) => Promise<void>,
  ) {
    const cancel = h('button', { type: 'button', text: 'Cancel' });
    const ok = h('button', { type: 'button', class: 'accent', text: 'Reopen' });
    cancel.addEventListener('click', () => this.frame.close());
    ok.addEventListener('click', () => void this.choose());
    this.frame = h(
      'dialog',
      { class: 'modal small reopen', aria: { labelledby: 'reopen-title' } },
      h('div', { class: 'dlg-head' }, h('h2', { class: 'dlg-title', id: 'reopen-title', text: 'Reopen with encoding' })),
      h('div', { class: 'dlg-body' }, this.file, h('label', { class: 'field' }, h('span', { text: 'Encoding' }), this.select)),
      this.error,
      h('div', { class: 'dlg-actions' }, h('span', { class: 'spacer' }), cancel, ok),
    );
    document.body.append(this.frame);
  }

  /** Shows the dialog for a file, with the list of code pages (UTF-8 first). */
  async open(path: string, name: string): Promise<void> {
    this.path = path;
    this.file.textContent = `Read ${name} again from disk in the encoding chosen.`;
    this.error.textContent = '';
    const pages = [{ name: 'UTF-8', label: 'Unicode' }, ...(await this.codePages())];
    this.select.replaceChildren(...pages.map((p) => Object.assign(h('option', { text: `${p.name} (${p.label})` }), { value: p.name })));
    this.frame.showModal();
    this.select.focus();
  }

  private async choose(): Promise<void> {
    try {
      await this.reopen(this.path, this.select.value);
      this.frame.close();
    } catch (e) {
      this.error.textContent = e instanceof Error ? e.message : String(e);
    }
  }
}
