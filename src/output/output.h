// Putting written bytes on disk without losing data.
//
// A new-file save creates "<stem><suffix>.<format>" (then " (2)", " (3)" ... on collision)
// in the output folder with exclusive creation: an existing file is never opened for
// writing. A replacement (replace and confirm both set) first writes a byte-for-byte backup
// "<source>.bak" (".bak.2" ...), then writes the new bytes to a temporary ".lumora-*" file
// beside the file the source names (through a symbolic link, the file it points to), gives
// it the source's permission bits, checks that the source still holds the bytes read at the
// start, and renames it over the source in one step. That rename is the only way an
// existing file is ever changed.
//
// On failure: a partly written new file is deleted, the temporary file never survives, a
// created backup stays, and the source is untouched. Refusals (bad arguments, missing
// confirmation) happen before anything on disk is touched. File-system failures read like
// "open /path/x.srt: Permission denied".
//
// No locks and no state; concurrent saves are safe against each other and against other
// programs choosing names in the same folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "text/error.h"

namespace lumora::output {

// The n-th (from 1) candidate output path for source in folder: the source's file name
// without its extension, the suffix, " (n)" from n = 2 on, "." and the format.
//   Candidate("/subs/Movie.en.srt", "/out", "_fixed", "ass", 3) -> "/out/Movie.en_fixed (3).ass"
Result<std::string> Candidate(std::string_view source, std::string_view folder,
                              std::string_view suffix, std::string_view format, int64_t n);

// Writes bytes as a new file (replace false) or replaces source (replace true, confirm
// required). Returns the path written: the new file, or source itself when replacing.
Result<std::string> Save(std::string_view source, std::string_view folder,
                         std::string_view suffix, std::string_view format, bool replace,
                         std::string_view bytes, bool confirm);

// Save for bytes made while they are written, so a large file need not be held whole:
// produce calls its argument with each piece in order and returns its first failure (or
// its own). Whatever produce fails with is returned unchanged, and the file being written
// is removed as for any failed write.
using Piece = std::function<Result<void>(std::string_view piece)>;
using Producer = std::function<Result<void>(const Piece& write)>;
Result<std::string> Save(std::string_view source, std::string_view folder,
                         std::string_view suffix, std::string_view format, bool replace,
                         const Producer& produce, bool confirm);

}  // namespace lumora::output
