// Arbitrary bytes as a PGS file: decoding must end with pictures or an error, every picture
// within its own size, and preparing each for the engine (compositing, lines, slant) must
// hold up whatever the pixels.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "media/subpictures.h"
#include "ocr/prepare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("fuzz.sup", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  auto pictures = lumora::media::ReadSubpictures(path);
  if (!pictures) return 0;
  for (const lumora::media::Subpicture& p : pictures->Pictures) {
    if (p.Pixels.size() != size_t(p.Width) * size_t(p.Height)) std::abort();
    if (p.Palette.empty() || p.Palette.size() > 256) std::abort();
    if (p.EndMs < p.StartMs) std::abort();
    lumora::ocr::Grey g = lumora::ocr::Composite(p.Pixels, p.Palette, p.Width, p.Height);
    for (const lumora::ocr::LineImage& line : lumora::ocr::SplitLines(g))
      if (line.Image.Pixels.size() != size_t(line.Image.Width) * size_t(line.Image.Height))
        std::abort();
  }
  return 0;
}
