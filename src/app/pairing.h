// Pairing a subtitle file with its media file by name, for syncing a queue of files.
// A media file pairs with "dir/Film.en.forced.srt" when it lies in the folder searched and
// its name without extension is "Film.en.forced", "Film.en" or "Film": the subtitle's own
// name without extension, then with trailing language or flag tags dropped one at a time (a
// tag is a language code of 2 or 3 letters, optionally with a region: "en", "eng", "pt-BR";
// or "forced", "sdh", "hi", "cc"). Letter case is ignored in tags and extensions only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/error.h"

namespace lumora::app {

// The language tag nearest the end among the subtitle name's trailing tags ("pt-BR" for
// "Film.pt-BR.forced.srt"), or "" when it has none. Flags are not languages.
std::string LanguageTag(std::string_view subtitle);

// Whether path names a file the media reader is meant for, by its extension.
bool IsMediaName(std::string_view path);
// The file-name patterns of the media names IsMediaName knows ("*.mkv", ...), for a chooser.
std::vector<std::string> MediaPatterns();
// Whether path names a subtitle file (some format is read from its extension, in any letter
// case): a sync reference of that name is read as cues already in time, any other is media to analyse.
bool IsSubtitleName(std::string_view path);

// The one media file in folder that pairs with subtitle (a container's track, "Film.mkv#3",
// pairs with its container wherever the folder is). Fails with
// "no media file for NAME in FOLDER" or "several media files for NAME in FOLDER: A, B".
Result<std::string> PairMedia(const std::string& subtitle, const std::string& folder);

// The file subtitle syncs to, given a "sync" operation's media: media itself (made absolute)
// when it is not a folder, else PairMedia in the folder it names, or in the subtitle's own
// folder when it is empty. Hosts use it to analyse a reference before a preview.
Result<std::string> SyncReference(const std::string& subtitle, const std::string& media);

}  // namespace lumora::app
