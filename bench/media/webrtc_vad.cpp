#include "webrtc_vad.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>
#include <cmath>

namespace lumora::bench {
namespace {

class WebRtc final : public media::SpeechDetector {
 public:
  explicit WebRtc(int likelihood) : apm_(webrtc::AudioProcessing::Create()) {
    apm_->voice_detection()->Enable(true);
    apm_->voice_detection()->set_likelihood(webrtc::VoiceDetection::Likelihood(likelihood));
    frame_.sample_rate_hz_ = media::kRate;
    frame_.num_channels_ = 1;
    frame_.samples_per_channel_ = media::kFrameSamples;
  }
  int Delay() const override { return 0; }
  float Push(std::span<const float> samples) override {
    for (size_t i = 0; i < samples.size(); i++)
      frame_.data_[i] = int16_t(std::clamp(std::lround(samples[i] * 32767.f), -32768L, 32767L));
    apm_->ProcessStream(&frame_);
    return apm_->voice_detection()->stream_has_voice() ? 1.f : 0.f;
  }

 private:
  std::unique_ptr<webrtc::AudioProcessing> apm_;
  webrtc::AudioFrame frame_;
};

}  // namespace

std::unique_ptr<media::SpeechDetector> MakeWebRtcDetector(int likelihood) {
  return std::make_unique<WebRtc>(likelihood);
}

}  // namespace lumora::bench
