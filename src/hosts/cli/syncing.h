// --sync-to in the commands. Before a file's sync is previewed (fix --dry-run, check) or
// batched (fix), the media it syncs to is analysed by the service's analysis job, so its
// progress shows on the terminal like any job's and a signal cancels it; the service keeps
// the analysis, and the preview or batch that follows finds it. A subtitle file given as
// the reference needs no analysis: its cues are the speech.
#pragma once

#include <string>
#include <vector>

#include "app/records.h"
#include "hosts/cli/args.h"
#include "hosts/cli/session.h"
#include "hosts/cli/steps.h"

namespace lumora::cli {

inline constexpr OptionSpec kSyncToOption = {
    "sync-to", "PATH",
    "find where each cue is spoken in PATH: a media file, a subtitle file already in time, or "
    "a folder in which each file pairs with the media of its name (Film.mkv for "
    "Film.en.forced.srt)"};
inline constexpr OptionSpec kSyncModeOption = {
    "sync-mode", "MODE",
    "the time map --sync-to may find: offset, linear (a frame-rate scale and an offset) or "
    "auto (linear, plus splits where breaks differ; the default)"};
inline constexpr OptionSpec kForceSyncOption = {
    "force-sync", "", "apply the map --sync-to found even when the match is not reliable"};
inline constexpr OptionSpec kAudioStreamOption = {
    "audio-stream", "N",
    "the audio stream --sync-to decodes: the media's stream of index N (default: its default "
    "or first audio stream), for a film whose first audio is silent or another language"};

enum class Prepared { kReady, kFailed, kCancelled };

// Analyses the media that the queued file at path syncs to for the step (its audio stream
// the step's), unless the reference is a
// subtitle file or cannot be found (the preview or batch then says why). kFailed: the
// analysis failed, complained as "PATH: " + label + error; kCancelled: a signal stopped it
// (or came before it).
Prepared PrepareSync(Session& s, const std::string& path, const Step& step,
                     std::string_view label = "");

// Waits for the analysis job started (a failure to start it, and each failure it reports,
// complained as prefix + error): kReady, kFailed, or kCancelled when a signal stopped it.
Prepared AwaitJob(Session& s, const Result<void>& started, const std::string& prefix);

// The map found, one line and a line per split, each ending in a line feed:
//   "sync to REF: offset -2484 ms, scale 1, confidence 42.5 (reliable)"
//   "split at 00:12:30,000: offset -1484 ms"  (the split's start in subtitle time)
// "(no reliable match)" in place of "(reliable)". Each line after the first starts with
// indent.
std::string DescribeSync(const app::SyncFound& found, std::string_view indent);

// check --sync-to: for each queued file and each "sync" step, "PATH: " and the map found.
// Returns the exit status: kTrouble when a file could not be synced (or !readable), else
// kIssues when a match is not reliable, else kClean.
int CheckSync(Session& s, const std::vector<Step>& steps, bool readable);

}  // namespace lumora::cli
