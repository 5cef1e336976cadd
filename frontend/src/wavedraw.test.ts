import { describe, expect, it } from 'vitest';
import { columnsOf, drawPeaks, levelOf } from './wavedraw';

const level = levelOf({ bucketMs: 10, max: [0.1, 0.5, 0.2, 0.9, 0.3, 0.05], min: [-0.1, -0.2, -0.7, -0.1, -0.3, 0] });

describe('drawing a canvas from a level of peaks', () => {
  it('takes the highest maximum and lowest minimum of the buckets under each column', () => {
    const two = columnsOf(level, 0, 40, 2); // 20 ms a column: buckets 0-1, 2-3
    expect([...two.hi].map((v) => +v.toFixed(2))).toEqual([0.5, 0.9]);
    expect([...two.lo].map((v) => +v.toFixed(2))).toEqual([-0.2, -0.7]);
    // Narrower than a bucket: each column reads the bucket it lies in.
    const fine = columnsOf(level, 30, 40, 4);
    expect([...fine.hi].map((v) => +v.toFixed(2))).toEqual([0.9, 0.9, 0.9, 0.9]);
    // Beyond the media: nothing.
    expect([...columnsOf(level, 60, 100, 2).hi]).toEqual([0, 0]);
    expect([...columnsOf(level, -20, 0, 1).hi]).toEqual([0.1].map((v) => Math.fround(v)));
  });

  it('fills maxima up and minima down from the middle, at least a pixel each way', () => {
    const points: [number, number][] = [];
    const ctx = {
      canvas: { width: 2, height: 20 },
      beginPath() {},
      moveTo() {},
      lineTo: (x: number, y: number) => points.push([x, y]),
      closePath() {},
      fill() {},
    } as unknown as CanvasRenderingContext2D;
    drawPeaks(ctx, levelOf({ bucketMs: 10, max: [0.5, 0], min: [-1, 0] }), 0, 20);
    expect(points).toEqual([[0, 5], [1, 5], [1, 9], [2, 9], [2, 11], [1, 11], [1, 20], [0, 20]]);
  });

  it('makes each level once', () => {
    const p = { bucketMs: 100, max: [1], min: [-1] };
    expect(levelOf(p)).toBe(levelOf(p));
  });
});
