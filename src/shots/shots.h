// Shot changes as plain data: the cuts of a film with their frame numbers and times, the
// frame arithmetic of its rate, and the keyframe files other tools read and write. No media
// library here: the detector (media/shots.h) fills a Cuts, and the checks and repairs take one.
//
//   auto cuts = shots::ReadKeyframes(text, 24000.0 / 1001);  // plain, Aegisub, XviD, EDL
//   if (auto ok = shots::FitsFilm(*cuts, film); !ok) ...     // another film's file
//   std::string out = shots::WriteKeyframes(*cuts, shots::Format::kAegisub);
//
// Frame convention: frame f of a constant-rate film starts at FrameMs(f, rate), rounded to
// the millisecond; a change at frame f is the boundary between frames f-1 and f. A film of
// variable frame rate keeps each change's time from the frame's own timestamp (Variable).
// Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/error.h"

namespace lumora::shots {

struct Change {
  int64_t Frame = 0;  // the first frame of the new shot
  int64_t Ms = 0;     // its start in media time
  bool operator==(const Change&) const = default;
};

struct Cuts {
  double Rate = 0;        // frames per second (a variable-rate film: its average)
  bool Variable = false;  // the times come from the frames' own timestamps
  int64_t Frames = 0;     // frames in the film; 0 when not known (a keyframe file alone)
  std::vector<Change> Changes;  // by frame, no two alike
  bool operator==(const Cuts&) const = default;
};

// The start of frame f at rate, rounded to the millisecond.
int64_t FrameMs(int64_t f, double rate);
// The frame whose start is nearest to ms.
int64_t NearestFrame(int64_t ms, double rate);
// The frame that is showing at ms (the last whose start is at or before it).
int64_t FrameAt(int64_t ms, double rate);

// The change times, in order.
std::vector<int64_t> Times(const Cuts& cuts);

// The change nearest to ms and how many frames (at the cuts' rate, rounded) ms is after it
// (negative: before); change is null when there are none.
struct Near {
  const Change* change = nullptr;
  int64_t frames = 0;
};
Near NearestChange(const Cuts& cuts, int64_t ms);

// The shot-change rule for a zone of zone frames: a start is out of place within the zone of
// a change unless it is on it; an end unless it is gap frames before it or on it (or any
// frame between). Sets *near to the change concerned.
bool StartInZone(const Cuts& cuts, int64_t ms, int64_t zone, Near* near);
bool EndInZone(const Cuts& cuts, int64_t ms, int64_t zone, int64_t gap, Near* near);

enum class Format { kPlain, kAegisub, kXvid, kEDL };
// "plain", "aegisub", "xvid", "edl"; the error lists them.
Result<Format> FormatNamed(std::string_view name);

// Reads a keyframe file of any of the formats, told apart by their first lines: Aegisub's
// "# keyframe format v1" (then "fps N" and frame numbers), an XviD pass log (a line per
// frame, "i" for a key frame), a CMX3600 EDL (each event's record-in is a cut) or a plain
// list of frame numbers or times ("0:01:02.500", "62.5s"; "#" starts a comment). rate turns
// frames into times where the file gives none (Aegisub's "fps 0", XviD, plain frames). Frame 0
// is the film's start, not a change, and is left out. Errors: "line N: <why>".
Result<Cuts> ReadKeyframes(std::string_view text, double rate);
// The cuts in a format: plain (a frame number a line), Aegisub, XviD (a frame line per
// frame, so Frames must be known), EDL (an event per shot, non-drop-frame time codes).
std::string WriteKeyframes(const Cuts& cuts, Format format);

// Whether cuts read from a file can belong to film (detected or probed): fails when a change
// is at or past film's last frame ("keyframe file: a cut at frame N, but the film has M
// frames") or there are more changes than frames. Fits: the changes with film's rate and
// times when the file gave frames.
Result<Cuts> FitsFilm(const Cuts& cuts, const Cuts& film);

}  // namespace lumora::shots
