#include "app/tracks.h"

#include <charconv>

#include "output/output.h"
#include "text/unicode.h"
#include "tracks/tracks.h"

namespace lumora::app {
namespace {

std::string extensionOf(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? "" : text::ToLowerASCII(name.substr(dot + 1));
}

bool isTransportStream(std::string_view ext) { return ext == "ts" || ext == "m2ts" || ext == "mts"; }

}  // namespace

std::string TrackKey(const std::string& container, int index) {
  return container + "#" + std::to_string(index);
}

std::optional<TrackRef> TrackOfKey(std::string_view key) {
  size_t hash = key.rfind('#');
  if (hash == std::string_view::npos || hash + 1 >= key.size()) return std::nullopt;
  std::string_view digits = key.substr(hash + 1);
  int index = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (ec != std::errc() || end != digits.data() + digits.size() || index < 0) return std::nullopt;
  std::string container(key.substr(0, hash));
  if (!IsContainerName(container)) return std::nullopt;
  return TrackRef{std::move(container), index};
}

bool IsContainerName(std::string_view path) {
  std::string ext = extensionOf(path);
  return !ext.empty() && output::IsContainerFormat(ext);
}

bool WalkTakesContainer(std::string_view path, const settings::Settings& s) {
  if (!IsContainerName(path)) return false;
  return isTransportStream(extensionOf(path)) ? s.TransportStreams : !s.IgnoreContainers;
}

Result<model::Document> TrackDocument(const media::TrackData& data, const std::string& key) {
  auto doc = tracks::ToDocument(data, key);
  if (!doc) return std::unexpected(doc.error());
  for (model::Entry& e : doc->Entries) e.Line = 0;  // not lines of any file
  return doc;
}

Result<model::Document> ReadTrack(const TrackRef& ref, const std::string& key) {
  auto data = media::ReadTracks(ref.container, {ref.index});
  if (!data) return std::unexpected(data.error());
  return TrackDocument(data->at(0), key);
}

std::string TrackName(const TrackSource& t) {
  size_t slash = t.Container.find_last_of('/');
  return t.Container.substr(slash + 1) + " — " + tracks::Describe(t.Info);
}

std::string TrackNamingSource(const TrackSource& t) {
  size_t slash = t.Container.find_last_of('/');
  size_t dot = t.Container.rfind('.');
  std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                         ? t.Container
                         : t.Container.substr(0, dot);
  return stem + tracks::NameTags(t.Info) + ".sub";
}

}  // namespace lumora::app
