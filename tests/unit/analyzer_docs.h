// Small documents for the scanner's tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/model.h"

namespace lumora::analyzer {

inline model::Entry cue(int64_t index, int64_t start, int64_t end, std::string text = "Hello") {
  model::Entry e;
  e.Index = index;
  e.Start = start;
  e.End = end;
  e.Text = std::move(text);
  return e;
}

inline model::Document doc(std::vector<model::Entry> entries, std::string format = "srt") {
  model::Document d;
  d.Format = std::move(format);
  d.Entries = std::move(entries);
  return d;
}

}  // namespace lumora::analyzer
