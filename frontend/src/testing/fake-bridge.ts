// A scripted `window.lumora` for page tests: answers from handlers, records every call,
// and lets a test send progress events and drops.
import type { Entry, IssueRun, LumoraBridge, Operation, PageView, Progress, Summary, View } from '../api';
import { finderOf } from '../find';

export type Handler = (...args: any[]) => unknown;

export interface Fake {
  calls: { method: string; args: unknown[] }[];
  handlers: Record<string, Handler>;
  /** Arguments of every call of one method. */
  argsOf(method: string): unknown[][];
  progress(p: Partial<Progress>): void;
  drop(paths: string[]): void;
}

export function entries(n: number, from = 0): Entry[] {
  return Array.from({ length: n }, (_, i) => ({
    index: from + i + 1,
    start: (from + i) * 3000,
    end: (from + i) * 3000 + 2000,
    text: `line ${from + i + 1}`,
  }));
}

/** A queue of one SRT file of `count` entries with the given issues, paged like the service. */
export function oneFile(count: number, issues: View['report']['issues'] = []): Record<string, Handler> {
  const path = '/home/you/Videos/episode01.srt';
  const summary: Summary = {
    path,
    name: 'episode01.srt',
    format: 'srt',
    encoding: 'UTF-8',
    count,
    first: 0,
    last: count ? (count - 1) * 3000 + 2000 : 0,
    duration: count ? (count - 1) * 3000 + 2000 : 0,
    issues: issues.length,
    dirty: false,
    output: '',
  };
  return {
    Queue: () => [summary],
    GetFile: (p: string, page: number): View => {
      let start = page * 200;
      if (start < 0 || start > count) start = 0;
      return {
        doc: { path: p, format: 'srt', encoding: 'UTF-8', lineEnding: 'LF', bom: false, entries: entries(Math.min(200, count - start), start), parseIssues: [] },
        report: { path: p, issues, repairs: [], originalCount: count, finalCount: count, output: '' },
        target: 'srt',
        canUndo: false,
        canRedo: false,
        total: count,
      };
    },
  };
}

// The page reads a file a piece at a time (GetPage, GetIssues); a test scripts GetFile, the
// whole view, and these two answer from it as the service does.
const stamps = new Map<string, number>();
function stampOf(report: View['report']): number {
  const key = JSON.stringify(report);
  if (!stamps.has(key)) stamps.set(key, stamps.size + 1);
  return stamps.get(key)!;
}

function pieces(handlers: Record<string, Handler>): Record<string, Handler> {
  const whole = async (path: string, page: number) => (await handlers.GetFile!(path, page)) as View;
  return {
    GetPage: async (path: string, page: number): Promise<PageView> => {
      const v = await whole(path, page);
      const { report, ...rest } = v;
      return { ...rest, issues: report.issues.length, stamp: stampOf(report) };
    },
    GetIssues: async (path: string, offset: number, limit: number, code: string, severity: string): Promise<IssueRun> => {
      const { report } = await whole(path, 0);
      const codes: IssueRun['codes'] = [];
      for (const i of report.issues) {
        const c = codes.find((x) => x.code === i.code);
        if (c) c.count++;
        else codes.push({ code: i.code, count: 1 });
      }
      // "!CODE" takes every code but CODE, as the service reads it.
      const wants = (c: string) => !code || (code.startsWith('!') ? c !== code.slice(1) : c === code);
      const match = report.issues.filter((i) => wants(i.code) && (!severity || i.severity === severity));
      return { report: { ...report, issues: match.slice(offset, offset + limit) }, matching: match.length, codes, stamp: stampOf(report) };
    },
    // The next entry after `from` (or before it) whose text matches, read page by page.
    FindEntry: async (path: string, op: Operation, from: number, backward: boolean): Promise<number> => {
      const f = finderOf(op);
      const { total } = await whole(path, 0);
      const step = backward ? -1 : 1;
      for (let n = Math.min(Math.max(from, 0), total + 1) + step; n >= 1 && n <= total; n += step) {
        const { doc } = await whole(path, Math.floor((n - 1) / 200));
        if (f?.first(doc.entries[(n - 1) % 200]!.text)) return n;
      }
      return 0;
    },
  };
}

export function installFake(handlers: Record<string, Handler> = {}): Fake {
  const progressHandlers: ((p: unknown) => void)[] = [];
  const dropHandlers: ((paths: string[]) => void)[] = [];
  const fake: Fake = {
    calls: [],
    handlers: {
      GetSettings: () => ({ outputFolder: '', suffix: '_fixed', encoding: 'UTF-8', format: 'source', maxChars: 42, maxLines: 2, cps: 20, backup: true, overwrite: false }),
      Queue: () => [],
      ...(handlers.GetFile ? pieces(handlers) : {}),
      ...handlers,
    },
    argsOf: (method) => fake.calls.filter((c) => c.method === method).map((c) => c.args),
    progress: (p) =>
      progressHandlers.forEach((fn) =>
        fn({ kind: 'batch', current: '', done: 0, total: 0, error: '', finished: false, cancelled: false, ...p }),
      ),
    drop: (paths) => dropHandlers.forEach((fn) => fn(paths)),
  };
  const bridge: LumoraBridge = {
    async call(method, ...args) {
      fake.calls.push({ method, args: structuredClone(args) });
      const fn = fake.handlers[method];
      return fn ? structuredClone(await fn(...args)) ?? null : null;
    },
    on: (event, fn) => event === 'progress' && void progressHandlers.push(fn),
    onFileDrop: (fn) => void dropHandlers.push(fn),
  };
  window.lumora = bridge;
  return fake;
}

/** Lets every pending promise and timer callback run. */
export const settle = () => new Promise((r) => setTimeout(r, 0));
