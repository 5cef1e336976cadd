#include "ocr/engine.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

namespace lumora::ocr {
namespace {

// Where the language data is: TESSDATA_PREFIX when set, else Debian's folder.
std::string dataFolder() {
  if (const char* p = std::getenv("TESSDATA_PREFIX"); p != nullptr && *p != '\0') return p;
  return "/usr/share/tesseract-ocr/5/tessdata";
}

std::string joinedLanguages() {
  std::string out;
  for (const std::string& l : InstalledLanguages()) out += (out.empty() ? "" : ", ") + l;
  return out.empty() ? "none" : out;
}

}  // namespace

std::vector<std::string> InstalledLanguages() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dataFolder(), ec)) {
    if (e.path().extension() != ".traineddata") continue;
    std::string name = e.path().stem().string();
    if (name != "osd") out.push_back(name);
  }
  std::ranges::sort(out);
  return out;
}

// Tesseract's name, ISO 639-1, 639-2/B and 639-2/T.
constexpr std::array<std::array<std::string_view, 4>, 9> kNames = {{
    {"eng", "en", "eng", "eng"}, {"fra", "fr", "fre", "fra"}, {"deu", "de", "ger", "deu"},
    {"spa", "es", "spa", "spa"}, {"por", "pt", "por", "por"}, {"ita", "it", "ita", "ita"},
    {"nld", "nl", "dut", "nld"}, {"pol", "pl", "pol", "pol"}, {"rus", "ru", "rus", "rus"},
}};

std::string ShortName(std::string_view name) {
  for (const auto& row : kNames)
    if (row[0] == name) return std::string(row[1]);
  return "";
}

std::string LanguageName(std::string_view code) {
  std::string lower;
  for (char c : code) lower += char(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& row : kNames)
    if (std::ranges::find(row, lower) != row.end()) return std::string(row[0]);
  return "";
}

Engine::Engine(std::unique_ptr<tesseract::TessBaseAPI> api) : api_(std::move(api)) {}
Engine::~Engine() {
  if (api_) api_->End();
}

Result<std::unique_ptr<Engine>> Engine::Open(const std::string& language) {
  std::vector<std::string> have = InstalledLanguages();
  if (std::ranges::find(have, language) == have.end())
    return Fail("no OCR data for " + language + " (installed: " + joinedLanguages() + ")");
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // The engine's own messages would go to standard error; errors come back as values here.
  std::vector<std::string> keys = {"debug_file"}, values = {"/dev/null"};
  if (api->Init(dataFolder().c_str(), language.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0,
                &keys, &values, false) != 0)
    return Fail("no OCR data for " + language + " (installed: " + joinedLanguages() + ")");
  api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  api->SetVariable("user_defined_dpi", "300");
  return std::unique_ptr<Engine>(new Engine(std::move(api)));
}

std::vector<Word> Engine::ReadLine(const Grey& line) {
  std::vector<Word> words;
  if (line.Width == 0 || line.Height == 0) return words;
  // One thread per engine: the engine's own OpenMP teams (sized by the engine, whatever
  // omp_set_num_threads says) on every worker put many times more threads than processors
  // to work, a 50-fold slowdown with 4 workers; no active parallel level runs them inline.
  omp_set_max_active_levels(0);
  api_->SetImage(line.Pixels.data(), line.Width, line.Height, 1, line.Width);
  if (api_->Recognize(nullptr) != 0) return words;
  std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
  if (!it) return words;
  do {
    std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
    if (!text || *text.get() == '\0') continue;
    words.push_back({text.get(), it->Confidence(tesseract::RIL_WORD)});
  } while (it->Next(tesseract::RIL_WORD));
  api_->Clear();
  return words;
}

}  // namespace lumora::ocr
