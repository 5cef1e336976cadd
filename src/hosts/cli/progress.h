// The progress line of a long job on a terminal: "import  [#######.....]  12/40  a.srt"
// (a media analysis: "analysis  [###.........]  25%  film.mkv"), redrawn in place on every
// progress event and erased by the job's final event. Given no terminal it draws nothing,
// so piped and redirected output stays clean. Thread-safe.
#pragma once

#include <cstdio>
#include <mutex>

#include <string>

#include "app/records.h"

namespace lumora::cli {

class ProgressBar {
 public:
  // tty: the terminal to draw on, or nullptr to draw nothing.
  explicit ProgressBar(std::FILE* tty) : tty_(tty) {}
  // Draws a job's progress.
  void Show(const app::Progress& progress);
  // The line for a record, fitted into width columns (exposed for tests of the layout).
  static std::string Line(const app::Progress& progress, size_t width);

 private:
  size_t columns() const;
  std::mutex mu_;
  std::FILE* tty_;
};

}  // namespace lumora::cli
