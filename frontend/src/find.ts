// Matching cue text the way Find / Replace describes it, for showing its matches in the
// table. Regular expressions are read by the browser's engine, which agrees with RE2 on the
// common syntax; a pattern it cannot read finds nothing here (the service still previews it).
import type { Operation } from './api';

export interface Finder {
  /** The first match in a text as [start, end) UTF-16 offsets, or null. */
  first(text: string): [number, number] | null;
  /** What is searched for, as the find bar shows it. */
  label: string;
}

const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** A finder for a replace operation's search, or null when there is nothing to find. */
export function finderOf(op: Operation): Finder | null {
  const find = op.find ?? '';
  if (!find) return null;
  let source = op.regex ? find : escape(find);
  if (op.wholeWord) source = `\\b(?:${source})\\b`;
  let re: RegExp;
  try {
    re = new RegExp(source, op.caseSensitive ? 'u' : 'iu');
  } catch {
    return null;
  }
  return {
    label: find,
    first(text) {
      re.lastIndex = 0;
      const m = re.exec(text);
      return m && m[0].length > 0 ? [m.index, m.index + m[0].length] : null;
    },
  };
}
