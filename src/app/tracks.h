// Subtitle tracks inside video files as queued files. Internal to the service.
// A text track is queued under the container's path, "#" and the stream index
// ("/films/Film.mkv#3"): the one key the queue, the reports and the calls use, which no
// subtitle file can have (its extension would be "mkv#3"). Pure functions; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "media/tracks.h"
#include "model/model.h"
#include "settings/settings.h"

namespace lumora::app {

// What the service keeps of a queued track besides its document: where it came from.
struct TrackSource {
  std::string Container;  // the container's absolute path
  media::Track Info;      // as read (language, title, flags, codec)
  std::string Header;     // the codec private data as read
};

// The queue key of a container's track.
std::string TrackKey(const std::string& container, int index);
// A track key's container and index; none for any other path ("" index -1 never happens).
struct TrackRef {
  std::string container;
  int index = -1;  // -1: every text track of the container
};
std::optional<TrackRef> TrackOfKey(std::string_view key);
// Whether a path names a video container by its extension (.mkv, .mk3d, .webm, .mp4, .m4v,
// .mov, .ts, .m2ts, .mts, .avi; any letter case).
bool IsContainerName(std::string_view path);
// Whether a folder walk takes the container at path: MPEG-TS files (.ts, .m2ts, .mts, often
// huge broadcasts) only with the transportStreams setting, the others unless
// ignoreContainers is on.
bool WalkTakesContainer(std::string_view path, const settings::Settings& s);
// The queue's name of a track: "Film.mkv — 3: eng, forced, SubRip".
std::string TrackName(const TrackSource& t);
// The path whose name a track's saved file is named after (output::Candidate takes its stem):
// the container's folder, its name without extension, the track's tags, ".sub":
// "/films/Film.fra.forced.sub" for a forced French track of /films/Film.mkv.
std::string TrackNamingSource(const TrackSource& t);
// A text track's document under its queue key; its cues have no line (Entry::Line 0).
Result<model::Document> TrackDocument(const media::TrackData& data, const std::string& key);
// The document of one text track, read from its video again (no digest: it is never
// replaced). Fails with the messages of media::ReadTracks and tracks::ToDocument.
Result<model::Document> ReadTrack(const TrackRef& ref, const std::string& key);
// Why "replace originals" does not replace a track (a warning of its save).
inline constexpr std::string_view kTrackNotReplaced =
    "replace originals does not apply to a track inside a video: saved as a new file";

}  // namespace lumora::app
