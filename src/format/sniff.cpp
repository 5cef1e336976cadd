#include "format/sniff.h"

namespace lumora::format {

bool SniffTTML(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  size_t i = 0;
  while (i < head.size()) {
    size_t lt = head.find('<', i);
    if (lt == std::string_view::npos || lt + 1 >= head.size()) return false;
    if (head.substr(i, lt - i).find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
    char next = head[lt + 1];
    if (next == '?' || next == '!') {
      std::string_view close = head.substr(lt, 4) == "<!--" ? "-->" : ">";
      size_t end = head.find(close, lt);
      if (end == std::string_view::npos) return false;
      i = end + close.size();
      continue;
    }
    size_t nameEnd = head.find_first_of(" \t\r\n/>", lt + 1);
    std::string_view name = head.substr(lt + 1, nameEnd == std::string_view::npos
                                                    ? std::string_view::npos
                                                    : nameEnd - lt - 1);
    size_t colon = name.find(':');
    if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return name == "tt";
  }
  return false;
}

bool SniffSCC(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  return head.starts_with("Scenarist_SCC V1.0");
}

bool SniffSTL(std::string_view head) {
  if (head.size() < 11) return false;
  std::string_view cpn = head.substr(0, 3), dfc = head.substr(3, 8);
  bool digits = cpn.find_first_not_of("0123456789 ") == std::string_view::npos;
  return digits && dfc.starts_with("STL") && dfc.ends_with(".01");
}

}  // namespace lumora::format
