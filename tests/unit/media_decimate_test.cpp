#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "media/decimate.h"
#include "media/media.h"

namespace lumora::media::detail {
namespace {

TEST(Decimator, FactorForWholeMultiplesOnly) {
  struct Case {
    int rate, want;
  };
  for (Case c : {Case{48000, 6},
                 {96000, 12},
                 {32000, 4},
                 {24000, 3},
                 {16000, 2},
                 {8000, 1},
                 {44100, 0},
                 {22050, 0},
                 {11025, 0},
                 {192000, 0},
                 {0, 0},
                 {-8000, 0}}) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(Decimator::FactorFor(c.rate), c.want);
  }
}

std::vector<float> tone(double hz, int rate, int n, double phase = 0) {
  std::vector<float> x(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) x[size_t(i)] = float(std::sin(2 * M_PI * hz * i / rate + phase));
  return x;
}

// Decimates one mono signal, fed in pieces of the given sizes (repeated).
std::vector<float> decimate(int rate, const std::vector<float>& x,
                            std::vector<int> pieces = {1024}) {
  Decimator d(Decimator::FactorFor(rate));
  std::vector<float> all, out;
  for (size_t at = 0, k = 0; at < x.size(); k++) {
    int n = std::min(pieces[k % pieces.size()], int(x.size() - at));
    const float* planes[] = {x.data() + at};
    d.Push(planes, 1, true, n, out);
    all.insert(all.end(), out.begin(), out.end());
    at += size_t(n);
  }
  return all;
}

double rms(const std::vector<float>& y, size_t from) {
  double s = 0;
  for (size_t i = from; i < y.size(); i++) s += double(y[i]) * y[i];
  return std::sqrt(s / double(y.size() - from));
}

// The speech band passes; what would fold back into it from above kRate / 2 is damped.
TEST(Decimator, PassesTheSpeechBandAndDampsWhatWouldFoldIntoIt) {
  struct Case {
    std::string name;
    int rate;
    double hz, minGain, maxGain;
  };
  const Case cases[] = {
      {"300 Hz at 48 kHz", 48000, 300, 0.98, 1.01},
      {"1 kHz at 48 kHz", 48000, 1000, 0.95, 1.01},
      {"3 kHz at 48 kHz", 48000, 3000, 0.6, 1.0},
      {"7 kHz at 48 kHz (would fold to 1 kHz)", 48000, 7000, 0, 0.01},
      {"10 kHz at 48 kHz", 48000, 10000, 0, 0.01},
      {"1 kHz at 16 kHz", 16000, 1000, 0.95, 1.01},
      {"7 kHz at 16 kHz (would fold to 1 kHz)", 16000, 7000, 0, 0.01},
      {"1 kHz at 8 kHz (passed as it is)", 8000, 1000, 0.999, 1.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto y = decimate(c.rate, tone(c.hz, c.rate, c.rate));  // one second
    EXPECT_NEAR(double(y.size()), kRate, 4);
    double gain = rms(y, 100) * std::sqrt(2.0);
    EXPECT_GE(gain, c.minGain);
    EXPECT_LE(gain, c.maxGain);
  }
}

// Output n is centred on input n * factor, whatever pieces the input comes in.
TEST(Decimator, KeepsTimeAndIgnoresHowTheInputIsCut) {
  std::vector<float> x(4800, 0.f);
  x[6 * 300] = 1;  // an impulse at output sample 300
  auto whole = decimate(48000, x, {4800});
  ASSERT_GT(whole.size(), 305u);
  size_t peak = size_t(std::max_element(whole.begin(), whole.end()) - whole.begin());
  EXPECT_EQ(peak, 300u);
  EXPECT_NEAR(whole[299], whole[301], 1e-6);  // symmetric about it
  for (auto pieces : std::vector<std::vector<int>>{{1}, {7, 1024, 3}, {1023}}) {
    auto cut = decimate(48000, x, pieces);
    ASSERT_EQ(cut.size(), whole.size());
    for (size_t i = 0; i < cut.size(); i++) ASSERT_FLOAT_EQ(cut[i], whole[i]) << i;
  }
}

// Two channels are averaged, planar or interleaved alike.
TEST(Decimator, AveragesTwoChannelsPlanarOrInterleaved) {
  auto left = tone(440, 48000, 4800), right = tone(440, 48000, 4800, M_PI);  // cancel out
  right[2400] = 2;  // leaves an impulse of 1 in the mix at output 400
  std::vector<float> packed;
  for (size_t i = 0; i < left.size(); i++) packed.insert(packed.end(), {left[i], right[i]});
  Decimator planar(6), interleaved(6);
  std::vector<float> a, b;
  const float* planes[] = {left.data(), right.data()};
  planar.Push(planes, 2, true, 4800, a);
  const float* one[] = {packed.data()};
  interleaved.Push(one, 2, false, 4800, b);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) ASSERT_FLOAT_EQ(a[i], b[i]) << i;
  std::vector<float> mono(4800, 0.f);
  mono[2400] = 0.5f * (right[2400] + left[2400]);
  auto want = decimate(48000, mono, {4800});
  ASSERT_EQ(a.size(), want.size());
  for (size_t i = 0; i < a.size(); i++) EXPECT_NEAR(a[i], want[i], 1e-5) << i;
}

}  // namespace
}  // namespace lumora::media::detail
