#include "text/charsets.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <mutex>

#include "text/codec.h"
#include "text/unicode.h"

namespace lumora::text {
namespace {

constexpr std::array kCodePages = {
    Charset{"Windows-1252", "CP1252", "Western European"},
    Charset{"Windows-1250", "CP1250", "Central European"},
    Charset{"Windows-1251", "CP1251", "Cyrillic"},
    Charset{"Windows-1253", "CP1253", "Greek"},
    Charset{"Windows-1254", "CP1254", "Turkish"},
    Charset{"Windows-1255", "CP1255", "Hebrew"},
    Charset{"Windows-1256", "CP1256", "Arabic"},
    Charset{"Windows-1257", "CP1257", "Baltic"},
    Charset{"Windows-1258", "CP1258", "Vietnamese"},
    Charset{"Windows-874", "CP874", "Thai"},
    Charset{"ISO-8859-1", "ISO-8859-1", "Western European"},
    Charset{"ISO-8859-2", "ISO-8859-2", "Central European"},
    Charset{"ISO-8859-5", "ISO-8859-5", "Cyrillic"},
    Charset{"ISO-8859-7", "ISO-8859-7", "Greek"},
    Charset{"ISO-8859-8", "ISO-8859-8", "Hebrew"},
    Charset{"ISO-8859-9", "ISO-8859-9", "Turkish"},
    Charset{"ISO-8859-15", "ISO-8859-15", "Western European"},
    Charset{"KOI8-R", "KOI8-R", "Russian"},
    Charset{"KOI8-U", "KOI8-U", "Ukrainian"},
    Charset{"IBM866", "IBM866", "Cyrillic (DOS)"},
    Charset{"GB18030", "GB18030", "Chinese Simplified", false},
    Charset{"Big5", "BIG5", "Chinese Traditional", false},
    Charset{"Shift_JIS", "SHIFT_JIS", "Japanese", false},
    Charset{"EUC-JP", "EUC-JP", "Japanese", false},
    Charset{"EUC-KR", "EUC-KR", "Korean", false},
    Charset{"CP949", "CP949", "Korean (Unified Hangul)", false},
};

bool isWindows1252(const Charset& cp) { return cp.name == kCodePages[0].name; }

// A single-byte code page of the list (the tables are kept by position in it).
bool tabled(const Charset& cp) {
  return cp.singleByte && &cp >= kCodePages.data() && &cp < kCodePages.data() + kCodePages.size();
}

// One iconv converter for the length of a call.
class Converter {
 public:
  Converter(std::string_view to, std::string_view from)
      : cd_(iconv_open(std::string(to).c_str(), std::string(from).c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of in as it can into out (appended). Returns 0 at the end of in, or the
  // errno that stopped it (EILSEQ, EINVAL) with in advanced to the sequence at fault.
  int run(std::string_view& in, std::string& out) {
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    int error = 0;
    while (left > 0) {
      size_t had = out.size();
      size_t room = left * 4 + 16;
      out.resize(had + room);
      char* dst = out.data() + had;
      size_t free = room;
      size_t r = iconv(cd_, &src, &left, &dst, &free);
      out.resize(out.size() - free);
      if (r == static_cast<size_t>(-1) && errno != E2BIG) {
        error = errno;
        break;
      }
    }
    in = std::string_view(src, left);
    if (error == 0) flush(out);
    return error;
  }

 private:
  // Writes what a stateful converter holds back (CP1255 and CP1258 wait for a combining mark).
  void flush(std::string& out) {
    char buffer[32];
    char* dst = buffer;
    size_t free = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &free);
    out.append(buffer, sizeof buffer - free);
  }
  iconv_t cd_;
};

// The UTF-8 of each byte of a single-byte code page ("" where it is undefined), made once
// from iconv; the composing code pages (1255, 1258) are read a character at a time, so a
// combining mark stays a mark of its own.
using Table = std::array<std::string, 256>;

Table makeTable(const Charset& cp) {
  Table t;
  for (int b = 0; b < 256; ++b) {
    Converter conv("UTF-8", cp.iconv);
    std::string out;
    char c = static_cast<char>(b);
    std::string_view in(&c, 1);
    if (conv.ok() && conv.run(in, out) == 0 && !out.empty()) t[static_cast<size_t>(b)] = out;
  }
  return t;
}

const Table& tableOf(const Charset& cp) {
  static std::array<std::once_flag, kCodePages.size()> once;
  static std::array<Table, kCodePages.size()> tables;
  size_t i = static_cast<size_t>(&cp - kCodePages.data());
  std::call_once(once[i], [&] { tables[i] = makeTable(cp); });
  return tables[i];
}

std::string decodeByTable(std::string_view bytes, const Table& t) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (unsigned char b : bytes) {
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else if (t[b].empty()) {
      AppendRune(out, kReplacement);
    } else {
      out += t[b];
    }
  }
  return out;
}

}  // namespace

std::span<const Charset> CodePages() { return kCodePages; }

const Charset* FindCodePage(std::string_view name) {
  const std::string wanted = ToLower(name);
  for (const Charset& cp : kCodePages) {
    if (ToLower(cp.name) == wanted) return &cp;
  }
  return nullptr;
}

std::string DecodeCodePage(std::string_view bytes, const Charset& cp) {
  if (isWindows1252(cp)) return DecodeWindows1252(bytes);
  if (tabled(cp)) return decodeByTable(bytes, tableOf(cp));
  std::string out;
  out.reserve(bytes.size() * 2);
  Converter conv("UTF-8", cp.iconv);
  if (!conv.ok()) return out;
  while (!bytes.empty()) {
    if (conv.run(bytes, out) == 0) break;
    // An undefined byte, or a sequence cut off by the end: one U+FFFD, and on after it.
    AppendRune(out, kReplacement);
    bytes.remove_prefix(1);
  }
  return out;
}

bool DecodesCleanly(std::string_view bytes, const Charset& cp) {
  if (isWindows1252(cp)) {
    for (unsigned char b : bytes) {
      if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return false;
    }
    return true;
  }
  if (tabled(cp)) {
    const Table& t = tableOf(cp);
    for (unsigned char b : bytes) {
      if (b >= 0x80 && t[b].empty()) return false;
    }
    return true;
  }
  Converter conv("UTF-8", cp.iconv);
  std::string out;
  out.reserve(bytes.size() * 2);
  return conv.ok() && conv.run(bytes, out) == 0;
}

Result<std::string> EncodeCodePage(std::string_view utf8, const Charset& cp) {
  if (isWindows1252(cp)) return EncodeWindows1252(utf8);
  Converter conv(cp.iconv, "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  if (!conv.ok() || conv.run(utf8, out) != 0) {
    return Fail("encoding: rune not supported by encoding.");
  }
  return out;
}

}  // namespace lumora::text
