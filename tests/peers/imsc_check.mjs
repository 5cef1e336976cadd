// Reads TTML files with the imsc package (a reader and renderer of IMSC documents) and
// checks that each shows the expected cues: the same text, italic text and region at the
// start, middle and end of every cue, and nothing between cues. Errors the reader reports
// are failures.
//
//   node imsc_check.mjs MANIFEST.json
//
// MANIFEST: [{"file": "x.ttml", "cues": [{"start": ms, "end": ms, "text": "a\nb",
//             "italic": "b", "region": "bottom"}]}]
// Prints one line per failure and exits 1 when there was any.
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";

const require = createRequire(import.meta.url);
// The document model and the intermediate synchronic documents; the HTML renderer needs a
// browser and is not loaded.
const { fromXML } = require("imsc/src/main/js/doc.js");
const { generateISD } = require("imsc/src/main/js/isd.js");

const FONT_STYLE = "http://www.w3.org/ns/ttml#styling fontStyle";
const failures = [];

function handler(file) {
  const fail = (kind) => (msg) => {
    failures.push(`${file}: imsc ${kind}: ${msg}`);
    return false;
  };
  return { info: () => false, warn: () => false, error: fail("error"), fatal: fail("fatal") };
}

// What the document shows at one moment: text (paragraphs on their own lines), the italic
// part, and the regions that hold text.
function shown(isd) {
  const lines = [];
  let italic = "";
  const regions = new Set();
  let line = "";
  const walk = (el, region) => {
    if (el.kind === "br") {
      lines.push(line);
      line = "";
      return;
    }
    if (el.kind === "span" && typeof el.text === "string") {
      line += el.text;
      if (el.styleAttrs && el.styleAttrs[FONT_STYLE] === "italic") italic += el.text;
      if (el.text.trim() !== "") regions.add(region);
    }
    for (const child of el.contents || []) walk(child, region);
    if (el.kind === "p") {
      lines.push(line);
      line = "";
    }
  };
  for (const region of isd.contents || []) walk(region, region.id);
  const text = lines.map((l) => l.replace(/\s+$/, "").replace(/^\s+/, "")).join("\n").replace(/^\n+|\n+$/g, "");
  return { text, italic: italic.replace(/\s+/g, ""), regions: [...regions] };
}

function check(entry) {
  let xml;
  try {
    xml = readFileSync(entry.file, "utf8");
  } catch (e) {
    failures.push(`${entry.file}: cannot read: ${e.message}`);
    return;
  }
  const h = handler(entry.file);
  const doc = fromXML(xml, h);
  if (!doc) {
    failures.push(`${entry.file}: imsc could not read the document`);
    return;
  }
  const at = (ms) => shown(generateISD(doc, ms / 1000, h));
  let previousEnd = 0;
  entry.cues.forEach((cue, i) => {
    const edge = Math.min(2, (cue.end - cue.start) / 4);
    for (const t of [cue.start + edge, (cue.start + cue.end) / 2, cue.end - edge]) {
      const got = at(t);
      const where = `${entry.file}: cue ${i + 1} at ${t} ms`;
      if (got.text !== cue.text) failures.push(`${where}: text ${JSON.stringify(got.text)}, want ${JSON.stringify(cue.text)}`);
      if (cue.italic !== undefined && got.italic !== cue.italic.replace(/\s+/g, "")) {
        failures.push(`${where}: italic ${JSON.stringify(got.italic)}, want ${JSON.stringify(cue.italic)}`);
      }
      if (cue.region !== undefined && (got.regions.length !== 1 || got.regions[0] !== cue.region)) {
        failures.push(`${where}: regions ${JSON.stringify(got.regions)}, want ${cue.region}`);
      }
    }
    if (cue.start - previousEnd > 4) {
      const gap = at((previousEnd + cue.start) / 2);
      if (gap.text !== "") failures.push(`${entry.file}: before cue ${i + 1}: ${JSON.stringify(gap.text)} shown in a gap`);
    }
    previousEnd = cue.end;
  });
  const after = at(previousEnd + 1000);
  if (after.text !== "") failures.push(`${entry.file}: ${JSON.stringify(after.text)} shown after the last cue`);
}

const manifest = JSON.parse(readFileSync(process.argv[2], "utf8"));
for (const entry of manifest) check(entry);
for (const f of failures.slice(0, 50)) console.log(f);
if (failures.length > 50) console.log(`... and ${failures.length - 50} more`);
console.log(`imsc read ${manifest.length} files: ${failures.length} failures`);
process.exit(failures.length ? 1 : 0);
