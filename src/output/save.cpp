// Save: a new output file beside nothing it could harm, or a guarded replacement of the
// source. The only call that changes an existing name is the exchange at the end of
// replaceSource (undone when the source changed); every other write goes to a file this
// code has just created, which gets a name only once it is whole and only a free one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>  // renameat2
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "format/format.h"
#include "output/files.h"
#include "output/output.h"
#include "output/place.h"
#include "output/testing.h"
#include "text/format.h"
#include "text/sha256.h"
#include "text/unicode.h"

namespace lumora::output {

namespace testing {
namespace {
std::function<void(Step)>& hook() {
  static std::function<void(Step)> h;
  return h;
}
}  // namespace
void SetHook(std::function<void(Step)> h) { hook() = std::move(h); }
}  // namespace testing

namespace {

constexpr int kMaxNames = 9999;
constexpr std::string_view kReadOnly =
    "the original is read-only; make it writable to replace it";
constexpr std::string_view kOtherNames =
    "the file has other names (hard links); they keep the old content";

void reach(testing::Step step) {
  if (testing::hook()) testing::hook()(step);
}

// The extension with its dot: from the last "." after the last "/" or "\", else "".
std::string_view extension(std::string_view path) {
  size_t dot = path.rfind('.');
  size_t sep = path.find_last_of("/\\");
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return {};
  return path.substr(dot);
}

std::string parentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Result<NewFile> WriteNew(std::string_view source, std::string_view folder,
                         std::string_view suffix, std::string_view format,
                         const Producer& bytes, bool flush) {
  return WriteNewWith(
      source, folder, suffix, format,
      [&bytes](int fd, const std::string& label) { return WriteOnly(fd, label, bytes); }, flush);
}

Result<NewFile> WriteNewWith(std::string_view source, std::string_view folder,
                             std::string_view suffix, std::string_view format,
                             const FileWriter& write, bool flush) {
  if (folder.empty()) return Fail("select an output folder first");
  // Check the name first, so that a refused save does not even create the folder.
  auto first = Candidate(source, folder, suffix, format, 1);
  if (!first) return std::unexpected(first.error());
  if (auto ok = MakeDirs(std::string(folder), 0755); !ok) return std::unexpected(ok.error());
  auto file = Unplaced::Open(parentOf(*first), 0644, *first);
  if (!file) return std::unexpected(file.error());
  if (auto ok = write(file->fd(), *first); !ok) return std::unexpected(ok.error());
  if (flush) {
    if (auto ok = SyncFile(file->fd(), *first); !ok) return std::unexpected(ok.error());
  }
  struct stat st {};
  if (::fstat(file->fd(), &st) != 0) return std::unexpected(SysError("stat", *first, errno));
  NewFile made(std::make_unique<Unplaced>(std::move(*file)), std::string(source),
               std::string(folder), std::string(suffix), std::string(format));
  made.flushed_ = flush;
  made.device_ = static_cast<uint64_t>(st.st_dev);
  return made;
}

Result<void> NewFile::Flush() {
  if (!file_) return Fail("the file was placed already");
  if (!flushed_) {
    if (auto ok = SyncFile(file_->fd(), file_->label()); !ok) return ok;
    flushed_ = true;
  }
  return {};
}

Result<bool> NewFile::FlushFileSystem() {
  if (!file_) return Fail("the file was placed already");
  if (!FileSystemFlushCovers(file_->fd())) return false;
  if (auto ok = SyncFileSystem(file_->fd(), file_->label()); !ok) {
    return std::unexpected(ok.error());
  }
  flushed_ = true;
  return true;
}

// The first free name is taken, so files named in order get the names a save of each in
// turn would give them.
Result<std::string> NewFile::Place() {
  if (!file_) return Fail("the file was placed already");
  if (auto ok = Flush(); !ok) return std::unexpected(ok.error());
  std::string sourceKey = text::ToLower(AbsPath(source_));
  for (int n = 1; n <= kMaxNames; ++n) {
    auto path = Candidate(source_, folder_, suffix_, format_, n);
    if (!path) return path;
    if (text::ToLower(AbsPath(*path)) == sourceKey) return Fail("output cannot equal source");
    auto placed = file_->Place(*path);
    if (!placed) return std::unexpected(placed.error());
    if (*placed) {
      file_.reset();
      return path;
    }
  }
  return Fail("too many filename collisions");
}

NewFile::NewFile(std::unique_ptr<Unplaced> file, std::string source, std::string folder,
                 std::string suffix, std::string format)
    : file_(std::move(file)), source_(std::move(source)), folder_(std::move(folder)),
      suffix_(std::move(suffix)), format_(std::move(format)) {}
NewFile::NewFile(NewFile&&) noexcept = default;
NewFile& NewFile::operator=(NewFile&&) noexcept = default;
NewFile::~NewFile() = default;

namespace {

Result<std::string> saveNew(std::string_view source, std::string_view folder,
                            std::string_view suffix, std::string_view format,
                            const Producer& bytes) {
  auto file = WriteNew(source, folder, suffix, format, bytes);
  if (!file) return std::unexpected(file.error());
  return file->Place();
}

// Writes old, whole, to the first free name of source.bak, source.bak.2, ... (mode 0600).
Result<std::string> writeBackup(const std::string& source, std::string_view old) {
  auto backupName = [&source](int k) {
    return k >= 2 ? source + ".bak." + text::Itoa(k) : source + ".bak";
  };
  auto file = Unplaced::Open(parentOf(source), 0600, backupName(1));
  if (!file) return std::unexpected(file.error());
  if (auto ok = file->Write(Whole(old)); !ok) return Wrap("backup failed", ok.error());
  for (int k = 1; k <= kMaxNames; ++k) {
    auto placed = file->Place(backupName(k));
    if (!placed) return std::unexpected(placed.error());
    if (*placed) return backupName(k);
  }
  return Fail("unable to create backup");
}

// Gives the replacement the replaced file's owner and group where the process may (a
// group of its own at least), then its permission bits.
Result<void> keepOwnership(int fd, const std::string& label, const struct stat& info) {
  if (::fchown(fd, info.st_uid, info.st_gid) != 0) (void)!::fchown(fd, -1, info.st_gid);
  if (::fchmod(fd, info.st_mode & 0777) != 0) return std::unexpected(SysError("chmod", label, errno));
  return {};
}

// The file a source path names: through symbolic links, so that the link keeps pointing at
// the new content.
Result<std::string> resolve(const std::string& source) {
  char buf[PATH_MAX];
  if (::realpath(source.c_str(), buf) == nullptr) {
    return std::unexpected(SysError("open", source, errno));
  }
  return std::string(buf);
}

// Flushes the folder entry of the rename; the replacement is already complete without it.
void syncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether what was swapped out of the source's place (now at path, with status out) holds
// exactly old. read is the status of the file last compared with old; quiet says that this
// file, unchanged, was still in place just before the exchange. Then the same file with the
// same size and modification time holds the same bytes (the exchange itself changes only
// its change time); anything else is read and compared.
bool holdsOld(const std::string& path, const struct stat& out, const struct stat& read,
              bool quiet, std::string_view old) {
  if (!S_ISREG(out.st_mode) || out.st_size != static_cast<off_t>(old.size())) return false;
  if (quiet && out.st_dev == read.st_dev && out.st_ino == read.st_ino &&
      sameTime(out.st_mtim, read.st_mtim)) {
    return true;
  }
  auto bytes = ReadFile(path);
  return bytes && *bytes == old;
}

// Whether the file at path is still, unchanged, the one whose status read describes.
bool untouched(const std::string& path, const struct stat& read) {
  struct stat now {};
  return ::lstat(path.c_str(), &now) == 0 && now.st_dev == read.st_dev &&
         now.st_ino == read.st_ino && now.st_size == read.st_size &&
         sameTime(now.st_mtim, read.st_mtim) && sameTime(now.st_ctim, read.st_ctim);
}

Error changedWhileSaving(const std::string& backup) {
  return Error{"source changed while saving; backup retained at " + backup};
}

Error replaceFailed(const std::string& backup, const std::string& temp,
                    const std::string& target, int err) {
  Error cause = SysError("rename", temp + " " + target, err);
  return Error{"replace failed; backup retained at " + backup + ": " + cause.message};
}

// Puts the file named temp in target's place in one step, and checks that what it took
// the place of holds exactly old (read, quiet: see holdsOld). When it does not, the two
// are swapped back and the source keeps whatever another program put there; temp's name
// then holds the new bytes again, or, should the swap back fail, what was swapped out.
Result<void> swapIn(Unplaced& file, const std::string& temp, const std::string& target,
                    const struct stat& read, std::string_view old, const std::string& backup) {
  bool quiet = untouched(target, read);
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) {
      return std::unexpected(replaceFailed(backup, temp, target, errno));
    }
    // No exchange on this file system: the comparison just made is the last word.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      return std::unexpected(replaceFailed(backup, temp, target, errno));
    }
    file.ForgetTemporaryName();
    return {};
  }
  struct stat out {};
  bool gone = ::lstat(temp.c_str(), &out) != 0;
  bool folder = !gone && S_ISDIR(out.st_mode);
  if (!gone && !folder && holdsOld(temp, out, read, quiet, old)) return {};
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
    file.ForgetTemporaryName();
    return Fail(changedWhileSaving(backup).message + "; the version found in its place is at " +
                temp);
  }
  // A folder cannot be replaced by a file, as a plain rename would have said.
  if (folder) return std::unexpected(replaceFailed(backup, temp, target, EISDIR));
  return std::unexpected(changedWhileSaving(backup));
}

