// The Save / Export dialog of the shared frame: where, in which format and encoding, and
// whether every queued file is saved.
import { api } from './api';
import { button, h, replaceChildren } from './dom';
import { checkField, type DialogFrame, note, selectField, warning } from './dialogparts';
import { SAVE_ENCODINGS, SAVE_FORMATS, saveEncoding, saveFormatPreset, saveFormatWarning, saveOp } from './ops';

/** Fills the frame with the Save dialog; Apply starts the save job. */
export function showSave(f: DialogFrame): void {
  const page = f.page;
  const s = page.settings;
  const folderText = h('strong', { text: s.outputFolder || 'Not selected' });
  const choose = button('Choose output folder…');
  choose.addEventListener('click', () =>
    void f.guard(async () => {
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
    f.body,
    h('div', { class: 'folder-row' }, h('p', null, 'Output folder: ', folderText), choose),
    h('div', { class: 'grid2' }, format.el, encoding.el),
    note(`Automatic uses the encoding chosen by Repair, otherwise your preferred encoding (${s.encoding}). Select an encoding here to override it.`),
    every.el,
    s.overwrite
      ? warning('Replace originals enabled. You must confirm a native warning. A backup is created first.')
      : note(`New files use suffix ${s.suffix}. Existing output files get (2), (3), etc.`),
    formatWarning,
  );
  f.apply = async () => {
    if (!page.queue.length) throw new Error('Add subtitle files first');
    const paths = every.input.checked ? page.queue.map((q) => q.path) : [page.selected];
    if (!page.settings.overwrite && !page.settings.outputFolder) throw new Error('Choose an output folder first');
    const op = saveOp(format.select.value);
    await page.startJob(() => api.startBatch(paths, op, true, saveEncoding(encoding.select.value)));
    f.close();
  };
}
