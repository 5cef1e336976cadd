import { describe, expect, it } from 'vitest';
import { FramedWriter } from './framed';

// A writer whose frames come only when the test says so; `f` in a script is a frame drawn,
// `n:X` a value written now, any other item a value pushed.
function play(script: string[]): { written: string[]; pendingFrames: number } {
  const frames: Array<() => void> = [];
  const written: string[] = [];
  const writer = new FramedWriter<string>((v) => written.push(v), (run) => frames.push(run));
  for (const step of script) {
    if (step === 'f') frames.shift()?.();
    else if (step.startsWith('n:')) writer.now(step.slice(2));
    else writer.push(step);
  }
  return { written, pendingFrames: frames.length };
}

describe('FramedWriter', () => {
  it.each([
    { name: 'a lone value is written at once', script: ['a'], written: ['a'] },
    { name: 'values within a frame: the first at once, the latest at the frame', script: ['a', 'b', 'c', 'f'], written: ['a', 'c'] },
    { name: 'a frame with nothing new writes nothing', script: ['a', 'f'], written: ['a'] },
    { name: 'after a quiet frame the next value is written at once', script: ['a', 'f', 'b'], written: ['a', 'b'] },
    { name: 'a busy stream writes once a frame', script: ['a', 'b', 'f', 'c', 'd', 'f', 'e', 'f'], written: ['a', 'b', 'd', 'e'] },
    { name: 'now drops the older value waiting', script: ['a', 'b', 'n:end', 'f'], written: ['a', 'end'] },
    { name: 'a push after now is still shown', script: ['a', 'n:end', 'b', 'f'], written: ['a', 'end', 'b'] },
  ])('$name', ({ script, written }) => {
    expect(play(script).written).toEqual(written);
  });

  it('asks for no frame once the stream is quiet', () => {
    expect(play(['a', 'b', 'f', 'f']).pendingFrames).toBe(0);
  });
});