Result<std::string> replaceSource(const std::string& source, std::string_view format,
                                  const Producer& bytes, bool confirm, std::string* warning,
                                  std::string_view sourceHash) {
  if (!confirm) return Fail("replacing the original requires explicit confirmation");
  const format::Format* row = format::FindWritten(format);
  if (row == nullptr) return Fail("unsupported output format");
  std::string_view ext = extension(source);  // with its dot, or empty
  if (ext.empty() || !std::ranges::any_of(row->Extensions, [&](std::string_view e) {
        return text::EqualFoldASCII(ext.substr(1), e);
      })) {
    return Fail("replace original requires the same file format");
  }
  reach(testing::Step::SourceRead);
  auto target = resolve(source);
  if (!target) return target;
  struct stat info {};
  auto old = ReadFile(*target, &info);
  if (!old) return old;
  // What the caller's document was read from must be what is backed up and compared: a
  // change (or a link put in the source's place) since then would otherwise be backed up
  // and overwritten with a fix of the older bytes.
  if (!sourceHash.empty() && text::SHA256Hex(*old) != sourceHash) {
    return Fail("source changed while saving");
  }
  if ((info.st_mode & 0222) == 0) return Fail(std::string(kReadOnly));
  auto backup = writeBackup(source, *old);
  if (!backup) return backup;
  reach(testing::Step::BackupWritten);
  std::string dir = parentOf(*target);
  std::string label = (dir == "/" ? "" : dir) + "/.lumora-*";
  {
    auto file = Unplaced::Open(dir, 0600, label);
    if (!file) return std::unexpected(file.error());
    if (auto ok = keepOwnership(file->fd(), label, info); !ok) return std::unexpected(ok.error());
    if (auto ok = file->Write(bytes); !ok) return std::unexpected(ok.error());
    reach(testing::Step::TempWritten);
    struct stat read {};
    auto now = ReadFile(*target, &read);
    if (!now) return now;
    if (*now != *old) return std::unexpected(changedWhileSaving(*backup));
    auto temp = file->TemporaryName();
    if (!temp) return std::unexpected(temp.error());
    reach(testing::Step::BeforeRename);
    if (auto ok = swapIn(*file, *temp, *target, read, *old, *backup); !ok) {
      return std::unexpected(ok.error());
    }
  }  // the temporary name, now holding the old bytes (kept in the backup), goes here:
     // before the folder's flush, which would leave it behind for as long as it takes
  syncFolder(dir);
  if (info.st_nlink > 1 && warning != nullptr) *warning = kOtherNames;
  return source;
}

}  // namespace

Result<std::string> Save(std::string_view source, std::string_view folder,
                         std::string_view suffix, std::string_view format, bool replace,
                         const Producer& produce, bool confirm, std::string* warning,
                         std::string_view sourceHash) {
  if (replace) {
    return replaceSource(std::string(source), format, produce, confirm, warning, sourceHash);
  }
  return saveNew(source, folder, suffix, format, produce);
}

Result<std::string> Save(std::string_view source, std::string_view folder,
                         std::string_view suffix, std::string_view format, bool replace,
                         std::string_view bytes, bool confirm, std::string* warning,
                         std::string_view sourceHash) {
  return Save(source, folder, suffix, format, replace, Whole(bytes), confirm, warning,
              sourceHash);
}

}  // namespace lumora::output
