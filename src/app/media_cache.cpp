#include "app/media_cache.h"

#include <sys/stat.h>

#include <cerrno>

#include "output/files.h"

namespace lumora::app {

Result<MediaCache::Key> MediaCache::KeyOf(const std::string& path) {
  std::string abs = output::AbsPath(path);
  struct stat st {};
  if (::stat(abs.c_str(), &st) != 0) return std::unexpected(output::SysError("stat", abs, errno));
  int64_t ns = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  return Key{abs, static_cast<int64_t>(st.st_size), ns};
}

std::shared_ptr<const media::Analysis> MediaCache::Find(const std::string& path) const {
  auto key = KeyOf(path);
  if (!key) return nullptr;
  std::lock_guard lock(mu_);
  for (const auto& [k, a] : kept_) {
    if (k == *key) return a;
  }
  return nullptr;
}

void MediaCache::Put(Key key, std::shared_ptr<const media::Analysis> a) {
  std::lock_guard lock(mu_);
  std::erase_if(kept_, [&](const auto& e) { return e.first.path == key.path; });
  kept_.emplace_back(std::move(key), std::move(a));
  while (kept_.size() > kKeep) kept_.pop_front();
}

}  // namespace lumora::app
