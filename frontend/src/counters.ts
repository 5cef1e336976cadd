// Live counters of one cue as it is typed: characters of its longest line and its reading
// speed, judged against the limits in the settings. They follow the scanner's rules (tags
// and ASS override blocks do not count; line breaks do not count towards the speed), so a
// counter turns red exactly when a scan would report the cue.

export interface Counts {
  /** Characters (code points) of the longest line. */
  longest: number;
  /** Characters per second over the cue's duration; 0 when it has none. */
  cps: number;
  overLength: boolean;
  tooFast: boolean;
}

const TAGS = /<[^<>\n]*>|\{\\[^{}\n]*\}/g;

/** The counts of a cue's text over its duration against maxChars and the CPS threshold. */
export function countCue(text: string, durationMs: number, maxChars: number, cpsLimit: number): Counts {
  const plain = text.replace(TAGS, '');
  let longest = 0;
  let total = 0;
  for (const line of plain.split('\n')) {
    const n = [...line].length;
    longest = Math.max(longest, n);
    total += n;
  }
  const cps = durationMs > 0 ? (total * 1000) / durationMs : 0;
  return { longest, cps, overLength: longest > maxChars, tooFast: durationMs > 0 && cps > cpsLimit };
}

/** "42 ch · 17.5 cps": the cell text of the counters. */
export function countsLabel(c: Counts): [string, string] {
  return [`${c.longest} ch`, `${c.cps.toFixed(1)} cps`];
}
