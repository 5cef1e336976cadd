// The file-system steps Save is built from. Every failure carries the platform's text after
// the operation and the path: "open /out/x.srt: Permission denied".
// Nothing here opens an existing file for writing: files are only ever created.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "output/output.h"
#include "text/error.h"

namespace lumora::output {

// "op path: reason" for the error number err.
Error SysError(std::string_view op, std::string_view path, int err);

// Creates path exclusively (write-only; fails when anything, even a dangling link, is
// there). Returns the descriptor, or -errno.
int CreateExclusive(const std::string& path, mode_t mode);

// Writes all of produce's pieces to fd in order and flushes them to stable storage; fd stays
// open. Returns the first failure (produce's own unchanged). path names the file in messages.
Result<void> WriteSync(int fd, const std::string& path, const Producer& produce);
// WriteSync without the flush: the bytes are written, not yet on stable storage.
Result<void> WriteOnly(int fd, const std::string& path, const Producer& produce);
// Flushes fd's file to stable storage: "sync PATH: reason" on failure.
Result<void> SyncFile(int fd, const std::string& path);
// Whether one flush of the whole file system that fd's file is on (SyncFileSystem) puts on
// stable storage every file written there before it and fails when writing any of them
// failed: a local disk file system (ext4, XFS, Btrfs, F2FS; tmpfs holds nothing to flush)
// on a kernel that reports such failures to syncfs (Linux 5.8 on). Anywhere else, each file
// must be flushed by itself.
bool FileSystemFlushCovers(int fd);
// Flushes the whole file system that fd's file is on: "sync PATH: reason" on failure.
Result<void> SyncFileSystem(int fd, const std::string& path);

// Writes all of bytes to fd, flushes it to stable storage and closes it (always). Returns
// the first failure: writing or flushing, else closing. path names the file in messages.
Result<void> WriteSyncClose(int fd, const std::string& path, std::string_view bytes);
// The same for bytes made while writing: produce's pieces go to fd in order, and its own
// failure is returned unchanged.
Result<void> WriteSyncClose(int fd, const std::string& path, const Producer& produce);

// The whole content of a file, read as parser::Source reads (no devices, a bounded size);
// info, when given, receives the file's status (mode, owner); stop ends a wait for a pipe's
// writer ("context canceled").
Result<std::string> ReadFile(const std::string& path, struct stat* info = nullptr,
                             std::stop_token stop = {});
// ReadFile of a file of the configuration folder, which may not be there yet: nullopt when
// nothing at all is at path (so a missing file is "none yet", and any other failure is one).
// Only a regular file (or a link to one) is read: anything else is refused before a byte is
// read, without waiting: "open PATH: a named pipe; configuration files must be regular files".
Result<std::optional<std::string>> ReadFileIfThere(const std::string& path);
// A user's configuration file read by parse (bytes -> Result<T>): T{} when nothing is at path
// yet; a read or parse failure as "<what> <path>: <message>".
template <class T, class Parse>
Result<T> LoadUserFile(const std::string& path, std::string_view what, Parse parse) {
  Result<T> got = T{};
  if (auto bytes = ReadFileIfThere(path); !bytes) {
    got = std::unexpected(bytes.error());
  } else if (*bytes) {
    got = parse(**bytes);
  }
  if (!got) return Fail(std::string(what) + " " + path + ": " + got.error().message);
  return got;
}

// The file path names: through symbolic links when they lead to one, else path itself.
std::string ThroughLinks(const std::string& path);

// Replaces the small file at path (or creates it) with bytes: creates its folder and missing
// parents with folderMode, writes a new "<tempStem>-XXXXXX" file beside it, flushes it and
// renames it over path, or over the file a symbolic link at path leads to (the link stays).
// On failure path is untouched and no temporary file remains.
Result<void> ReplaceFile(const std::string& path, std::string_view bytes,
                         std::string_view tempStem, mode_t folderMode);

// Moves the file at path (whatever it is) to the first free name of path + suffix, then
// " (2)", " (3)" ..., never over an existing name; returns the name it got.
Result<std::string> MoveAside(const std::string& path, std::string_view suffix);

// Creates path and its missing parents with mode; existing folders are fine.
Result<void> MakeDirs(const std::string& path, mode_t mode);

// Lexical cleaning: no "." or ".." parts, no doubled or trailing "/"; "" becomes ".".
std::string CleanPath(std::string_view path);
// The cleaned absolute form of path (relative paths are taken from the working folder).
std::string AbsPath(std::string_view path);

}  // namespace lumora::output
