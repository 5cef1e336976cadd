// Internal: the FFmpeg side of media reading. A Source opens a file, picks its audio stream
// and yields the stream decoded to mono float at kRate, each chunk with its position (in
// samples of media time). Not thread-safe; one Source per thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>

#include "media/media.h"

namespace lumora::media::detail {

struct Probe {
  StreamInfo Audio;
  std::vector<StreamInfo> AudioStreams;
  bool HasVideo = false;
  int64_t DeclaredMs = -1;   // the container's duration when trustworthy, else -1
  int64_t EstimatedMs = -1;  // the container's duration however it was found, else -1
  bool Seekable = false;    // accurate seeking by timestamp (so halves can be decoded apart)
};

class Source {
 public:
  // A regular file, or a named pipe named directly (read once, as it comes, never seeked);
  // anything else is refused before it is opened. stop ends a wait for a pipe's writer or
  // data ("PATH: analysis cancelled") and FFmpeg's own blocking steps.
  static Result<std::unique_ptr<Source>> Open(const std::string& path, int streamIndex,
                                              std::stop_token stop = {});
  ~Source();
  const Probe& Info() const;
  // Moves to at or before ms; the next chunk starts there.
  bool Seek(int64_t ms);
  // Decodes until chunk returns false or the stream ends. chunk gets each piece of the
  // signal with the media-time sample position of its first sample. Returns the reason the
  // stream ended early ("" at a clean end or when chunk stopped it). Given timing, adds the
  // time of each step to it (chunk's own time as DetectSeconds); null measures nothing.
  using Chunk = std::function<bool(int64_t position, std::span<const float> samples)>;
  Result<void> Run(const Chunk& chunk, Timing* timing);

 private:
  struct State;
  explicit Source(std::unique_ptr<State> s);
  std::unique_ptr<State> s_;
};

}  // namespace lumora::media::detail
