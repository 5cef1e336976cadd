#include "app/media_cache.h"

#include <sys/stat.h>

#include <cerrno>

#include "output/files.h"

namespace lumora::app {

Result<FileKey> FileKeyOf(const std::string& path) {
  std::string abs = output::AbsPath(path);
  struct stat st {};
  if (::stat(abs.c_str(), &st) != 0) return std::unexpected(output::SysError("stat", abs, errno));
  int64_t ns = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  return FileKey{abs, static_cast<int64_t>(st.st_size), ns};
}

}  // namespace lumora::app
