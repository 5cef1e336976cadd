#include "hosts/cli/lines.h"

namespace lumora::cli {

void LineWriter::Write(std::string_view line) {
  std::lock_guard lock(mu_);
  std::fwrite(line.data(), 1, line.size(), stream_);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

}  // namespace lumora::cli
