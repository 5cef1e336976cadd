// Which reader a file goes to: by its extension, and for the extensions several formats
// share by its first lines. Internal to the parser.
//   .sub: MicroDVD ({1}{25}...) or SubViewer ([INFORMATION], 00:00:01.00,00:00:02.00,
//         [00:00:01]); a VobSub .sub (an MPEG program stream, 00 00 01 BA) is refused as
//         image subtitles
//   .txt: MPL2 ([12][34]...), TMPlayer (00:00:01:...) or MicroDVD
#pragma once

#include <string>
#include <string_view>

#include "text/error.h"

namespace lumora::parser {

// The extensions read, each with its format when there is one and "" when its content
// decides.
bool knownExtension(std::string_view ext);
// The format of a file of extension ext from its raw bytes, before decoding: the format
// itself, "" when the decoded text must decide, or an error (VobSub).
Result<std::string> formatByName(std::string_view ext, std::string_view bytes);
// The format of decoded text of a shared extension; fails with "unsupported format: EXT"
// when it is none of its formats.
Result<std::string> formatByContent(std::string_view ext, std::string_view text);

}  // namespace lumora::parser
