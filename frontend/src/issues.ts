// How issues and job results read on the page.
import type { Issue, IssueRun, Progress } from './api';
import { groupThousands } from './time';
import { baseName } from './paths';

/** At most this many issues are listed; the export holds them all. */
export const ISSUE_LIMIT = 600;

/** "SHORT DURATION · #12"; the entry part is left out for file-level issues. */
export function issueTitle(issue: Issue): string {
  const code = issue.code.replaceAll('_', ' ').toUpperCase();
  return issue.entry !== 0 ? `${code} · #${issue.entry}` : code;
}

/**
 * Whether two issue lists show the same on the page: as many issues, and the same listed
 * ones (the first ISSUE_LIMIT) in the same order. Paging through a file returns its report
 * every time; an unchanged list is then left as it is instead of being built again.
 */
export function sameListing(a: readonly Issue[], b: readonly Issue[]): boolean {
  if (a.length !== b.length) return false;
  const n = Math.min(a.length, ISSUE_LIMIT);
  for (let i = 0; i < n; i++) {
    const x = a[i]!;
    const y = b[i]!;
    if (x.code !== y.code || x.entry !== y.entry || x.message !== y.message || x.severity !== y.severity) return false;
  }
  return true;
}

/** The issue code whose findings can bury the rest; the filter can leave them out. */
export const SPELLING_CODE = 'spelling';

/**
 * The code filter's choices as [value, label]: every code, then (when spelling findings
 * stand among others) every code but spelling ("!spelling" to the service), then each code.
 */
export function codeChoices(total: number, codes: IssueRun['codes']): [string, string][] {
  const out: [string, string][] = [['', `All codes (${groupThousands(total)})`]];
  const spelling = codes.find((c) => c.code === SPELLING_CODE);
  if (spelling && spelling.count < total) out.push([`!${SPELLING_CODE}`, `All but spelling (${groupThousands(total - spelling.count)})`]);
  for (const c of codes) out.push([c.code, `${issueTitle({ code: c.code, entry: 0, message: '', severity: '' })} (${groupThousands(c.count)})`]);
  return out;
}

/** The error and success lines collected from one job's progress events. */
export class JobLog {
  errors: string[] = [];
  successes: string[] = [];

  clear(): void {
    this.errors = [];
    this.successes = [];
  }

  record(p: Progress): void {
    // An event without a file (a path that could not be examined) names it in its error.
    if (p.error) this.errors.push(p.current ? `${p.current}: ${p.error}` : p.error);
    else if (p.current) this.successes.push(`${baseName(p.current)}: success`);
  }

  /** The notice shown when a job ends. */
  finishNotice(p: Progress): { text: string; error: boolean } {
    const head = p.cancelled ? 'Job cancelled' : 'Job finished';
    let text = `${head} · ${p.done}/${p.total} · ${this.errors.length} errors`;
    if (this.errors.length) text += `: ${this.errors.join(' | ')}`;
    return { text, error: this.errors.length > 0 };
  }
}

/** Title of the collapsible results block. */
export function resultsTitle(p: Progress): string {
  return `Job results (${p.done}/${p.total})`;
}
