#include "hosts/cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "text/format.h"

namespace lumora::cli {
namespace {

constexpr size_t kBarWidth = 24;

// Keeps the end of a long path, where the file name is.
std::string tail(const std::string& s, size_t width) {
  if (s.size() <= width) return s;
  if (width <= 3) return std::string(width, '.');
  // Three columns go to the dots. The loop then steps over UTF-8 continuation bytes, so the kept
  // end never starts inside a character.
  size_t from = s.size() - (width - 3);
  while (from < s.size() && (static_cast<unsigned char>(s[from]) & 0xC0) == 0x80) ++from;
  return "..." + s.substr(from);
}

// How far a job is, as a person reads it: files done of all ("12/40"), or for a media
// analysis, whose records count thousandths of the media, a percentage ("37%").
std::string count(const app::Progress& p) {
  if (p.Kind == "analysis") {
    int64_t percent = p.Total > 0 ? std::clamp<int64_t>(p.Done, 0, p.Total) * 100 / p.Total : 0;
    return std::to_string(percent) + "%";
  }
  return std::to_string(p.Done) + "/" + std::to_string(p.Total);
}

}  // namespace

std::string ProgressBar::Line(const app::Progress& p, size_t width) {
  int64_t done = p.Done, total = p.Total;
  size_t filled = total > 0 ? static_cast<size_t>(std::clamp<int64_t>(done, 0, total)) *
                                  kBarWidth / static_cast<size_t>(total)
                            : 0;
  std::string line = p.Kind;
  line.resize(std::max<size_t>(line.size(), 6), ' ');
  line += "  [" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]  " +
          count(p);
  std::string current = text::Escape(p.Current);
  if (!current.empty() && line.size() + 2 < width) {
    line += "  " + tail(current, width - line.size() - 2);
  }
  if (line.size() > width) line.resize(width);
  return line;
}

size_t ProgressBar::columns() const {
  winsize ws{};
  // The last column stays free: a line that wrapped could not be erased by "\r", which returns
  // only to the start of its current row.
  if (ioctl(fileno(tty_), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col - 1;
  return 79;
}

void ProgressBar::Show(const app::Progress& progress) {
  if (!tty_) return;
  std::lock_guard lock(mu_);
  std::string out = "\r\x1b[K";
  if (!progress.Finished) out += Line(progress, columns());
  std::fwrite(out.data(), 1, out.size(), tty_);
  std::fflush(tty_);
}

}  // namespace lumora::cli
