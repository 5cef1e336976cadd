// Work run beside the caller: on a thread of its own when one can be had, otherwise when
// its result is asked for. Either way the future's get() gives the result.
//
//   std::future<std::string> digest = text::RunAside([bytes] { return SHA256Hex(bytes); });
#pragma once

#include <future>
#include <system_error>
#include <type_traits>

namespace lumora::text {

// When spare is false the work is not given a thread at all (too small to be worth one).
template <class F>
std::future<std::invoke_result_t<F&>> RunAside(F work, bool spare = true) {
  if (spare) {
    try {
      return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
    }
  }
  return std::async(std::launch::deferred, std::move(work));
}

}  // namespace lumora::text
