import { describe, expect, it } from 'vitest';
import { type Deadline, type IdleScheduler, whileIdle } from './idle';

/** An idle scheduler run by hand; every step of work takes 1 ms on its clock. */
function manualIdle(sliceMs: number) {
  let clock = 0;
  const waiting: ((deadline: Deadline) => void)[] = [];
  const idle: IdleScheduler = (slice) => waiting.push(slice);
  return {
    idle,
    waiting,
    tick: () => clock++,
    /** Runs the waiting slices one after another; returns the steps each one made. */
    runAll(steps: () => number): number[] {
      const made: number[] = [];
      while (waiting.length) {
        const before = steps();
        const end = clock + sliceMs;
        waiting.shift()!({ timeRemaining: () => end - clock });
        made.push(steps() - before);
      }
      return made;
    },
  };
}

describe('whileIdle', () => {
  it.each([
    ['all work fits in one slice', 5, 10, [5]],
    ['work split over slices of 3 ms', 10, 3, [3, 3, 3, 1]],
    ['a slice without time left still makes one step', 3, 0, [1, 1, 1]],
    ['nothing to do after the first step', 1, 10, [1]],
  ])('%s', (_, work, sliceMs, want) => {
    const idle = manualIdle(sliceMs);
    let done = 0;
    whileIdle(
      () => {
        idle.tick();
        return ++done < work;
      },
      undefined,
      idle.idle,
    );
    expect(done).toBe(0); // nothing runs before the page is idle
    expect(idle.runAll(() => done)).toEqual(want);
    expect(done).toBe(work);
  });

  it('stops once its signal is aborted', () => {
    const idle = manualIdle(2);
    const stop = new AbortController();
    let done = 0;
    whileIdle(
      () => {
        idle.tick();
        return ++done < 10;
      },
      stop.signal,
      idle.idle,
    );
    idle.waiting.shift()!({ timeRemaining: () => 0 });
    stop.abort();
    expect(idle.runAll(() => done)).toEqual([0]);
    expect(done).toBe(1);
  });
});
