// New files of a batch flushed to stable storage in groups instead of one at a time.
//
//   GroupFlush flushes;
//   uint64_t ticket = flushes.Written();       // on a worker, once the file is written
//   auto ok = flushes.Durable(file, ticket);   // before the file is named and reported
//
// Durable returns once the file is on stable storage: at once when a flush of its file
// system made after its writing covered it, else by one flush of that file system, which
// then covers every file written there before (see output::NewFile::FlushFileSystem). A file
// with no other written file waiting, or on a file system where such a flush does not stand
// for each file's, or where it fails, is flushed by itself, so a failure is reported for the
// file it belongs to; once such a flush has failed on a file system, every later file there
// is flushed by itself. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include "output/output.h"
#include "text/error.h"

namespace lumora::app {

class GroupFlush {
 public:
  // Notes that file has been written whole; returns its ticket for Durable.
  uint64_t Written();
  // Makes file durable (see above); the flush's failure otherwise.
  Result<void> Durable(output::NewFile& file, uint64_t ticket);

 private:
  std::mutex mu_;
  uint64_t written_ = 0;                  // tickets given
  std::map<uint64_t, uint64_t> covered_;  // by device: the last ticket a flush covered
  std::set<uint64_t> failed_;             // devices where a flush of the file system failed
};

}  // namespace lumora::app
