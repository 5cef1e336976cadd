// Putting written bytes on disk without losing data.
//
// A new-file save creates "<stem><suffix>.<format>" (then " (2)", " (3)" ... on collision)
// in the output folder with exclusive creation: an existing file is never opened for
// writing, and no file appears under its name before it is whole (see place.h). A
// replacement (replace and confirm both set) refuses a source without any write permission
// bit, first writes a byte-for-byte backup "<source>.bak" (".bak.2" ...), then writes the
// new bytes to a ".lumora-*" file beside the file the source names (through a symbolic
// link, the file it points to), gives it the source's owner (where the process may) and
// permission bits, checks that the source still holds the bytes read at the start, and
// exchanges the two in one step. What was exchanged out must still be exactly those bytes;
// otherwise the exchange is undone and the save fails with "source changed while saving".
// That exchange is the only way an existing file is ever changed.
//
// On failure: no new file or backup is left under its name unless whole, no temporary file
// survives, a created backup stays, and the source is untouched. Refusals (bad arguments,
// missing confirmation, a read-only source) happen before anything on disk is touched.
// File-system failures read like "open /path/x.srt: Permission denied".
//
// No locks and no state; concurrent saves are safe against each other and against other
// programs choosing names in the same folder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "text/error.h"

namespace lumora::output {

// Whether ext (any letter case) is a video container's extension a copy of a video file
// may be written with: mkv, mk3d, webm, mp4, m4v, mov, ts, m2ts, mts, avi.
bool IsContainerFormat(std::string_view ext);
// Those extensions, lower case, in that order.
std::span<const std::string_view> ContainerFormats();

// The n-th (from 1) candidate output path for source in folder: the source's file name
// without its extension, the suffix, " (n)" from n = 2 on, "." and the format's first
// extension (format::Format::Extensions), or for a copy of a video file its extension as
// given (IsContainerFormat).
//   Candidate("/subs/Movie.en.srt", "/out", "_fixed", "ass", 3) -> "/out/Movie.en_fixed (3).ass"
Result<std::string> Candidate(std::string_view source, std::string_view folder,
                              std::string_view suffix, std::string_view format, int64_t n);

// Writes bytes as a new file (replace false) or replaces source (replace true, confirm
// required). Returns the path written: the new file, or source itself when replacing.
// warning, when given, receives what the user should know of a save that succeeded (the
// replaced file had other names, which keep the old content), or stays as it was.
// sourceHash, when not empty, is the lower-case hex SHA-256 of the source as the caller
// read it: a replacement whose own first read of the source (through a link, of the file it
// points to) gives other bytes refuses with "source changed while saving" before it writes
// anything.
Result<std::string> Save(std::string_view source, std::string_view folder,
                         std::string_view suffix, std::string_view format, bool replace,
                         std::string_view bytes, bool confirm, std::string* warning = nullptr,
                         std::string_view sourceHash = {});

// Save for bytes made while they are written, so a large file need not be held whole:
// produce calls its argument with each piece in order and returns its first failure (or
// its own). Whatever produce fails with is returned unchanged, and the file being written
// is removed as for any failed write.
using Piece = std::function<Result<void>(std::string_view piece)>;
using Producer = std::function<Result<void>(const Piece& write)>;
Result<std::string> Save(std::string_view source, std::string_view folder,
                         std::string_view suffix, std::string_view format, bool replace,
                         const Producer& produce, bool confirm, std::string* warning = nullptr,
                         std::string_view sourceHash = {});

class Unplaced;

// A new-file save in two steps, so that files can be written side by side and still be
// named in a fixed order: WriteNew makes the file whole and flushed under no name (refusing
// as Save does), and Place gives it the first free name, as Save would at that moment. A
// NewFile dropped unplaced leaves nothing behind.
//
// WriteNew with flush false leaves the flush to the caller, so that one flush can serve a
// group of files: Flush flushes this file by itself; FlushFileSystem flushes the whole file
// system it is on, which stands for the flush of every file written there before the call
// (and then of this one) where FileSystemFlushCovers says so, and answers false, flushing
// nothing, elsewhere; SetFlushed records that another file's FlushFileSystem covered this
// one. Place flushes a file that is not flushed yet first: no file is named before it is on
// stable storage.
class NewFile {
 public:
  NewFile(NewFile&&) noexcept;
  NewFile& operator=(NewFile&&) noexcept;
  ~NewFile();
  // The path the file now has. Fails when it has one already.
  Result<std::string> Place();

  bool Flushed() const { return flushed_; }
  Result<void> Flush();
  Result<bool> FlushFileSystem();
  void SetFlushed() { flushed_ = true; }
  // The file system the file is on (st_dev).
  uint64_t Device() const { return device_; }

 private:
  friend Result<NewFile> WriteNewWith(std::string_view, std::string_view, std::string_view,
                                      std::string_view,
                                      const std::function<Result<void>(int, const std::string&)>&,
                                      bool);
  NewFile(std::unique_ptr<Unplaced> file, std::string source, std::string folder,
          std::string suffix, std::string format);
  std::unique_ptr<Unplaced> file_;
  std::string source_, folder_, suffix_, format_;
  bool flushed_ = true;
  uint64_t device_ = 0;
};
Result<NewFile> WriteNew(std::string_view source, std::string_view folder,
                         std::string_view suffix, std::string_view format,
                         const Producer& produce, bool flush = true);

// WriteNew for a file that its writer seeks in (a video container, whose index is written
// last): write gets the new file's descriptor (empty, open for writing, its offset never
// used) and the path that names it in messages; whatever it fails with is returned
// unchanged and the file is dropped. With flush, as for WriteNew, the file is on stable
// storage before WriteNewWith returns.
using FileWriter = std::function<Result<void>(int fd, const std::string& label)>;
Result<NewFile> WriteNewWith(std::string_view source, std::string_view folder,
                             std::string_view suffix, std::string_view format,
                             const FileWriter& write, bool flush = true);

// The producer of bytes in one piece (bytes must outlive it).
inline Producer Whole(std::string_view bytes) {
  return [bytes](const Piece& write) { return write(bytes); };
}

}  // namespace lumora::output
