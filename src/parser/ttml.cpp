// The TTML reader: libxml2 builds the tree, then the head's styles and regions are indexed
// and the body is walked with each element's time interval and computed style.
#include "parser/ttml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "parser/issues.h"
#include "parser/styled.h"
#include "parser/ttml_props.h"
#include "parser/ttml_time.h"
#include "parser/xml_library.h"
#include "text/format.h"

namespace lumora::parser {
namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

using XmlDoc = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;

struct Interval {
  double begin = 0;
  double end = kForever;
};

// One piece of a p's content: text (or a line break) with its style and interval.
struct Run {
  std::string text;
  RunStyle style;
  Interval when;
  bool lineBreak = false;
  bool preserve = false;  // xml:space="preserve": white space kept, line feeds break lines
};

struct Reader {
  model::Document& doc;
  TimeParams params;
  Geometry geometry;
  std::unordered_map<std::string, xmlNode*> styles;
  std::unordered_map<std::string, Region> regions;
  std::vector<Run> runs;  // of the p being read, reused
};

std::string lineOf(const xmlNode* n) { return "line " + text::Itoa(xmlLine(n)); }

// Reads a time attribute; a bad expression is an issue and counts as absent.
std::optional<double> timeAttr(Reader& r, xmlNode* el, const char* name, bool& bad) {
  auto value = attr(el, name);
  if (!value) return std::nullopt;
  std::optional<double> ms = ttmlTime(*value, r.params);
  if (!ms) {
    addIssue(r.doc, Problem::InvalidTimeExpression, text::Quote(*value) + " at " + lineOf(el));
    bad = true;
  }
  return ms;
}

// The interval of el inside its parent's: begin relative to the parent's begin (or, in a
// seq container, to the previous sibling's end), end and dur, clipped to the parent.
Interval timing(Reader& r, xmlNode* el, Interval parent, double origin, bool& bad) {
  auto begin = timeAttr(r, el, "begin", bad);
  auto end = timeAttr(r, el, "end", bad);
  auto dur = timeAttr(r, el, "dur", bad);
  Interval out;
  out.begin = origin + begin.value_or(0);
  out.end = parent.end;
  if (end) out.end = std::min(out.end, origin + *end);
  if (dur) out.end = std::min(out.end, out.begin + *dur);
  return out;
}

bool isSeq(xmlNode* el) {
  auto c = attr(el, "timeContainer");
  return c && *c == "seq";
}

// xml:space of el, or of its nearest ancestor that has one; inherited when none has.
bool preserveSpace(xmlNode* el, bool inherited) {
  for (const xmlNode* n = el; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
    if (auto v = attr(n, "space")) return *v == "preserve";
  }
  return inherited;
}

// Collects the runs of a span or p's content in document order.
void collect(Reader& r, xmlNode* el, Interval when, const Props& style, bool preserve) {
  double origin = when.begin;
  for (xmlNode* c = el->children; c != nullptr; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      const char* t = reinterpret_cast<const char*>(c->content);
      r.runs.push_back(Run{t ? t : "", style.runStyle(), when, false, preserve});
      continue;
    }
    if (c->type != XML_ELEMENT_NODE || !inTTML(c)) continue;
    std::string_view name = localName(c);
    if (name == "br") {
      r.runs.push_back(Run{"", style.runStyle(), when, true, preserve});
    } else if (name == "span") {
      bool bad = false;
      Interval inner = timing(r, c, when, origin, bad);
      if (inner.begin >= inner.end) continue;
      Props s = computed(c, style, r.styles);
      collect(r, c, inner, s, preserveSpace(c, preserve));
    }
  }
}

