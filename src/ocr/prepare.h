// Preparing a subtitle picture as a reader sees it, before the engine reads it: the
// palette's colours composited over black by their alpha (the outline merges into the
// background, the fill stays light), cut into text lines by the rows that hold no fill,
// each line's slant measured (italics), scaled up when it is small, and inverted to dark
// text on a light ground with a margin. The engine reads a slanted line better as it is
// than sheared upright, so the slant only marks italics. Pure functions; thread-safe.
//
//   std::vector<ocr::LineImage> lines = ocr::SplitLines(ocr::Composite(rgba, w, h));
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lumora::ocr {

// An 8-bit grey picture, rows top first.
struct Grey {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  uint8_t At(int x, int y) const { return Pixels[size_t(y) * Width + x]; }
};

// One text line ready for the engine: dark on light.
struct LineImage {
  Grey Image;
  double Slant = 0;   // the shear measured (x shift per row of height, rightward up)
  bool Italic = false;
};

inline constexpr uint8_t kInk = 128;        // a composited pixel at least this light is fill
// A line is italic when its sharpest shear is in [kItalicSlant, kItalicSlantMax] and
// sharpens its columns by kItalicGain or more: the slant of italic faces (about 8 to 12
// degrees) and not the diagonals of a short upright word ("Why?" sharpens at 0.25-0.3).
inline constexpr double kItalicSlant = 0.1;
inline constexpr double kItalicSlantMax = 0.225;
inline constexpr double kItalicGain = 1.08;
inline constexpr int kMinLineHeight = 24;   // a line shorter than this (DVD) is scaled up

// Each pixel's colour (an index into palette's 0xAARRGGBB colours; one past its end is
// transparent) as its luma times its alpha, over black.
Grey Composite(std::span<const uint8_t> pixels, std::span<const uint32_t> palette, int width,
               int height);
// Whether any pixel is fill (a picture whose palette shows nothing has none).
bool HasInk(const Grey& g);
// The rows [top, bottom) of each text line: bands of rows with fill, a thin band (an accent
// or a dot apart from its line) joined to its nearest neighbour.
std::vector<std::pair<int, int>> LineBands(const Grey& g);
// The shear that makes the fill's columns sharpest (vertical strokes upright), from a
// search over 0 .. 0.4, and how much sharper (the sum of squared column counts) it makes
// them than upright.
struct Slant {
  double Shear = 0, Gain = 1;
};
Slant MeasureSlant(const Grey& band);
// The lines of a composited picture, prepared for the engine.
std::vector<LineImage> SplitLines(const Grey& g);

}  // namespace lumora::ocr
