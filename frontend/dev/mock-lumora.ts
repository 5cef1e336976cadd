// A development stand-in for the service: a few in-memory files behind the same
// `window.lumora` bridge the window host injects. Used only by dev/index.html; the
// production build never includes it.
import type { Entry, Issue, LumoraBridge, Operation, Progress, Settings, Summary, View } from '../src/api';
import { DEFAULT_SETTINGS } from '../src/api';

interface MockFile {
  path: string;
  format: string;
  encoding: string;
  target: string;
  entries: Entry[];
  original: number;
  repairs: string[];
  output: string;
  error?: string;
  dirty: boolean;
  undo: Entry[][];
  redo: Entry[][];
  issues: Issue[];
}

const LINES = [
  'Where did you put the keys?',
  "I left them on the table,\nnext to the <i>lamp</i>.",
  'We have to go. Now.',
  'Did you hear that?',
  "It's only the wind.",
  'This line is deliberately much too long to fit the configured limit of characters',
  '',
  '{\\i1}Softly{\\i0}, please.',
];

function makeEntries(n: number, gapEvery = 37): Entry[] {
  const out: Entry[] = [];
  let t = 1200;
  for (let i = 0; i < n; i++) {
    const len = i % gapEvery === 5 ? 400 : 1800 + ((i * 137) % 1900);
    out.push({ index: i + 1, start: t, end: t + len, text: LINES[i % LINES.length]! });
    t += len + (i % gapEvery === 11 ? -300 : 250);
  }
  return out;
}

const settings: Settings = { ...DEFAULT_SETTINGS };
const files = new Map<string, MockFile>();
const order: string[] = [];
const listeners: ((p: unknown) => void)[] = [];
let busy = false;
let cancelled = false;

function scan(f: MockFile): void {
  const issues: Issue[] = [];
  if (f.encoding.startsWith('Windows')) issues.push({ code: 'encoding', entry: 0, message: 'Encoding was assumed to be Windows-1252', severity: 'warning' });
  f.entries.forEach((e, i) => {
    const n = i + 1;
    if (e.end - e.start < 700) issues.push({ code: 'short_duration', entry: n, message: `Duration ${e.end - e.start} ms is below 700 ms`, severity: 'warning' });
    if (!e.text.trim()) issues.push({ code: 'empty', entry: n, message: 'Entry has no text', severity: 'error' });
    for (const line of e.text.split('\n')) {
      if (line.length > settings.maxChars) issues.push({ code: 'long_line', entry: n, message: `Line has ${line.length} characters (limit ${settings.maxChars})`, severity: 'warning' });
    }
    const next = f.entries[i + 1];
    if (next && next.start < e.end) issues.push({ code: 'overlap', entry: n + 1, message: `Starts ${e.end - next.start} ms before entry ${n} ends`, severity: 'warning' });
  });
  f.issues = issues;
}

function addFile(path: string, count: number, encoding = 'UTF-8'): void {
  if (files.has(path)) return;
  const format = path.slice(path.lastIndexOf('.') + 1).toLowerCase();
  const f: MockFile = { path, format, encoding, target: format, entries: makeEntries(count), original: count, repairs: [], output: '', dirty: false, undo: [], redo: [], issues: [] };
  scan(f);
  files.set(path, f);
  order.push(path);
}

const params = new URLSearchParams(location.search);
if (params.has('big')) addFile('/home/you/Videos/archive/marathon.srt', 100_000);
if (!params.has('empty')) {
  addFile('/home/you/Videos/Night Shift/episode01.srt', 401);
  addFile('/home/you/Videos/Night Shift/episode02.ass', 186, 'UTF-16LE');
  addFile('/home/you/Videos/archive/feature-film.vtt', 1240, 'Windows-1252 (assumed)');
}

const copy = (entries: Entry[]) => entries.map((e) => ({ ...e, fields: e.fields ? [...e.fields] : undefined }));
const file = (path: string) => {
  const f = files.get(path);
  if (!f) throw new Error('select a file');
  return f;
};
const emit = (p: Progress) => listeners.forEach((fn) => fn(p));
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const baseName = (p: string) => p.slice(p.lastIndexOf('/') + 1);

