// The sniffs of the formats that share an extension with others, or whose extension other
// programs use too (.xml, .dfxp, .scc, .stl): each looks at a file's first bytes as they are
// on disk. Pure; thread-safe.
#pragma once

#include <string_view>

namespace lumora::format {

// TTML: after an optional UTF-8 mark, XML declaration, comments, processing instructions
// and DOCTYPE, a root element named tt (with any prefix).
bool SniffTTML(std::string_view head);
// SCC: the "Scenarist_SCC V1.0" header line, after an optional UTF-8 mark.
bool SniffSCC(std::string_view head);
// EBU-STL: a code page number of digits, then "STL", a frame rate and ".01".
bool SniffSTL(std::string_view head);

}  // namespace lumora::format
