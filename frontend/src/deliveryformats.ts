// The Settings dialog's options of the delivery formats (TTML, SCC, EBU-STL): the frame rate
// of frame-based times, SCC's non-drop time codes and EBU-STL's GSI fields. Each settings key
// is left out until it is set, as the service writes them.
import type { Settings } from './api';
import { h } from './dom';

/** The settings with the delivery formats' options. */
export type DeliverySettings = Settings & { frameRate?: string; nonDropFrame?: boolean; stlFields?: string };

/** The frame rates TTML counts frames at ("" for milliseconds); EBU-STL takes 25 and 30. */
export const FRAME_RATES = ['', '23.976', '24', '25', '29.97', '30', '50', '59.94', '60'] as const;

export interface DeliveryOptions {
  frameRate: string;
  nonDropFrame: boolean;
  stlFields: string;
}

export function deliveryOptionsOf(s: Readonly<Settings>): DeliveryOptions {
  const d = s as DeliverySettings;
  return { frameRate: d.frameRate ?? '', nonDropFrame: d.nonDropFrame ?? false, stlFields: d.stlFields ?? '' };
}

/** s with the options: an empty or false one is left out. GSI lines are trimmed, blank ones dropped. */
export function withDeliveryOptions(s: Settings, o: DeliveryOptions): Settings {
  const out: DeliverySettings = { ...s };
  const fields = o.stlFields.split('\n').map((l) => l.trim()).filter((l) => l !== '').join('\n');
  if (o.frameRate) out.frameRate = o.frameRate;
  else delete out.frameRate;
  if (o.nonDropFrame) out.nonDropFrame = true;
  else delete out.nonDropFrame;
  if (fields) out.stlFields = fields;
  else delete out.stlFields;
  return out;
}

/** The dialog's fields for the options and a reading of them. */
export function deliveryFields(current: DeliveryOptions): { el: HTMLElement; value(): DeliveryOptions } {
  const rate = h('select');
  for (const r of FRAME_RATES) {
    const opt = h('option', { text: r === '' ? 'Milliseconds' : `${r} fps` });
    opt.value = r;
    rate.appendChild(opt);
  }
  rate.value = (FRAME_RATES as readonly string[]).includes(current.frameRate) ? current.frameRate : '';
  const nonDrop = h('input', { type: 'checkbox' });
  nonDrop.checked = current.nonDropFrame;
  const gsi = h('textarea', { attrs: { rows: '3', spellcheck: 'false', placeholder: 'opt=Programme title\nlc=09' } });
  gsi.value = current.stlFields;
  const el = h(
    'fieldset',
    { class: 'delivery-formats' },
    h('legend', { text: 'TTML, SCC and EBU-STL' }),
    h('label', { class: 'field', title: 'TTML times in frames at this rate; EBU-STL at 25 or 30' }, h('span', { text: 'Frame rate' }), rate),
    h('label', { class: 'checkline' }, nonDrop, h('span', { text: 'SCC non-drop-frame time codes' })),
    h('label', { class: 'field', title: 'One KEY=VALUE a line: opt, oet, tpt, tet, tn, tcd, slr, lc, cd, co, pub, en, ecd' }, h('span', { text: 'EBU-STL GSI fields' }), gsi),
  );
  return { el, value: () => ({ frameRate: rate.value, nonDropFrame: nonDrop.checked, stlFields: gsi.value }) };
}
