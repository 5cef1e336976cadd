#include "app/pairings.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>

#include "output/files.h"
#include "text/sha256.h"

namespace lumora::app {

namespace {

// 128 random bits, hashed into hexadecimal digits: nothing about the file is in it.
Result<std::string> newId() {
  std::array<char, 16> bytes{};
  if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    return Fail("no random bytes for a media id");
  }
  return text::SHA256Hex(std::string_view(bytes.data(), bytes.size())).substr(0, 32);
}

}  // namespace

Result<Pairing> NewPairing(const std::string& path) {
  auto key = MediaCache::KeyOf(path);
  if (!key) return std::unexpected(key.error());
  struct stat st {};
  if (::stat(key->path.c_str(), &st) != 0) return std::unexpected(output::SysError("stat", key->path, errno));
  if (!S_ISREG(st.st_mode)) return Fail(key->path + ": not a regular file");
  auto id = newId();
  if (!id) return std::unexpected(id.error());
  return Pairing{std::move(*key), std::move(*id)};
}

PairingView ViewOf(const Pairing& p, const media::Analysis* analysis, const std::string& base) {
  PairingView v;
  v.Media = p.Media.path;
  v.Name = std::filesystem::path(p.Media.path).filename().string();
  v.Id = p.Id;
  v.Url = base + std::string(kMediaUrlPrefix) + p.Id;
  v.Size = p.Media.size;
  auto now = MediaCache::KeyOf(p.Media.path);
  v.Stale = !now || *now != p.Media;
  if (analysis != nullptr) {
    v.Analysed = true;
    v.DurationMs = analysis->DurationMs;
    v.Stream = analysis->Audio.Index;
    v.HasVideo = analysis->HasVideo;
  }
  return v;
}

text::Json ToJSON(const PairingView& v) {
  text::Json j = text::Json::object();
  j["media"] = v.Media;
  j["name"] = v.Name;
  j["id"] = v.Id;
  j["url"] = v.Url;
  j["size"] = v.Size;
  j["stale"] = v.Stale;
  j["analysed"] = v.Analysed;
  j["durationMs"] = v.DurationMs;
  j["stream"] = v.Stream;
  j["hasVideo"] = v.HasVideo;
  return j;
}

const Pairing* Pairings::Find(const std::string& file) const {
  auto it = byFile_.find(file);
  return it == byFile_.end() || !it->second ? nullptr : &*it->second;
}

bool Pairings::Decided(const std::string& file) const { return byFile_.contains(file); }

void Pairings::Set(const std::string& file, Pairing p) {
  Drop(file);
  fileById_[p.Id] = file;
  byFile_[file] = std::move(p);
}

void Pairings::Clear(const std::string& file) {
  Drop(file);
  byFile_[file] = std::nullopt;
}

void Pairings::Drop(const std::string& file) {
  auto it = byFile_.find(file);
  if (it == byFile_.end()) return;
  if (it->second) fileById_.erase(it->second->Id);
  byFile_.erase(it);
}

std::optional<std::string> Pairings::MediaOf(std::string_view id) const {
  auto it = fileById_.find(id);
  if (it == fileById_.end()) return std::nullopt;
  return byFile_.at(it->second)->Media.path;
}

}  // namespace lumora::app
