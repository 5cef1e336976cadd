#include "ocr/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <vector>

namespace lumora::ocr {
namespace {

bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80); }

std::string replacedAll(std::string_view word, std::string_view from, std::string_view to) {
  std::string out;
  for (size_t i = 0; i < word.size();) {
    if (word.substr(i, from.size()) == from) {
      out += to, i += from.size();
    } else {
      out += word[i++];
    }
  }
  return out;
}

std::string pipeForI(std::string_view w) {
  return w.find('|') == std::string_view::npos ? "" : replacedAll(w, "|", "I");
}

// "l" alone and "l'm", "l'll", "l've", "l'd" are "I" in English.
std::string lForIAlone(std::string_view w) {
  if (w == "l") return "I";
  for (std::string_view end : {"'m", "'ll", "'ve", "'d"})
    if (w.size() == 1 + end.size() && w[0] == 'l' && w.substr(1) == end) return "I" + std::string(end);
  return "";
}

// A bracket for the capital I alone ("] don't"): the engine's reading of a lone serif I.
std::string bracketForI(std::string_view w) {
  if (w.empty() || (w[0] != ']' && w[0] != '[')) return "";
  std::string_view rest = w.substr(1);
  for (std::string_view end : {"", "'m", "'ll", "'ve", "'d"})
    if (rest == end) return "I" + std::string(end);
  return "";
}

// "lt", "lf": a capital I read as a small l at the start of a word.
std::string lForIFirst(std::string_view w) {
  return w.size() > 1 && w[0] == 'l' ? "I" + std::string(w.substr(1)) : "";
}

// Every way of replacing some of the occurrences of from (at most four of them) by to,
// fewest replacements first.
std::vector<std::string> variants(std::string_view w, std::string_view from, std::string_view to) {
  std::vector<size_t> at;
  for (size_t i = w.find(from); i != std::string_view::npos && at.size() < 4; i = w.find(from, i + 1))
    at.push_back(i);
  std::vector<std::pair<int, std::string>> out;
  for (unsigned mask = 1; mask < (1u << at.size()); mask++) {
    std::string v;
    size_t from0 = 0;
    for (size_t k = 0; k < at.size(); k++) {
      if (!(mask >> k & 1)) continue;
      v += w.substr(from0, at[k] - from0);
      v += to;
      from0 = at[k] + from.size();
    }
    v += w.substr(from0);
    out.emplace_back(std::popcount(mask), std::move(v));
  }
  std::ranges::stable_sort(out, {}, &std::pair<int, std::string>::first);
  std::vector<std::string> words;
  for (auto& [n, v] : out) words.push_back(std::move(v));
  return words;
}

std::vector<std::string> rnForM(std::string_view w) { return variants(w, "rn", "m"); }
std::vector<std::string> mForRn(std::string_view w) { return variants(w, "m", "rn"); }

// A rule of a single rewrite as a rule of candidates.
template <std::string (*F)(std::string_view)>
std::vector<std::string> one(std::string_view w) {
  std::string v = F(w);
  if (v.empty()) return {};
  return {v};
}

// A zero among letters is the letter O: capital at the start or after a capital.
std::string zeroForO(std::string_view w) {
  bool letters = false, zero = false;
  for (char c : w) {
    if (std::isdigit(static_cast<unsigned char>(c)) && c != '0') return "";
    letters = letters || letter(c), zero = zero || c == '0';
  }
  if (!letters || !zero) return "";
  std::string out(w);
  for (size_t i = 0; i < out.size(); i++) {
    if (out[i] != '0') continue;
    bool capital = i == 0 || std::isupper(static_cast<unsigned char>(out[i - 1]));
    out[i] = capital ? 'O' : 'o';
  }
  return out;
}

constexpr std::array<WordRule, 7> kRules = {{
    {"bracket-for-I", "eng", false, false, one<bracketForI>},
    {"pipe-for-I", "", false, false, one<pipeForI>},
    {"l-for-I", "eng", false, false, one<lForIAlone>},
    // Mid-sentence a capital is rarer than the dictionary's case forms make it look
    // ("ls" is "is" there, which the dictionary would take as "Is").
    {"l-for-I-first", "", true, true, one<lForIFirst>},
    {"zero-for-O", "", false, false, one<zeroForO>},
    {"rn-for-m", "", true, false, rnForM},
    {"m-for-rn", "", true, false, mForRn},
}};

