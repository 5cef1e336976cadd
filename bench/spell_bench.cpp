// Spell checking: loading a dictionary, and scanning 100,000 cues with a delivery profile and
// spelling once the dictionary is loaded (goals: under 200 ms and under 250 ms). Uses the
// installed dictionaries; a benchmark whose dictionary is missing is skipped with a message.
// The first scan makes its suggestions on helper threads (spell::Dictionary::SuggestEach):
// run it pinned to the processors it should stand for, such as two.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "analyzer/analyzer.h"
#include "model/model.h"
#include "profile/profile.h"
#include "spell/spell.h"

namespace {

using namespace lumora;

// Common words of dialogue, some misspelt words and names (one cue in twenty has one).
const std::vector<std::string> kWords = {
    "the",   "you",   "I",      "to",     "a",      "and",    "it",     "of",    "that",
    "in",    "is",    "me",     "what",   "this",   "for",    "my",     "on",    "your",
    "we",    "have",  "do",     "no",     "don't",  "are",    "be",     "not",   "was",
    "he",    "can",   "all",    "know",   "just",   "with",   "but",    "so",    "there",
    "they",  "here",  "right",  "go",     "get",    "about",  "like",   "out",   "come",
    "now",   "want",  "think",  "she",    "him",    "how",    "well",   "one",   "if",
    "back",  "good",  "time",   "never",  "tell",   "where",  "take",   "look",  "need",
    "because", "sorry", "nothing", "something", "tonight", "listen", "really", "again",
    "father", "mother", "house", "money", "police", "remember", "believe", "understand",
    "tomorrow", "together", "everything", "anything", "somebody", "beautiful", "happened",
    "I'm",   "it's",  "you're", "that's", "we're",  "can't",  "didn't", "won't", "couldn't"};
const std::vector<std::string> kOdd = {
    "recieve", "teh", "definately", "seperate", "occured", "untill", "wierd", "beleive",
    "Zorg", "Kaelen", "Mirabel", "Thorne", "goverment", "tommorow", "acheive", "neccessary",
    "truely", "arguement", "Vasquez", "Oduya"};

model::Document generate(int64_t n) {
  model::Document d;
  d.Path = "/bench/Film.srt";
  d.Format = "srt";
  d.Entries.reserve(static_cast<size_t>(n));
  uint64_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 6364136223846793005u + 1442695040888963407u) >> 33; };
  for (int64_t i = 0; i < n; ++i) {
    std::string text;
    const uint64_t words = 4 + next() % 8;
    for (uint64_t w = 0; w < words; ++w) {
      std::string word = kWords[next() % kWords.size()];
      if (w == 0) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
      text += (w == 0 ? "" : w == words / 2 ? (next() % 2 ? ".\n" : ", ") : " ") + word;
    }
    if (i % 20 == 7) text += " " + kOdd[next() % kOdd.size()];
    if (i % 10 == 3) text = "<i>" + text + "</i>";
    text += i % 3 == 0 ? "?" : ".";
    model::Entry e;
    e.Index = i + 1;
    e.Start = i * 3000;
    e.End = e.Start + 2500;
    e.Text = std::move(text);
    d.Entries.push_back(std::move(e));
  }
  return d;
}

// The profile the scans check against, as a user with delivery checks on has one.
const profile::Profile* kProfile = profile::Find("netflix-adult");

spell::DictionaryPtr english(benchmark::State& state) {
  auto dict = spell::Installed().Load("en_US");
  if (!dict) state.SkipWithError(dict.error().message.c_str());
  return dict ? *dict : nullptr;
}

void BM_ScanWithoutSpelling(benchmark::State& state) {
  const model::Document d = generate(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(analyzer::Scan(d, 42, 20, kProfile, nullptr));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScanWithoutSpelling)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first scan with a freshly loaded dictionary (its loading not timed): every unknown
// word's suggestions are made by Hunspell, and the helpers' own Hunspell objects loaded.
void BM_ScanWithSpelling(benchmark::State& state) {
  if (!english(state)) return;
  const model::Document d = generate(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    spell::Catalog catalog({std::string(spell::kInstalledFolder)});
    const spell::Speller speller(*catalog.Load("en_US"), nullptr);
    state.ResumeTiming();
    benchmark::DoNotOptimize(analyzer::Scan(d, 42, 20, kProfile, &speller));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScanWithSpelling)->Arg(100000)->Unit(benchmark::kMillisecond);

// Scans again with the same dictionary, as after an edit: suggestions are kept.
void BM_RescanWithSpelling(benchmark::State& state) {
  const spell::DictionaryPtr dict = english(state);
  if (!dict) return;
  const spell::Speller speller(dict, nullptr);
  const model::Document d = generate(state.range(0));
  benchmark::DoNotOptimize(analyzer::Scan(d, 42, 20, kProfile, &speller));  // the first scan
  for (auto _ : state) benchmark::DoNotOptimize(analyzer::Scan(d, 42, 20, kProfile, &speller));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RescanWithSpelling)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same scan with the lookups only: what Hunspell's suggestions cost is the difference.
class NoSuggestions : public spell::Checker {
 public:
  explicit NoSuggestions(const spell::Checker& inner) : inner_(inner) {}
  bool Known(std::string_view w) const override { return inner_.Known(w); }
  std::vector<std::string> Suggest(std::string_view) const override { return {}; }

 private:
  const spell::Checker& inner_;
};

void BM_ScanWithSpellingLookupsOnly(benchmark::State& state) {
  const spell::DictionaryPtr dict = english(state);
  if (!dict) return;
  const spell::Speller speller(dict, nullptr);
  const NoSuggestions lookups(speller);
  const model::Document d = generate(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(analyzer::Scan(d, 42, 20, kProfile, &lookups));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScanWithSpellingLookupsOnly)->Arg(100000)->Unit(benchmark::kMillisecond);

// A fresh catalog each time, so nothing is cached.
void BM_LoadDictionary(benchmark::State& state, const std::string& language) {
  for (auto _ : state) {
    spell::Catalog catalog({std::string(spell::kInstalledFolder)});
    auto dict = catalog.Load(language);
    if (!dict) {
      state.SkipWithError(dict.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(dict);
  }
}
BENCHMARK_CAPTURE(BM_LoadDictionary, en_US, std::string("en_US"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadDictionary, fr, std::string("fr"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadDictionary, de_DE, std::string("de_DE"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadDictionary, es_ES, std::string("es_ES"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadDictionary, pt_BR, std::string("pt_BR"))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
