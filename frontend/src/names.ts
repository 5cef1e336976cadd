// Written by lumora-page-names (tools/page_names.cpp) from the service's tables of
// repair switches and text tools; do not edit. After changing a table, run
//   BUILD/src/repair/lumora-page-names > frontend/src/names.ts

/** The automatic-repair switches in the Repair dialog's order, with their initial state. */
export const REPAIR_SWITCHES = [
  { key: "renumber", label: "Renumber SRT entries", on: true },
  { key: "empty", label: "Remove empty entries", on: true },
  { key: "duplicates", label: "Remove exact duplicates", on: true },
  { key: "order", label: "Sort entries by start time", on: true },
  { key: "duration", label: "Fix zero / negative durations (review inferred end times)", on: false },
  { key: "lineEndings", label: "Normalize line endings to CRLF", on: true },
  { key: "spacing", label: "Normalize spacing", on: true },
  { key: "utf8", label: "Convert encoding to UTF-8", on: true },
  { key: "removeBOM", label: "Remove UTF-8 BOM", on: true },
  { key: "tags", label: "Clean unmatched known HTML tag delimiters", on: false },
] as const;

/** The delivery repairs, the Repair dialog's second group; needsProfile: the switch uses
 * the active delivery profile's numbers and is refused without one. */
export const DELIVERY_SWITCHES = [
  { key: "minGap", label: "Leave the minimum gap before the next cue (overlaps too)", on: false, needsProfile: true },
  { key: "chaining", label: "Close short gaps by extending the earlier cue", on: false, needsProfile: true },
  { key: "cueDurations", label: "Extend short or fast cues, shorten long ones", on: false, needsProfile: true },
  { key: "lineBreaks", label: "Re-break long or unbalanced lines, join short two-line cues", on: false, needsProfile: true },
  { key: "hearingImpaired", label: "Remove sound descriptions, speaker labels and music lines", on: false, needsProfile: false },
  { key: "mojibake", label: "Repair UTF-8 text read as Windows-1252", on: false, needsProfile: false },
  { key: "shotChanges", label: "Snap starts and ends to shot changes (the profile's zone)", on: false, needsProfile: true },
  { key: "frames", label: "Align every time to the video's frames", on: false, needsProfile: false },
] as const;

/** The text tools in the Text dialog's order. */
export const TEXT_TOOLS = ["trim", "spaces", "blank", "upper", "lower", "sentence", "quotes", "html", "ass", "join", "wrap"] as const;
