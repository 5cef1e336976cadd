#include "ocr/engine.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>

namespace lumora::ocr {
namespace {

// One thread per engine: the engine's own OpenMP teams (sized by the engine, whatever
// omp_set_num_threads says) on every worker put many times more threads than processors
// to work, a 50-fold slowdown with 4 workers; with no active parallel level they run
// inline. Looked up where the engine's library brought the OpenMP runtime in; an engine
// built without OpenMP has nothing to limit.
void oneThreadPerEngine() {
  using SetLevels = void (*)(int);
  static const auto set =
      reinterpret_cast<SetLevels>(::dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
  if (set != nullptr) set(0);
}

}  // namespace

Engine::Engine(std::unique_ptr<tesseract::TessBaseAPI> api) : api_(std::move(api)) {}
Engine::~Engine() {
  if (api_) api_->End();
}

Result<std::unique_ptr<Engine>> Engine::Open(const std::string& language) {
  std::vector<std::string> have = InstalledLanguages();
  if (std::ranges::find(have, language) == have.end())
    return Fail("no OCR data for " + language + " (installed: " + JoinedLanguages() + ")");
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // The engine's own messages would go to standard error; errors come back as values here.
  std::vector<std::string> keys = {"debug_file"}, values = {"/dev/null"};
  if (api->Init(DataFolder().c_str(), language.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0,
                &keys, &values, false) != 0)
    return Fail("no OCR data for " + language + " (installed: " + JoinedLanguages() + ")");
  api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  api->SetVariable("user_defined_dpi", "300");
  return std::unique_ptr<Engine>(new Engine(std::move(api)));
}

std::vector<Word> Engine::ReadLine(const Grey& line) {
  std::vector<Word> words;
  if (line.Width == 0 || line.Height == 0) return words;
  oneThreadPerEngine();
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
