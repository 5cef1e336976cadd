// For tests of one writer: the whole output of a writer that hands its text on in small
// pieces (so that the cuts between pieces are exercised too), and a SubRip document of
// given cues to write.
#pragma once

#include <string>
#include <vector>

#include "convert/writer.h"
#include "model/model.h"
#include "text/error.h"

namespace lumora::testing {

// write(chunks) with pieces of `piece` bytes, gathered.
template <class Write>
Result<std::string> gathered(Write&& write, size_t piece = 256) {
  std::string all;
  convert::Chunks chunks(
      [&all](std::string& p) -> Result<void> {
        all += p;
        return {};
      },
      piece);
  if (auto ok = write(chunks); !ok) return std::unexpected(ok.error());
  return all;
}

inline model::Document srt(std::vector<model::Entry> entries) {
  model::Document d;
  d.Format = "srt";
  d.Entries = std::move(entries);
  return d;
}

}  // namespace lumora::testing