// The word between its leading and trailing punctuation.
struct Parts {
  std::string_view lead, core, tail;
};
Parts split(std::string_view token) {
  auto inner = [](char c) { return letter(c) || std::isdigit(static_cast<unsigned char>(c)) ||
                                   c == '|' || c == '\''; };
  if (bracketForI(token) != "") return {"", token, ""};
  size_t a = 0, b = token.size();
  while (a < b && !inner(token[a])) a++;
  while (b > a && !inner(token[b - 1])) b--;
  // A trailing apostrophe belongs to the quotes round the word, not to it.
  while (b > a && token[b - 1] == '\'') b--;
  return {token.substr(0, a), token.substr(a, b - a), token.substr(b)};
}

std::string repairWord(std::string_view core, std::string_view language, bool sentenceStart,
                       const Known& known) {
  std::string word(core);
  for (const WordRule& r : kRules) {
    if (!r.Language.empty() && r.Language != language) continue;
    if (r.SentenceStart && !sentenceStart) continue;
    std::vector<std::string> next = r.Rewrite(word);
    if (next.empty()) continue;
    if (!r.Judged) {
      word = std::move(next[0]);
      continue;
    }
    if (!known || known(word)) continue;
    auto found = std::ranges::find_if(next, [&](const std::string& v) { return known(v); });
    if (found != next.end()) word = std::move(*found);
  }
  return word;
}

std::string normaliseQuotes(std::string_view line) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kQuotes = {{
      {"\u2019", "'"}, {"\u2018", "'"}, {"`", "'"}, {"\u00b4", "'"},
      {"\u201c", "\""}, {"\u201d", "\""}, {"\u201e", "\""}, {"''", "\""},
  }};
  std::string out(line);
  for (auto [from, to] : kQuotes) out = replacedAll(out, from, to);
  return out;
}

// A line that opens with a dash of any kind opens with "- ".
std::string dialogueDash(std::string_view line) {
  for (std::string_view dash : {"\u2014", "\u2013", "\u2010", "-"}) {
    if (line.substr(0, dash.size()) != dash) continue;
    std::string_view rest = line.substr(dash.size());
    while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    return rest.empty() ? std::string(line) : "- " + std::string(rest);
  }
  return std::string(line);
}

std::string spacing(std::string_view line, bool french) {
  std::string out;
  auto before = [&](char c) {
    return french ? std::string_view("?!:;").find(c) != std::string_view::npos
                  : std::string_view(".,!?:;").find(c) != std::string_view::npos;
  };
  for (size_t i = 0; i < line.size(); i++) {
    char c = line[i];
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    bool punct = std::string_view(".,!?:;").find(c) != std::string_view::npos;
    if (punct && !out.empty() && out.back() == ' ' && (!french || !before(c))) out.pop_back();
    if (french && before(c) && !out.empty() && out.back() != ' ' && letter(out.back()))
      out += ' ';
    out += c;
    if (french && punct && i + 1 < line.size() && letter(line[i + 1]) && c != '.') out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::span<const WordRule> WordRules() { return kRules; }

std::string RepairLine(std::string_view line, std::string_view language, const Known& known) {
  std::string quoted = normaliseQuotes(line);
  std::string out;
  size_t i = 0;
  while (i < quoted.size()) {
    size_t end = quoted.find(' ', i);
    if (end == std::string::npos) end = quoted.size();
    std::string_view token = std::string_view(quoted).substr(i, end - i);
    Parts p = split(token);
    bool start = out.empty() || out == "-" || std::string_view(".!?").find(out.back()) !=
                                                 std::string_view::npos;
    if (!out.empty()) out += ' ';
    out += p.lead;
    out += repairWord(p.core, language, start, known);
    out += p.tail;
    i = end + 1;
  }
  return spacing(dialogueDash(out), language == "fra");
}

std::string CueText(std::span<const ReadLine> lines, bool top) {
  std::vector<const ReadLine*> kept;
  for (const ReadLine& l : lines)
    if (!l.Text.empty()) kept.push_back(&l);
  bool allItalic = !kept.empty();
  for (const ReadLine* l : kept) allItalic = allItalic && l->Italic;
  std::string out = top ? "{\\an8}" : "";
  if (allItalic) out += "<i>";
  for (size_t i = 0; i < kept.size(); i++) {
    if (i > 0) out += '\n';
    bool own = kept[i]->Italic && !allItalic;
    out += own ? "<i>" + kept[i]->Text + "</i>" : kept[i]->Text;
  }
  if (allItalic) out += "</i>";
  return out;
}

bool AtTop(int y, int h, int frameHeight) {
  return frameHeight > 0 && y + h / 2 < frameHeight / 3;
}

}  // namespace lumora::ocr