function summary(f: MockFile): Summary {
  let first = f.entries.length ? Infinity : 0;
  let last = 0;
  for (const e of f.entries) {
    first = Math.min(first, e.start);
    last = Math.max(last, e.end);
  }
  return {
    path: f.path,
    name: baseName(f.path),
    format: f.format,
    encoding: f.encoding,
    count: f.entries.length,
    first,
    last,
    duration: f.entries.length ? last - first : 0,
    issues: f.issues.length,
    dirty: f.dirty,
    output: f.output,
  };
}

function applyOp(entries: Entry[], op: Operation, f: MockFile): { entries: Entry[]; log: string[] } {
  const out = copy(entries);
  switch (op.kind) {
    case 'offset':
      for (const e of out) {
        e.start += op.offset ?? 0;
        e.end += op.offset ?? 0;
        if (e.start < 0) throw new Error(`entry ${e.index}: offset would make time negative`);
      }
      return { entries: out, log: [`Shifted timing by ${op.offset} ms`] };
    case 'fps': {
      if (!op.from || !op.to) throw new Error('frame rates must be positive');
      const k = op.from / op.to;
      for (const e of out) {
        e.start = Math.round(e.start * k);
        e.end = Math.round(e.end * k);
      }
      return { entries: out, log: [`Converted frame rate ${op.from} → ${op.to}`] };
    }
    case 'replace': {
      if (!op.find) throw new Error('find text is empty');
      for (const e of out) e.text = e.text.split(op.find).join(op.replace ?? '');
      return { entries: out, log: [`Replaced ${JSON.stringify(op.find)}`] };
    }
    case 'text':
      for (const e of out) e.text = op.tool === 'upper' ? e.text.toUpperCase() : op.tool === 'lower' ? e.text.toLowerCase() : e.text.trim();
      return { entries: out, log: [`Text tool ${op.tool}`] };
    case 'repair': {
      const kept = out.filter((e) => !op.repair?.empty || e.text.trim() !== '');
      kept.forEach((e, i) => op.repair?.renumber && (e.index = i + 1));
      return { entries: kept, log: ['Renumbered entries'] };
    }
    case 'convert':
      f.target = op.format ?? f.target;
      return { entries: out, log: [`Converted to ${op.format}`] };
    case 'resync':
      return { entries: out, log: ['Resynchronized'] };
    default:
      throw new Error(`unknown operation kind ${JSON.stringify(op.kind)}`);
  }
}

function change(f: MockFile, entries: Entry[], log: string[]): void {
  f.undo.push(copy(f.entries));
  f.redo = [];
  f.entries = entries;
  f.repairs.push(...log);
  f.dirty = true;
  scan(f);
}

async function runJob(kind: 'import' | 'batch', paths: string[], step: (path: string) => string): Promise<void> {
  busy = true;
  cancelled = false;
  const p: Progress = { kind, current: '', done: 0, total: paths.length, error: '', finished: false, cancelled: false };
  for (const [i, path] of paths.entries()) {
    if (cancelled) {
      p.cancelled = true;
      break;
    }
    await sleep(350);
    p.current = path;
    p.done = i;
    p.error = step(path);
    p.done = i + 1;
    emit({ ...p });
  }
  busy = false;
  emit({ ...p, current: '', error: '', finished: true });
}

// The same report text gets the same stamp, as in the service.
const stamps = new Map<string, number>();
const stampOf = (report: string) => {
  if (!stamps.has(report)) stamps.set(report, stamps.size + 1);
  return stamps.get(report)!;
};

