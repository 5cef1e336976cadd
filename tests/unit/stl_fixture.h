// Builds EBU-STL files for tests from the fields of the standard's tables: a GSI block
// from "key=value" fields (every other field blank, the counts as given), and TTI blocks
// from their fields. Independent of Lumora's writer, so the reader is held to the layout
// rather than to another part of the program.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/stl_layout.h"

namespace lumora::testing::stl {

inline std::string gsi(const std::map<std::string, std::string>& fields) {
  std::string block(1024, ' ');
  for (const auto& f : model::stl::kGSI) {
    auto it = fields.find(std::string(f.key));
    if (f.key.empty() || it == fields.end()) continue;
    block.replace(f.offset, std::min(it->second.size(), f.length), it->second.substr(0, f.length));
  }
  return block;
}

struct TTI {
  int sn = 0;
  uint8_t ebn = 0xFF;
  uint8_t in[4] = {0, 0, 0, 0};
  uint8_t out[4] = {0, 0, 0, 0};
  uint8_t vp = 22, jc = 2, cf = 0;
  std::string text;  // the text field's bytes; the rest is filled with 8F
};

inline std::string tti(const TTI& t) {
  std::string b(128, '\x8F');
  b[0] = 0;
  b[1] = static_cast<char>(t.sn & 0xFF);
  b[2] = static_cast<char>(t.sn >> 8);
  b[3] = static_cast<char>(t.ebn);
  b[4] = 0;
  for (int i = 0; i < 4; ++i) {
    b[5 + i] = static_cast<char>(t.in[i]);
    b[9 + i] = static_cast<char>(t.out[i]);
  }
  b[13] = static_cast<char>(t.vp);
  b[14] = static_cast<char>(t.jc);
  b[15] = static_cast<char>(t.cf);
  b.replace(16, std::min<size_t>(t.text.size(), 112), t.text.substr(0, 112));
  return b;
}

inline std::string file(const std::map<std::string, std::string>& fields, const std::vector<TTI>& blocks) {
  std::string out = gsi(fields);
  for (const TTI& t : blocks) out += tti(t);
  return out;
}

}  // namespace lumora::testing::stl
