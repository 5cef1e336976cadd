// HTML character references, decoded as in HTML text content: named references from the
// full HTML table (the legacy names are also recognised without a final ";", as the longest
// matching prefix), decimal "&#65;" and hexadecimal "&#x41;" references with or without ";".
// Zero, surrogates and values above U+10FFFF become U+FFFD; 0x80-0x9F map through the
// Windows-1252 table. Anything that is no reference stays as written. Pure; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace lumora::markup {

std::string DecodeEntities(std::string_view text);

}  // namespace lumora::markup
