// A file that gets its final name only once it is whole. It is written without a name
// (O_TMPFILE) or, on a file system without unnamed files, under a ".lumora-*" temporary name
// in the same folder, flushed, and then linked under a name that nothing holds: a reader of
// the folder never sees a partial file under a final name, and an existing file is never
// overwritten. Whatever temporary name it had is removed when the object goes away.
#pragma once

#include <sys/types.h>

#include <string>

#include "output/output.h"
#include "text/error.h"

namespace lumora::output {

class Unplaced {
 public:
  // Opens the file in folder dir with mode (less the umask). label names the file in the
  // messages of opening and writing ("open /out/x.srt: Permission denied").
  static Result<Unplaced> Open(const std::string& dir, mode_t mode, std::string label);

  Unplaced(Unplaced&& other) noexcept;
  Unplaced& operator=(Unplaced&&) = delete;
  ~Unplaced();

  int fd() const { return fd_; }
  const std::string& label() const { return label_; }

  // Writes all of produce's pieces and, with flush, flushes them to stable storage.
  Result<void> Write(const Producer& produce, bool flush = true);

  // Gives the whole file the name path (in the folder it was opened in) unless something,
  // even a dangling link, has that name: false then, and the file stays unplaced.
  Result<bool> Place(const std::string& path);

  // A ".lumora-*" name for the file in its folder, removed when the object goes away (a
  // file put under that name by a later exchange goes with it). Returns the name.
  Result<std::string> TemporaryName();

  // Forgets the temporary name, so that whatever it names now is kept.
  void ForgetTemporaryName() { temp_.clear(); }

 private:
  Unplaced(int fd, std::string dir, std::string temp, std::string label)
      : fd_(fd), dir_(std::move(dir)), temp_(std::move(temp)), label_(std::move(label)) {}
  Result<bool> link(const std::string& path);

  int fd_ = -1;
  std::string dir_;
  std::string temp_;  // the temporary name; "" for an unnamed file (or once placed)
  std::string label_;
};

}  // namespace lumora::output
