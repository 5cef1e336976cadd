// The sniffs of the everyday formats that share an extension (.sub, .txt), on a file's first bytes as
// they are on disk (format::kSniffBytes of them; a UTF-8 mark is skipped, UTF-16 with a
// mark is read as its ASCII). Each looks at the first 20 lines that hold anything.
//   VobSub    (.sub): an MPEG program stream, 00 00 01 BA
//   MicroDVD  (.sub, .txt): {12}{34}...
//   SubViewer (.sub): [INFORMATION], 00:00:01.00,00:00:02.00, or SubViewer 1's [00:00:01]
//   MPL2      (.txt): [12][34]...
//   TMPlayer  (.txt): 00:00:01:... or 0:00:01=...
//   a transcript (.json): an object with "segments" (the only format of .json, so the sniff
//                         only keeps a folder walk from other JSON files)
// Pure; thread-safe.
#pragma once

#include <string_view>

namespace lumora::format {

bool SniffVobSub(std::string_view head);
bool SniffMicroDVD(std::string_view head);
bool SniffSubViewer(std::string_view head);
bool SniffMPL2(std::string_view head);
bool SniffTMPlayer(std::string_view head);
bool SniffTranscript(std::string_view head);

}  // namespace lumora::format
