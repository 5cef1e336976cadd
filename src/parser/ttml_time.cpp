#include "parser/ttml_time.h"

#include <cmath>
#include <cstdint>

namespace lumora::parser {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Reads one or more digits at s[i...] into value; false when there is none.
bool digits(std::string_view s, size_t& i, double& value, size_t& count) {
  size_t from = i;
  double v = 0;
  while (i < s.size() && digit(s[i])) v = v * 10 + (s[i++] - '0');
  count = i - from;
  value = v;
  return count > 0;
}

// "." and at least one digit, as the fraction they write (0.25 for ".25").
bool fraction(std::string_view s, size_t& i, double& value) {
  if (i >= s.size() || s[i] != '.') return false;
  size_t j = i + 1;
  double scale = 0.1, v = 0;
  while (j < s.size() && digit(s[j])) {
    v += (s[j++] - '0') * scale;
    scale /= 10;
  }
  if (j == i + 1) return false;
  i = j;
  value = v;
  return true;
}

// Frames counted on a 29.97 drop-frame time code: two labels dropped at each minute but
// every tenth.
double dropFrames(double h, double m, double s, double f) {
  double minutes = h * 60 + m;
  return (minutes * 60 + s) * 30 + f - 2 * (minutes - std::floor(minutes / 10));
}

// hours ":" minutes ":" seconds, then a fraction or ":" frames ("." sub-frames).
std::optional<double> clockTime(std::string_view s, const TimeParams& p) {
  size_t i = 0, n = 0;
  double h, m, sec;
  if (!digits(s, i, h, n) || n < 2 || i >= s.size() || s[i++] != ':') return std::nullopt;
  if (!digits(s, i, m, n) || n != 2 || m > 59 || i >= s.size() || s[i++] != ':') return std::nullopt;
  if (!digits(s, i, sec, n) || n != 2 || sec > 60) return std::nullopt;
  if (i == s.size()) return ((h * 60 + m) * 60 + sec) * 1000;
  double frac = 0;
  if (s[i] == '.') {
    if (!fraction(s, i, frac) || i != s.size()) return std::nullopt;
    return ((h * 60 + m) * 60 + sec + frac) * 1000;
  }
  double f = 0, sub = 0;
  if (s[i++] != ':' || !digits(s, i, f, n) || f >= std::ceil(p.frameRate)) return std::nullopt;
  if (i < s.size()) {
    if (s[i++] != '.' || !digits(s, i, sub, n) || i != s.size() || sub >= p.subFrameRate) {
      return std::nullopt;
    }
  }
  double frames = f + sub / p.subFrameRate;
  if (p.smpte) {
    double labels = p.dropNTSC ? dropFrames(h, m, sec, frames)
                               : ((h * 60 + m) * 60 + sec) * std::round(p.frameRate) + frames;
    return labels / p.effectiveRate() * 1000;
  }
  return (((h * 60 + m) * 60 + sec) + frames / p.effectiveRate()) * 1000;
}

// time-count fraction? metric.
std::optional<double> offsetTime(std::string_view s, const TimeParams& p) {
  size_t i = 0, n = 0;
  double count, frac = 0;
  if (!digits(s, i, count, n)) return std::nullopt;
  if (i < s.size() && s[i] == '.' && !fraction(s, i, frac)) return std::nullopt;
  double v = count + frac;
  std::string_view metric = s.substr(i);
  if (metric == "h") return v * 3'600'000;
  if (metric == "m") return v * 60'000;
  if (metric == "s") return v * 1000;
  if (metric == "ms") return v;
  if (metric == "f") return v / p.effectiveRate() * 1000;
  if (metric == "t") return v / p.tickRate * 1000;
  return std::nullopt;
}

}  // namespace

std::optional<double> ttmlTime(std::string_view expr, const TimeParams& params) {
  // Leading and trailing XML white space is allowed around an attribute's value.
  while (!expr.empty() && (expr.front() == ' ' || expr.front() == '\t' || expr.front() == '\n' ||
                           expr.front() == '\r'))
    expr.remove_prefix(1);
  while (!expr.empty() && (expr.back() == ' ' || expr.back() == '\t' || expr.back() == '\n' ||
                           expr.back() == '\r'))
    expr.remove_suffix(1);
  if (expr.empty() || params.effectiveRate() <= 0 || params.tickRate <= 0 ||
      params.subFrameRate <= 0)
    return std::nullopt;
  std::optional<double> ms = expr.find(':') != std::string_view::npos ? clockTime(expr, params)
                                                                      : offsetTime(expr, params);
  if (ms && !std::isfinite(*ms)) return std::nullopt;
  return ms;
}

}  // namespace lumora::parser
