// Follows a fast stream of values (a job's progress events, thousands a second) on screen at
// most once a frame: a value after a quiet frame is written at once, the values that follow
// within the frame are kept and only the latest is written when the frame comes.

/** Runs run before the next frame is drawn. */
export type FrameScheduler = (run: () => void) => void;

export const browserFrame: FrameScheduler = (run) => {
  requestAnimationFrame(() => run());
};

export class FramedWriter<T> {
  private waiting: { value: T } | null = null;
  private framed = false;

  constructor(
    private readonly write: (value: T) => void,
    private readonly frame: FrameScheduler = browserFrame,
  ) {}

  /** Writes value now, or at the coming frame when one was written in this frame already. */
  push(value: T): void {
    if (this.framed) {
      this.waiting = { value };
      return;
    }
    this.write(value);
    this.awaitFrame();
  }

  /** Writes value now; a value still waiting for the frame is dropped, as it is older. */
  now(value: T): void {
    this.waiting = null;
    this.write(value);
  }

  private awaitFrame(): void {
    this.framed = true;
    this.frame(() => {
      const waiting = this.waiting;
      this.waiting = null;
      if (!waiting) {
        this.framed = false;
        return;
      }
      this.write(waiting.value);
      this.awaitFrame();
    });
  }
}
