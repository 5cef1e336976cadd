// Shot-change detection: one streaming decode of a file's video into the cuts between its
// shots, hard cuts and the middles of fades and dissolves.
//   auto cuts = media::DetectShots("/films/a.mkv", {.Progress = [](double f) {...}, .Stop = t});
//   for (const shots::Change& c : cuts->Changes) ... c.Frame, c.Ms
// The video is decoded with the decoder's own frame threads (Threads), skipping what only
// the picture's looks need (the loop filter of frames no other refers to; a reduced
// resolution where the decoder has one), and each frame's luma is scaled to 64x36 (libswscale); nothing else of a frame is
// kept, so memory grows only with a few numbers per frame (see shots_detect.cpp for how the
// changes are found from them).
// Times: a constant-rate film's change at frame f is at shots::FrameMs(f, rate), counted
// from the container's start; a film whose frames' timestamps stray from the rate by half a
// frame or more is variable-rate (Cuts::Variable) and each change keeps its frame's own time.
// Progress is called on the calling thread; the decoder's threads are joined before
// DetectShots returns. Concurrent calls are independent.
#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "shots/shots.h"
#include "text/error.h"

namespace lumora::media {

struct ShotOptions {
  int Threads = 0;  // decoder threads; 0: one per core
  std::function<void(double)> Progress = {};  // fraction done, 0..1, rising; may be empty
  std::stop_token Stop = {};                  // checked between packets
};

// Errors name the file: "open PATH: <reason>", "PATH: no video stream",
// "PATH: unreadable: <reason>", "PATH: truncated: the video ends at S s of T s",
// "PATH: shot detection cancelled".
Result<shots::Cuts> DetectShots(const std::string& path, const ShotOptions& options = {});

// The per-frame differences the detector decides from, for tests and the benchmark: for
// frame i, Step[i] its difference from frame i-1, Back[i] frame i's from frame i-2, Span[i]
// its histogram's from frame i-kSpan's (0 where there is no such frame).
struct ShotScores {
  std::vector<float> Step, Back, Span;
};
inline constexpr int kSpan = 10;
// The changes the scores show, as first frames of new shots.
std::vector<int64_t> FindChanges(const ShotScores& s);

}  // namespace lumora::media
