#include "ocr/prepare.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumora::ocr {
namespace {

constexpr int kMargin = 12;

Grey crop(const Grey& g, int top, int bottom) {
  Grey out{g.Width, bottom - top, {}};
  out.Pixels.assign(g.Pixels.begin() + size_t(top) * g.Width,
                    g.Pixels.begin() + size_t(bottom) * g.Width);
  return out;
}

// Nearest-neighbour upscaling by an integer factor, then a 3x3 box blur of the edges the
// blocks leave (cheap, and the engine reads smooth edges better than steps).
Grey scaleUp(const Grey& g, int factor) {
  Grey big{g.Width * factor, g.Height * factor, {}};
  big.Pixels.resize(size_t(big.Width) * big.Height);
  for (int y = 0; y < big.Height; y++)
    for (int x = 0; x < big.Width; x++)
      big.Pixels[size_t(y) * big.Width + x] = g.At(x / factor, y / factor);
  Grey out = big;
  for (int y = 1; y + 1 < big.Height; y++)
    for (int x = 1; x + 1 < big.Width; x++) {
      int sum = 0;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) sum += big.At(x + dx, y + dy);
      out.Pixels[size_t(y) * big.Width + x] = uint8_t(sum / 9);
    }
  return out;
}

// Dark on light with a margin of light all round.
Grey invertWithMargin(const Grey& g) {
  Grey out{g.Width + 2 * kMargin, g.Height + 2 * kMargin, {}};
  out.Pixels.assign(size_t(out.Width) * out.Height, 255);
  for (int y = 0; y < g.Height; y++)
    for (int x = 0; x < g.Width; x++)
      out.Pixels[size_t(y + kMargin) * out.Width + x + kMargin] = uint8_t(255 - g.At(x, y));
  return out;
}

}  // namespace

Grey Composite(std::span<const uint8_t> pixels, std::span<const uint32_t> palette, int width,
               int height) {
  std::array<uint8_t, 256> shade{};
  for (size_t k = 0; k < palette.size() && k < shade.size(); k++) {
    uint32_t c = palette[k];
    int a = int(c >> 24), r = int(c >> 16 & 255), gr = int(c >> 8 & 255), b = int(c & 255);
    int luma = (299 * r + 587 * gr + 114 * b) / 1000;
    shade[k] = uint8_t(luma * a / 255);
  }
  Grey g{width, height, std::vector<uint8_t>(size_t(width) * height)};
  for (size_t i = 0; i < g.Pixels.size() && i < pixels.size(); i++) g.Pixels[i] = shade[pixels[i]];
  return g;
}

bool HasInk(const Grey& g) {
  return std::ranges::any_of(g.Pixels, [](uint8_t p) { return p >= kInk; });
}

std::vector<std::pair<int, int>> LineBands(const Grey& g) {
  std::vector<std::pair<int, int>> bands;
  int start = -1;
  for (int y = 0; y <= g.Height; y++) {
    bool ink = false;
    for (int x = 0; y < g.Height && x < g.Width && !ink; x++) ink = g.At(x, y) >= kInk;
    if (ink && start < 0) start = y;
    if (!ink && start >= 0) bands.emplace_back(start, y), start = -1;
  }
  int tallest = 0;
  for (auto [t, b] : bands) tallest = std::max(tallest, b - t);
  // Join each thin band to the nearer of its neighbours, until none is left.
  for (size_t i = 0; i < bands.size();) {
    if (bands.size() < 2 || (bands[i].second - bands[i].first) * 3 >= tallest) {
      i++;
      continue;
    }
    bool up = i > 0 && (i + 1 == bands.size() ||
                        bands[i].first - bands[i - 1].second <= bands[i + 1].first - bands[i].second);
    size_t other = up ? i - 1 : i + 1;
    bands[other] = {std::min(bands[other].first, bands[i].first),
                    std::max(bands[other].second, bands[i].second)};
    bands.erase(bands.begin() + long(i));
    i = 0;
  }
  return bands;
}

Slant MeasureSlant(const Grey& band) {
  double best = 0, bestScore = -1, upright = 1;
  for (int step = 0; step <= 16; step++) {
    double slant = step * 0.025;
    int extra = int(std::ceil(slant * band.Height)) + 1;
    std::vector<int> columns(size_t(band.Width + extra));
    for (int y = 0; y < band.Height; y++) {
      int shift = int(std::lround(slant * (band.Height - 1 - y)));
      for (int x = 0; x < band.Width; x++)
        if (band.At(x, y) >= kInk) columns[size_t(x - shift + extra)]++;
    }
    double score = 0;
    for (int c : columns) score += double(c) * c;
    // Prefer upright on a near tie: a small slant gains a little on any text.
    if (step == 0) upright = score;
    if (score > bestScore * 1.01) best = slant, bestScore = score;
  }
  return {best, upright > 0 ? bestScore / upright : 1};
}

std::vector<LineImage> SplitLines(const Grey& g) {
  std::vector<LineImage> lines;
  for (auto [top, bottom] : LineBands(g)) {
    int t = std::max(0, top - 3), b = std::min(g.Height, bottom + 3);
    Grey band = crop(g, t, b);
    LineImage line;
    Slant slant = MeasureSlant(band);
    line.Slant = slant.Shear;
    line.Italic = slant.Shear >= kItalicSlant && slant.Shear <= kItalicSlantMax &&
                  slant.Gain >= kItalicGain;
    int height = bottom - top;
    if (height < kMinLineHeight) band = scaleUp(band, (kMinLineHeight + height - 1) / height);
    line.Image = invertWithMargin(band);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace lumora::ocr
