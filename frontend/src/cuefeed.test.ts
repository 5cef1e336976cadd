import { describe, expect, it } from 'vitest';
import type { CueRange, RangeCue } from './api';
import { CueFeed } from './cuefeed';

const cue = (number: number, start: number, end: number): RangeCue => ({ number, start, end, text: `#${number}`, hasIssues: false });

/** A feed over a fake service that answers when told, recording what it was asked. */
function feed(answer: (start: number, end: number) => CueRange) {
  const asked: [number, number][] = [];
  const waiting: (() => void)[] = [];
  let changes = 0;
  const f = new CueFeed(
    (start, end) => {
      asked.push([start, end]);
      return new Promise((resolve, reject) =>
        waiting.push(() => {
          try {
            resolve(answer(start, end));
          } catch (err) {
            reject(err);
          }
        }),
      );
    },
    () => changes++,
  );
  const answerAll = async () => {
    while (waiting.length) {
      waiting.shift()!();
      for (let i = 0; i < 3; i++) await Promise.resolve();
    }
  };
  return { f, asked, answerAll, changes: () => changes };
}

describe('the cues of other pages, asked for as the view moves', () => {
  it('asks once for the need and its padding, then not while the need stays inside', async () => {
    const { f, asked, answerAll, changes } = feed(() => ({ cues: [cue(201, 8000, 9000)], more: false }));
    f.want(10_000.4, 20_000.6, 10_000);
    await answerAll();
    expect(asked).toEqual([[0, 30_001]]); // whole milliseconds, outward
    expect(f.window).toMatchObject({ start: 0, end: 30_001, complete: true });
    expect(f.window!.cues.map((c) => [c.row, c.index])).toEqual([[-1, 201]]);
    expect(changes()).toBe(1);
    f.want(15_000, 25_000, 10_000); // scrolled by half: still inside
    f.want(12_000, 14_000, 2000); // zoomed in
    expect(asked).toHaveLength(1);
    f.want(25_000, 35_000, 10_000); // scrolled out of it
    await answerAll();
    expect(asked.at(-1)).toEqual([15_000, 45_000]);
  });

  it('asks one question at a time, the last need once the answer is in', async () => {
    const { f, asked, answerAll } = feed(() => ({ cues: [], more: false }));
    f.want(0, 10, 0);
    f.want(100, 110, 0);
    f.want(200, 210, 0);
    expect(asked).toEqual([[0, 10]]);
    await answerAll();
    expect(asked).toEqual([[0, 10], [200, 210]]);
  });

  it('asks for the need alone when its padding holds more cues than the bound; a window still short of cues serves only that need', async () => {
    const { f, asked, answerAll } = feed((start) => ({ cues: [cue(1, 100, 200)], more: start < 0 || start === 1000 }));
    f.want(0, 1000, 500);
    await answerAll();
    expect(asked).toEqual([[-500, 1500], [0, 1000]]);
    expect(f.window).toMatchObject({ start: 0, end: 1000, complete: true });
    f.want(1000, 2000, 0);
    await answerAll();
    expect(f.window).toMatchObject({ start: 1000, end: 2000, complete: false });
    expect(f.covers(1000, 2000)).toBe(true);
    expect(f.covers(1200, 1800)).toBe(false); // narrower: may get them all
  });

  it('drops an answer asked for before it was cleared, and takes a failure for no cues', async () => {
    let fail = false;
    const { f, asked, answerAll, changes } = feed(() => {
      if (fail) throw new Error('file is not in the queue');
      return { cues: [cue(1, 0, 10)], more: false };
    });
    f.want(0, 100, 0);
    f.clear();
    await answerAll();
    expect(f.window).toBeNull();
    expect(changes()).toBe(0);
    fail = true;
    f.want(0, 100, 0);
    await answerAll();
    expect(f.window).toMatchObject({ cues: [], complete: true });
    f.want(10, 90, 0);
    expect(asked).toHaveLength(2); // not asked again for every frame
  });
});
