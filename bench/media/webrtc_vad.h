// The voice detector of WebRTC's audio processing module (Debian's
// libwebrtc-audio-processing), behind media::SpeechDetector, so the benchmark can measure it
// against the spectral detector on the same decode. A decision per 10 ms frame (0 or 1).
#pragma once

#include <memory>

#include "media/media.h"

namespace lumora::bench {

// likelihood: 0 very low .. 3 high (WebRTC's VoiceDetection::Likelihood).
std::unique_ptr<media::SpeechDetector> MakeWebRtcDetector(int likelihood);

}  // namespace lumora::bench