// The text of the runs active over all of [from, to): white space collapsed as TTML's
// default handling does (unless preserved), line breaks between lines.
std::string textAt(const std::vector<Run>& runs, double from, double to, int an) {
  StyledText out;
  bool lineStart = true, space = false;
  RunStyle spaceStyle;
  for (const Run& run : runs) {
    if (run.when.begin > from || run.when.end < to) continue;
    if (run.lineBreak) {
      out.lineBreak();
      lineStart = true;
      space = false;
      continue;
    }
    std::string piece;
    for (char c : run.text) {
      bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r';
      if (run.preserve && c == '\n') {
        out.append(piece, run.style);
        piece.clear();
        out.lineBreak();
        lineStart = true;
        space = false;
      } else if (white && !run.preserve) {
        if (!lineStart) space = true;
        spaceStyle = run.style;
      } else {
        if (space) {
          out.append(piece, run.style);
          piece.clear();
          out.append(" ", spaceStyle);
          space = false;
        }
        piece += white ? ' ' : c;
        lineStart = false;
      }
    }
    out.append(piece, run.style);
  }
  std::string text = out.finish(an);
  // Lines emptied by collapsed white space around a break leave nothing behind.
  while (text.ends_with('\n')) text.pop_back();
  size_t lead = 0;
  while (lead < text.size() && text[lead] == '\n') ++lead;
  return text.substr(lead);
}

void addCue(Reader& r, xmlNode* p, double start, double end, std::string text,
            const std::string& extras) {
  model::Entry e;
  e.Index = static_cast<int64_t>(r.doc.Entries.size()) + 1;
  e.Start = std::llround(start);
  e.Line = xmlLine(p);
  if (std::isinf(end)) {
    addIssue(r.doc, Problem::NoEndTime, lineOf(p));
    e.Invalid = true;
  } else {
    e.End = std::llround(end);
  }
  e.Text = std::move(text);
  e.Fields = model::Fields{attr(p, "id").value_or(""), extras};
  r.doc.Entries.push_back(std::move(e));
}

// One p: its runs, cut where a timed span begins or ends, one cue per stretch with text.
void readParagraph(Reader& r, xmlNode* p, Interval when, const Props& own, bool preserve) {
  Props style = withRegion(own, r.regions);
  r.runs.clear();
  collect(r, p, when, style, preserve);
  std::vector<double> cuts{when.begin, when.end};
  for (const Run& run : r.runs) {
    cuts.push_back(run.when.begin);
    cuts.push_back(run.when.end);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  int an = position(style, r.regions, r.geometry);
  std::string extras = own.extras();
  std::string last;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    std::string text = textAt(r.runs, cuts[i], cuts[i + 1], an);
    if (text.empty()) continue;
    if (!r.doc.Entries.empty() && text == last && r.doc.Entries.back().End == std::llround(cuts[i])) {
      r.doc.Entries.back().End = std::llround(cuts[i + 1]);
      continue;
    }
    addCue(r, p, cuts[i], cuts[i + 1], text, extras);
    last = std::move(text);
  }
}

// body and div: their children in time, p elements read as cues.
void walk(Reader& r, xmlNode* el, Interval when, const Props& style, bool preserve) {
  bool seq = isSeq(el);
  double origin = when.begin;
  for (xmlNode* c = el->children; c != nullptr; c = c->next) {
    if (c->type != XML_ELEMENT_NODE || !inTTML(c)) continue;
    std::string_view name = localName(c);
    if (name != "div" && name != "p") continue;
    bool bad = false;
    Interval inner = timing(r, c, when, origin, bad);
    if (seq) origin = std::isinf(inner.end) ? inner.begin : inner.end;
    Props s = computed(c, style, r.styles);
    bool keep = preserveSpace(c, preserve);
    if (bad && name == "p") {
      model::Entry e;
      e.Index = static_cast<int64_t>(r.doc.Entries.size()) + 1;
      e.Invalid = true;
      e.Line = xmlLine(c);
      e.Fields = model::Fields{attr(c, "id").value_or(""), s.extras()};
      r.doc.Entries.push_back(std::move(e));
      continue;
    }
    if (inner.begin >= inner.end) continue;
    if (name == "div") {
      walk(r, c, inner, s, keep);
    } else {
      readParagraph(r, c, inner, s, keep);
    }
  }
}

