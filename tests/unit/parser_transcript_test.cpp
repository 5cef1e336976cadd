// Cues cut from a transcript's timed words keep a delivery profile's limits: line length,
// lines per cue, the longest duration always; the shortest duration and the reading speed
// wherever the speech leaves room (the next cue does not start at once); every word once,
// in order; a cue never over a pause or a sentence end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "parser/parser.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::parser {
namespace {

struct Spoken {
  std::string word;
  int64_t start, end;
};

// About three minutes of speech: words timed by their length, a sentence end every few
// words and a long pause now and then. Deterministic.
std::vector<Spoken> speech() {
  const char* vocabulary[] = {"the", "river", "was", "cold", "and", "we", "walked", "along", "its",
                              "quiet", "banks", "until", "evening", "came", "slowly", "over", "hills",
                              "nobody", "said", "anything", "remarkable", "about"};
  std::vector<Spoken> out;
  int64_t t = 500;
  uint32_t seed = 7;
  for (int i = 0; i < 500; ++i) {
    seed = seed * 1103515245 + 12345;
    std::string w = vocabulary[(seed >> 16) % 22];
    bool sentence = (seed >> 8) % 9 == 0;
    if (sentence) w += ".";
    int64_t length = 50 * static_cast<int64_t>(w.size()) + 40;
    out.push_back({w, t, t + length});
    t += length + ((seed >> 4) % 23 == 0 ? 1500 : 60 + (seed >> 12) % 80);
  }
  return out;
}

std::string transcript(const std::vector<Spoken>& words) {
  std::string json = "{\"segments\": [{\"start\": 0, \"end\": 1, \"text\": \"x\", \"words\": [";
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) json += ", ";
    json += "{\"word\": \" " + words[i].word + "\", \"start\": " + text::FormatFloat(words[i].start / 1000.0) +
            ", \"end\": " + text::FormatFloat(words[i].end / 1000.0) + "}";
  }
  return json + "]}]}";
}

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == '\n') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

TEST(Transcript, CuesCutFromWordsKeepTheLimits) {
  struct Case {
    int64_t maxChars;
    int64_t maxLines;
    double cps;
  } cases[] = {{42, 2, 20}, {42, 2, 15}, {32, 2, 17}, {37, 1, 20}, {20, 3, 12}, {42, 2, 25}};
  const std::vector<Spoken> words = speech();
  const std::string json = transcript(words);
  for (const Case& c : cases) {
    SCOPED_TRACE(text::Itoa(c.maxChars) + " chars, " + text::Itoa(c.maxLines) + " lines, " +
                 text::FormatFloat(c.cps) + " cps");
    Hints hints;
    hints.cues = CueLimits{.maxChars = c.maxChars, .maxLines = c.maxLines, .maxCPS = c.cps};
    std::string path = ::testing::TempDir() + "/speech.json";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(json.c_str(), f);
    std::fclose(f);
    Parsed p = Open(path, {}, true, hints);
    std::remove(path.c_str());
    ASSERT_TRUE(p.ok()) << p.error->message;
    const auto& es = p.doc.Entries;
    ASSERT_GT(es.size(), 20u);
    std::string all;
    size_t w = 0;
    for (size_t i = 0; i < es.size(); ++i) {
      SCOPED_TRACE("cue " + text::Itoa(static_cast<int64_t>(i + 1)) + ": " + es[i].Text);
      const model::Entry& e = es[i];
      std::vector<std::string> ls = lines(e.Text);
      EXPECT_LE(static_cast<int64_t>(ls.size()), c.maxLines);
      for (const std::string& l : ls) EXPECT_LE(static_cast<int64_t>(text::RuneCount(l)), c.maxChars) << l;
      int64_t duration = e.End - e.Start;
      EXPECT_LE(duration, hints.cues.maxDurationMs);
      bool room = i + 1 == es.size() || es[i + 1].Start > e.End;
      if (i + 1 < es.size()) EXPECT_LE(e.End, es[i + 1].Start) << "cues never overlap";
      if (room && duration < hints.cues.maxDurationMs) {
        EXPECT_GE(duration, hints.cues.minDurationMs);
        EXPECT_LE(text::RuneCount(e.Text) * 1000.0 / static_cast<double>(duration), c.cps + 1e-9);
      }
      // The cue's words are the next words spoken, and it starts when the first is spoken.
      EXPECT_EQ(e.Start, words[w].start);
      for (const std::string& l : ls) all += (all.empty() ? "" : " ") + l;
      size_t count = 0;
      for (const std::string& l : ls) {
        for (char ch : l) count += ch == ' ';
        ++count;
      }
      // No pause and no sentence end inside a cue.
      for (size_t k = w; k + 1 < w + count; ++k) {
        EXPECT_LT(words[k + 1].start - words[k].end, 1000) << words[k].word;
        EXPECT_NE(words[k].word.back(), '.') << words[k].word;
      }
      w += count;
    }
    std::string spoken;
    for (const Spoken& s : words) spoken += (spoken.empty() ? "" : " ") + s.word;
    EXPECT_EQ(all, spoken);
  }
}

}  // namespace
}  // namespace lumora::parser
