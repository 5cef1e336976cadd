#include "model/cue_key.h"

#include <functional>
#include <string_view>

#include "format/format.h"
#include "text/unicode.h"

namespace lumora::model {
namespace {

uint64_t hashText(std::string_view s) { return std::hash<std::string_view>{}(s); }

// The next field at or after i that the key counts; fields.size() when none is left.
size_t nextCounted(const CueKey& k, const Fields& fields, size_t i) {
  while (i < fields.size() && !k.Counted(i)) ++i;
  return i;
}

}  // namespace

CueKey::CueKey(const Document& d) {
  if (!format::IsScript(d.Format)) return;
  skipped_.resize(d.EventFormat.size());
  for (size_t i = 0; i < d.EventFormat.size(); ++i) {
    std::string name = text::ToLower(text::TrimSpace(d.EventFormat[i]));
    skipped_[i] = name == "start" || name == "end" || name == "text";
  }
}

uint64_t CueKey::Hash(const Entry& e) const {
  uint64_t h = HashCombine(HashCombine(0, static_cast<uint64_t>(e.Start)),
                           static_cast<uint64_t>(e.End));
  h = HashCombine(h, hashText(e.Text));
  for (size_t i = 0; i < e.Fields.size(); ++i) {
    if (Counted(i)) h = HashCombine(h, hashText(e.Fields[i]));
  }
  return h;
}

// The key quotes each text and each counted field on its own, so keys are equal exactly
// when these values are, field lists compared after the skipped positions are left out.
bool CueKey::Same(const Entry& a, const Entry& b) const {
  if (a.Start != b.Start || a.End != b.End || a.Text != b.Text) return false;
  size_t i = nextCounted(*this, a.Fields, 0), j = nextCounted(*this, b.Fields, 0);
  while (i < a.Fields.size() && j < b.Fields.size()) {
    if (a.Fields[i] != b.Fields[j]) return false;
    i = nextCounted(*this, a.Fields, i + 1);
    j = nextCounted(*this, b.Fields, j + 1);
  }
  return i == a.Fields.size() && j == b.Fields.size();
}

}  // namespace lumora::model
