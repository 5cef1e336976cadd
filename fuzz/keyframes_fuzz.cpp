// Arbitrary bytes as a keyframe file (every format: the first lines pick it), then fitted to
// a film of a few hundred frames. Besides crashes and sanitizer reports, it aborts when one of
// these properties fails: the changes read are in order, none at frame 0, and each is timed at
// the rate read; what a format writes reads back as the same changes; a fit keeps every
// change inside the film.
// Input: byte 0 picks the rate given (23.976, 25, 29.97, 30), the rest is the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "shots/shots.h"

namespace {

[[noreturn]] void violation(const char* what) {
  std::fprintf(stderr, "keyframes violated: %s\n", what);
  std::abort();
}

constexpr double kRates[] = {24000.0 / 1001, 25, 30000.0 / 1001, 30};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const double rate = kRates[data[0] % 4];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto cuts = lumora::shots::ReadKeyframes(text, rate);
  if (!cuts) return 0;
  int64_t last = 0;
  for (const auto& c : cuts->Changes) {
    if (c.Frame <= last) violation("changes out of order, repeated or at frame 0");
    if (c.Ms != lumora::shots::FrameMs(c.Frame, cuts->Rate)) violation("a change timed off its frame");
    last = c.Frame;
  }
  // Frames far past any film would make the XviD log as long as them; the others read back.
  if (last < 100000) {
    lumora::shots::Cuts sized = *cuts;
    sized.Frames = last + 1;
    for (auto f : {lumora::shots::Format::kPlain, lumora::shots::Format::kAegisub,
                   lumora::shots::Format::kXvid, lumora::shots::Format::kEDL}) {
      auto back = lumora::shots::ReadKeyframes(lumora::shots::WriteKeyframes(sized, f), sized.Rate);
      if (!back || back->Changes != sized.Changes) violation("a written file reads back otherwise");
    }
  }
  const lumora::shots::Cuts film{25, false, 300, {}};
  if (auto fits = lumora::shots::FitsFilm(*cuts, film)) {
    for (const auto& c : fits->Changes) {
      if (c.Frame >= film.Frames) violation("a fitted change past the film");
    }
  }
  return 0;
}
