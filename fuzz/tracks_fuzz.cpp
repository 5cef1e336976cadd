// Outside bytes of video files: the packets of a text track turned into a document and back
// (the first byte picks the codec, the rest are packets split at NUL bytes), a mov_text
// sample, and the Matroska splice over the bytes as a file with one track replaced.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "media/splice.h"
#include "tracks/tracks.h"

namespace {

using namespace lumora;

media::TrackData track(std::string_view data) {
  static const char* const kCodecs[] = {"subrip", "ass", "webvtt", "mov_text"};
  media::TrackData t;
  t.Info.Index = 1;
  t.Info.Codec = kCodecs[data.empty() ? 0 : static_cast<uint8_t>(data[0]) % 4];
  t.Info.Text = true;
  if (!data.empty()) data.remove_prefix(1);
  size_t header = data.find('\x01');
  if (t.Info.Codec == "ass" && header != std::string_view::npos) {
    t.Header = std::string(data.substr(0, header));
    data.remove_prefix(header + 1);
  }
  int64_t at = 0;
  while (!data.empty()) {
    size_t nul = data.find('\0');
    std::string_view piece = data.substr(0, nul);
    t.Packets.push_back({at, 500 + static_cast<int64_t>(piece.size()), std::string(piece), "", ""});
    at += 400;
    data.remove_prefix(nul == std::string_view::npos ? data.size() : nul + 1);
  }
  return t;
}

void splice(std::string_view data, const media::TrackData& t) {
  int in = ::memfd_create("in", 0), out = ::memfd_create("out", 0);
  if (in < 0 || out < 0 || ::write(in, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    return;
  }
  media::detail::SpliceInput s{in, static_cast<int64_t>(data.size()), 2};
  (void)media::detail::SpliceMatroska(s, out, "fuzz.mkv", {t}, {});
  ::close(in);
  ::close(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string_view data(reinterpret_cast<const char*>(bytes), size);
  media::TrackData t = track(data);
  if (auto doc = tracks::ToDocument(t, "fuzz.mkv#0")) (void)tracks::FromDocument(*doc, t);
  (void)tracks::MovTextToSRT(data);
  (void)tracks::SRTToMovText(data, data);
  if (data.size() >= 4) splice(data, t);
  return 0;
}
