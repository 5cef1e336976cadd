// Advice to the operating system about large buffers, to cut the cost of first touching
// them. Advice only: the contents and the program's results never depend on it.
//
//   std::string out;
//   out.reserve(n);
//   text::PreferLargePages(out.data(), out.capacity());
//
// On Linux, asks for transparent huge pages over the whole 2 MiB blocks inside [p, p + n),
// so filling a buffer of hundreds of megabytes takes hundreds of page faults instead of
// tens of thousands. Buffers under 4 MiB and other systems are left alone. Thread-safe.
#pragma once

#include <cstddef>
#include <vector>

namespace lumora::text {

void PreferLargePages(const void* p, size_t n);

// A vector of n value-initialised elements whose storage got the advice above before it
// was first written; for work arrays of whole-document passes.
template <class T>
std::vector<T> LargeVector(size_t n) {
  std::vector<T> v;
  v.reserve(n);
  PreferLargePages(v.data(), n * sizeof(T));
  v.resize(n);
  return v;
}

}  // namespace lumora::text