const methods: Record<string, (...args: any[]) => unknown> = {
  AddFiles: () => methods.ImportPaths!(['/home/you/Downloads/trailer.srt']),
  AddFolder: () => methods.ImportPaths!(['/home/you/Downloads/season2/s02e01.srt', '/home/you/Downloads/season2/s02e02.srt']),
  ImportPaths: (paths: string[]) => {
    if (busy) throw new Error('another job is running');
    void runJob('import', paths, (path) => {
      if (path.includes('missing')) return `open ${path}: no such file or directory`;
      addFile(path, 120);
      return '';
    });
  },
  Queue: () => order.map((p) => summary(files.get(p)!)),
  GetFile: (path: string, page: number): View => {
    const f = files.get(path);
    if (!f) throw new Error('file is not in the queue');
    let start = page * 200;
    if (start < 0 || start > f.entries.length) start = 0;
    return {
      doc: { path, format: f.format, encoding: f.encoding, lineEnding: 'CRLF', bom: false, entries: copy(f.entries.slice(start, start + 200)), parseIssues: [] },
      report: { path, issues: f.issues, repairs: [...f.repairs], originalCount: f.original, finalCount: f.entries.length, output: f.output, error: f.error },
      target: f.target,
      canUndo: f.undo.length > 0,
      canRedo: f.redo.length > 0,
      total: f.entries.length,
    };
  },
  GetPage: (path: string, page: number) => {
    const { report, ...rest } = methods.GetFile!(path, page) as View;
    return { ...rest, issues: report.issues.length, stamp: stampOf(JSON.stringify(report)) };
  },
  GetIssues: (path: string, offset: number, limit: number, code: string, severity: string) => {
    const { report } = methods.GetFile!(path, 0) as View;
    const codes: { code: string; count: number }[] = [];
    for (const i of report.issues) {
      const c = codes.find((x) => x.code === i.code);
      if (c) c.count++;
      else codes.push({ code: i.code, count: 1 });
    }
    const match = report.issues.filter((i) => (!code || i.code === code) && (!severity || i.severity === severity));
    return { report: { ...report, issues: match.slice(offset, offset + limit) }, matching: match.length, codes, stamp: stampOf(JSON.stringify(report)) };
  },
  EntryAt: (path: string, ms: number) => {
    const f = file(path);
    const at = f.entries.findIndex((e) => e.start <= ms && ms < e.end);
    if (at >= 0) return at + 1;
    const next = f.entries.findIndex((e) => e.start > ms);
    return next >= 0 ? next + 1 : f.entries.length;
  },
  Remove: (path: string) => {
    if (busy) throw new Error('wait for current job');
    file(path);
    files.delete(path);
    order.splice(order.indexOf(path), 1);
    return true;
  },
  Reload: (path: string) => {
    if (busy) throw new Error('wait for current job');
    const f = file(path);
    f.dirty = false;
    f.undo = [];
    f.redo = [];
    return true;
  },
  Reopen: (path: string) => {
    if (busy) throw new Error('wait for current job');
    file(path).dirty = false;
    return true;
  },
  CodePages: () => [
    { name: 'Windows-1252', label: 'Western European' },
    { name: 'Windows-1250', label: 'Central European' },
    { name: 'Windows-1251', label: 'Cyrillic' },
  ],
  PendingEdits: () => undefined,
  Scan: () => {
    if (busy) throw new Error('wait for current job');
    files.forEach(scan);
  },
  Cancel: () => {
    cancelled = true;
  },
  Preview: (path: string, op: Operation) => {
    const f = file(path);
    const target = f.target;
    const { entries } = applyOp(f.entries, op, f);
    f.target = target;
    const changed: Entry[] = [];
    entries.forEach((e, i) => {
      const b = f.entries[i];
      if (!b || b.text !== e.text || b.start !== e.start || b.end !== e.end || b.index !== e.index) changed.push(e);
    });
    const matches = op.kind === 'replace' ? f.entries.reduce((n, e) => n + e.text.split(op.find ?? '').length - 1, 0) : 0;
    const warnings = op.kind === 'convert' && op.format !== f.format && (op.format === 'ass' || op.format === 'ssa') ? ['ASS/SSA times have centisecond precision; milliseconds are rounded down.'] : [];
    return { changed: changed.length + Math.max(0, f.entries.length - entries.length), matches, examples: changed.slice(0, 8), warnings };
  },
  Apply: (path: string, op: Operation) => {
    if (busy) throw new Error('wait for current job');
    const f = file(path);
    const { entries, log } = applyOp(f.entries, op, f);
    change(f, entries, log);
  },
  History: (path: string, redo: boolean) => {
    if (busy) throw new Error('wait for current job');
    const f = file(path);
    const from = redo ? f.redo : f.undo;
    const to = redo ? f.undo : f.redo;
    const snap = from.pop();
    if (!snap) throw new Error('no history available');
    to.push(f.entries);
    f.entries = snap;
    f.dirty = true;
    scan(f);
  },
  EditPage: (path: string, page: number, entries: Entry[]) => {
    if (busy) throw new Error('wait for current job');
    const f = file(path);
    const start = page * 200;
    if (start < 0 || start > f.entries.length) throw new Error('invalid page');
    const next = [...f.entries.slice(0, start), ...copy(entries), ...f.entries.slice(start + 200)];
    next.forEach((e, i) => (e.index = i + 1));
    change(f, next, ['Manual entry edit']);
  },
  EditCues: (doc: { entries: Entry[] }, positions: number[], action: string) => {
    const entries = copy(doc.entries);
    if (action === 'merge') {
      if (positions.length < 2) throw new Error('select at least two adjacent entries to merge');
      const [a, ...rest] = positions;
      const first = entries[a!]!;
      const last = entries[rest[rest.length - 1]!]!;
      first.end = last.end;
      first.text = positions.map((p) => entries[p]!.text).join('\n');
      return entries.filter((_, i) => !rest.includes(i));
    }
    if (positions.length !== 1) throw new Error('select one entry to split');
    const e = entries[positions[0]!]!;
    const mid = Math.round((e.start + e.end) / 2);
    const lines = e.text.split('\n');
    const second = { ...e, start: mid, text: lines.slice(1).join('\n') || e.text };
    e.end = mid;
    e.text = lines[0]!;
    entries.splice(positions[0]! + 1, 0, second);
    return entries;
  },
  StartBatch: (paths: string[], op: Operation, save: boolean, encoding: string) => {
    if (settings.overwrite && save && !window.confirm('Replace original subtitle files?')) throw new Error('replacement cancelled');
    if (busy) throw new Error('another job is running');
    void runJob('batch', paths, (path) => {
      const f = files.get(path);
      if (!f) return 'File no longer queued';
      if (path.endsWith('.vtt') && save) {
        f.error = 'encoding: rune not supported by encoding.';
        return f.error;
      }
      if (op.kind) {
        const { entries, log } = applyOp(f.entries, op, f);
        change(f, entries, log);
      }
      if (save) {
        const dot = path.lastIndexOf('.');
        f.output = `${settings.outputFolder || path.slice(0, path.lastIndexOf('/'))}/${baseName(path.slice(0, dot))}${settings.suffix}.${f.target}${encoding ? '' : ''}`;
        f.dirty = false;
        f.error = undefined;
      }
      return '';
    });
  },
  ExportReport: (format: string) => `/home/you/Documents/subtitle-report.${format}`,
  GetSettings: () => ({ ...settings }),
  SaveSettings: (s: Settings) => {
    if (busy) throw new Error('wait for the current job');
    if (s.maxChars < 10 || s.maxChars > 500 || s.maxLines < 1 || s.maxLines > 20 || s.cps < 1 || s.cps > 1000) throw new Error('invalid line or reading-speed limits');
    Object.assign(settings, s);
  },
  PickFolder: () => '/home/you/Videos/fixed',
  // The stand-in has no media: no file is paired, and pairing one says so.
  GetPairing: () => null,
  PickMedia: () => '',
  SetPairing: (_path: string, media: string) => {
    if (media) throw new Error('the development page has no media to pair');
    return null;
  },
};

const bridge: LumoraBridge = {
  async call(method, ...args) {
    await sleep(15);
    const fn = methods[method];
    if (!fn) throw new Error(`unknown method ${method}`);
    return structuredClone(fn(...args) ?? null);
  },
  on(event, handler) {
    if (event === 'progress') listeners.push(handler);
  },
  onFileDrop() {},
};

window.lumora = bridge;
