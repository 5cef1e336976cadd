// Work done ahead of need while the page is idle, a slice at a time, so that it never holds
// up a frame or a click.

/** What a slice is told about the time it may still use, in ms. */
export interface Deadline {
  timeRemaining(): number;
}

/** Runs a slice once the page is idle. */
export type IdleScheduler = (slice: (deadline: Deadline) => void) => void;

/** The time a slice may take where the browser has no idle callback. */
const FALLBACK_SLICE_MS = 4;

/**
 * The browser's idle callback; where there is none (WebKitGTK has none), a timer task
 * that may run for a few ms.
 */
export const browserIdle: IdleScheduler = (slice) => {
  if (typeof requestIdleCallback === 'function') {
    requestIdleCallback(slice);
    return;
  }
  setTimeout(() => {
    const end = performance.now() + FALLBACK_SLICE_MS;
    slice({ timeRemaining: () => Math.max(0, end - performance.now()) });
  }, 0);
};

/**
 * Calls `step` in idle slices until it returns false or `signal` is aborted. Each slice makes
 * at least one step, then more while its deadline leaves time.
 */
export function whileIdle(step: () => boolean, signal?: AbortSignal, idle: IdleScheduler = browserIdle): void {
  const slice = (deadline: Deadline) => {
    if (signal?.aborted) return;
    do {
      if (!step()) return;
    } while (deadline.timeRemaining() > 0);
    idle(slice);
  };
  idle(slice);
}
