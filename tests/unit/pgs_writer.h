// A few PGS display sets written by hand, for the tests of bad input and the fuzzer's
// seeds: one object of w x h pixels of palette indices with its palette, or a clear.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumora::testing {

struct PgsEntry {
  uint8_t id, y, cr, cb, alpha;
};

inline void Put16(std::string& s, unsigned v) { s += char(v >> 8), s += char(v & 255); }

inline std::string PgsSegment(uint8_t type, uint32_t pts, const std::string& payload) {
  std::string s = "PG";
  for (uint32_t t : {pts, pts})
    for (int k = 3; k >= 0; k--) s += char(t >> (8 * k) & 255);
  s += char(type);
  Put16(s, unsigned(payload.size()));
  return s + payload;
}

// Run-length codes each row: literal pixels, runs of colour 0, and an end of line.
inline std::string PgsRle(const std::vector<uint8_t>& px, int w, int h) {
  std::string out;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      uint8_t c = px[size_t(y) * w + x];
      if (c != 0) out += char(c);
      else out += '\0', out += char(1);
    }
    out += '\0', out += '\0';
  }
  return out;
}

// A display set at ms showing the object at (x, y) on a 1920x1080 frame, or (w == 0) a clear.
inline std::string PgsDisplaySet(uint32_t ms, int x, int y, int w, int h,
                                 const std::vector<uint8_t>& px,
                                 const std::vector<PgsEntry>& palette, bool forced = false) {
  uint32_t pts = ms * 90;
  std::string pcs;
  Put16(pcs, 1920), Put16(pcs, 1080), pcs += char(0x10), Put16(pcs, 0);
  pcs += char(w ? 0x80 : 0), pcs += '\0', pcs += '\0', pcs += char(w ? 1 : 0);
  if (w) Put16(pcs, 0), pcs += '\0', pcs += char(forced ? 0x40 : 0), Put16(pcs, x), Put16(pcs, y);
  std::string out = PgsSegment(0x16, pts, pcs);
  std::string wds(1, '\1');
  wds += '\0', Put16(wds, x), Put16(wds, y), Put16(wds, w ? w : 1), Put16(wds, h ? h : 1);
  out += PgsSegment(0x17, pts, wds);
  if (w) {
    std::string pds(2, '\0');
    for (const PgsEntry& e : palette)
      pds += char(e.id), pds += char(e.y), pds += char(e.cr), pds += char(e.cb), pds += char(e.alpha);
    out += PgsSegment(0x14, pts, pds);
    std::string data = PgsRle(px, w, h);
    std::string ods;
    Put16(ods, 0), ods += '\0', ods += char(0xC0);
    uint32_t len = uint32_t(data.size() + 4);
    ods += char(len >> 16), ods += char(len >> 8 & 255), ods += char(len & 255);
    Put16(ods, w), Put16(ods, h);
    out += PgsSegment(0x15, pts, ods + data);
  }
  return out + PgsSegment(0x80, pts, "");
}

}  // namespace lumora::testing
