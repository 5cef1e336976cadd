// SHA-256 digest as 64 lower-case hexadecimal digits (Nettle). Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace lumora::text {

std::string SHA256Hex(std::string_view bytes);

}  // namespace lumora::text