// A DOCTYPE that declares entities could expand them without end or read files: refused
// before libxml2 sees it.
std::optional<Error> refuseEntities(std::string_view text) {
  size_t doctype = text.find("<!DOCTYPE");
  if (doctype == std::string_view::npos) return std::nullopt;
  size_t entity = text.find("<!ENTITY", doctype);
  if (entity == std::string_view::npos) return std::nullopt;
  int64_t line = 1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(entity), '\n');
  return Error{"refused: the DOCTYPE declares entities (line " + text::Itoa(line) +
               "); entities are never expanded"};
}

// The first error libxml2 reports, which names the place where the trouble starts (the last
// one is often the end of the data).
struct FirstError {
  bool seen = false;
  int line = 0;
  std::string message;
};

void keepFirst(void* data, xmlErrorPtr e) {
  auto* ctx = static_cast<xmlParserCtxtPtr>(data);
  auto* first = static_cast<FirstError*>(ctx->_private);
  if (first == nullptr || first->seen || e == nullptr || e->level < XML_ERR_ERROR) return;
  first->seen = true;
  first->line = e->line;
  first->message = e->message ? e->message : "not well formed";
}

Result<XmlDoc> parseXML(std::string_view text) {
  std::string missing;
  const XmlLibrary* xml = xmlLibrary(missing);
  if (xml == nullptr) return Fail(missing);
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctx(
      xml->createMemoryParserCtxt(text.data(), static_cast<int>(text.size())), xml->freeParserCtxt);
  if (!ctx) return Fail("malformed XML: out of memory");
  FirstError first;
  ctx->_private = &first;
  ctx->sax->serror = keepFirst;
  // The text is UTF-8 already (decoded by the reading steps), whatever its declaration says.
  constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                           XML_PARSE_COMPACT | XML_PARSE_IGNORE_ENC;
  xml->ctxtUseOptions(ctx.get(), kOptions);
  // xml:id values are not entered in the document's table of IDs: nothing looks them up,
  // and with a hundred thousand cues the table was most of the parse. A loadsubset that is
  // not zero would also have the external subset loaded: its callback goes first.
  ctx->sax->externalSubset = nullptr;
  ctx->sax->resolveEntity = nullptr;
  ctx->loadsubset |= XML_SKIP_IDS;
  xml->parseDocument(ctx.get());
  XmlDoc doc(ctx->myDoc, xml->freeDoc);
  ctx->myDoc = nullptr;
  if (doc && ctx->wellFormed) return doc;
  if (!first.seen) {
    const xmlError* e = xml->ctxtGetLastError(ctx.get());
    first.line = e ? e->line : 0;
    first.message = e && e->message ? e->message : "not well formed";
  }
  std::string& message = first.message;
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return Fail("malformed XML at line " + text::Itoa(first.line) + ": " + message);
}

}  // namespace

std::optional<Error> parseTTML(model::Document& doc, std::string_view text) {
  if (auto refused = refuseEntities(text)) return refused;
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return Error{"malformed XML: the file is too large"};
  }
  auto xml = parseXML(text);
  if (!xml) return xml.error();
  xmlNode* root = xml->get()->children;
  while (root != nullptr && root->type != XML_ELEMENT_NODE) root = root->next;
  if (root == nullptr || !inTTML(root) || localName(root) != "tt") {
    std::string name = root ? std::string(localName(root)) : "";
    return Error{"not a TTML document: the root element is " + text::Quote(name)};
  }
  Reader r{doc, {}, {}, {}, {}, {}};
  readParameters(doc, root, r.params, r.geometry);
  warnExternal(doc, root);
  indexHead(root, r.styles, r.regions, r.geometry);
  Props style = computed(root, Props{}, r.styles);
  bool preserve = preserveSpace(root, false);
  for (xmlNode* c = root->children; c != nullptr; c = c->next) {
    if (c->type == XML_ELEMENT_NODE && inTTML(c) && localName(c) == "body") {
      bool bad = false;
      Interval whole = timing(r, c, Interval{}, 0, bad);
      Props s = computed(c, style, r.styles);
      // The body's properties are the document's look, written again with its frame; only
      // what a div or p sets apart is kept with a cue.
      s.other.clear();
      walk(r, c, whole, s, preserveSpace(c, preserve));
    }
  }
  return std::nullopt;
}

}  // namespace lumora::parser
