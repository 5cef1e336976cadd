// The verdict on an alignment and the words that give it.
//   Reliable(a, options)       confidence, matched share and lift over chance all clear
//                              options' thresholds
//   ShownConfidence(a, options) the confidence to one decimal, rounded down when it is below
//                              the threshold, so that a refused 9.96 never reads "10.0"
//   Shortfall(a, options)      what a map that is not reliable lacks, with the numbers the
//                              decision used ("confidence 9.9, needs 10"; "confidence 12.4,
//                              41% of cues on speech, needs 50%"), "" for a reliable one
// Pure functions; thread-safe.
#pragma once

#include <string>

#include "sync/align.h"

namespace lumora::sync {

bool Reliable(const Alignment& a, const Options& options);
std::string ShownConfidence(const Alignment& a, const Options& options);
std::string Shortfall(const Alignment& a, const Options& options);

}  // namespace lumora::sync
