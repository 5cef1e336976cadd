// The delivery repairs: the switches of Options in the "delivery" group, which bring a
// document to a delivery profile's limits. Fix runs them in this order, each logging one line
// per entry it changes, numbered by the entry's position when the step runs:
//   text steps, after the entry pass:
//     mojibake          "Repaired mojibake N"                (analyzer::UndoMojibake)
//     hearingImpaired   "Removed hearing-impaired text N" / "Removed hearing-impaired entry N"
//     lineBreaks        "Re-broke lines N" / "Joined lines N"
//   timing steps, after the order and duration repairs:
//     cueDurations      "Set entry N end to T ms (maximum duration | minimum duration |
//                        reading speed)"
//     minGap            "Set entry N end to T ms (minimum gap)"
//     chaining          "Set entry N end to T ms (chained to the next)"
//     shotChanges       "Set entry N start to T ms (shot change)" / "Set entry N end to ..."
//                       (needs the film's shot changes; see SnapToShots)
//     frames            "Aligned entry N to frames (S to E ms)" (needs the film's frame rate)
// Entries marked invalid are never touched and never count as the next cue. A limit is used
// only when the profile applies its check; without it the step leaves the document alone.
// minGap, chaining, cueDurations and lineBreaks need a profile (repair::Apply refuses them
// without one); hearingImpaired and mojibake need none. Pure functions; thread-safe on
// distinct documents.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/model.h"
#include "profile/profile.h"
#include "shots/shots.h"
#include "repair/operation.h"

namespace lumora::repair {

using Log = std::vector<std::string>;

void DeliveryText(model::Document& doc, const Options& o, const profile::Profile* p, Log& log);
void DeliveryTiming(model::Document& doc, const Options& o, const profile::Profile* p, Log& log,
                    const shots::Cuts* cuts = nullptr);

// The steps one by one, for the functions above and for tests.
void UndoMojibake(model::Document& doc, Log& log);
void RemoveHearingImpaired(model::Document& doc, Log& log);
void BreakLines(model::Document& doc, const profile::Profile& p, Log& log);
void FitDurations(model::Document& doc, const profile::Profile& p, Log& log);
void KeepMinGap(model::Document& doc, const profile::Profile& p, Log& log);
void Chain(model::Document& doc, const profile::Profile& p, Log& log);
// Each start or end that the profile's shot-change rule finds out of place moves onto the
// change (a start) or the minimum gap before it (an end), unless that would shorten the cue
// under the profile's minimum duration or bring it within the minimum gap of its
// neighbours (then it stays, and the check still reports it).
void SnapToShots(model::Document& doc, const profile::Profile& p, const shots::Cuts& cuts, Log& log);
// Every start and end of a timed entry moved to the nearest frame boundary at rate; a cue
// that would be left without a frame keeps one. (Apply refuses it for a variable-rate film.)
void AlignToFrames(model::Document& doc, double rate, Log& log);

// The text of one cue rewritten by a step; the same text when the step leaves it alone, and
// "" from HearingImpairedText when nothing of the cue is left.
std::string HearingImpairedText(const std::string& text);
// The cue's text re-broken for the limits, or none when it is left as it is.
std::optional<std::string> BrokenLines(const std::string& text, int64_t maxChars, int64_t maxLines);

}  // namespace lumora::repair
