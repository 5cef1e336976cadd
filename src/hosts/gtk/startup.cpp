/*
 * Supplies the runtime check with the WebKitGTK version in use and reports a failed start.
 * Versions travel as text and are split into numbers for comparison, so they are ordered by value
 * and not by character. Logging needs no GTK and works without a display, while the error box runs
 * its own loop until it is answered.
 */
#include "hosts/gtk/startup.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <charconv>
#include <cstdio>
#include <vector>

#include "text/format.h"

namespace lumora::gtk {

namespace {

// The oldest WebKitGTK with every call the window makes (URI scheme responses with
// headers, evaluate/call JavaScript with arguments).
constexpr std::string_view kMinimumWebKit = "2.40.0";

// Adds zeros on the left and never cuts: 5 at width 2 gives "05", and 123 at width 2 stays "123".
void pad(std::string& out, int value, int width) {
  std::string digits = std::to_string(value);
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out += '0';
  out += digits;
}

Result<std::vector<unsigned long>> versionParts(std::string_view v) {
  std::vector<unsigned long> parts;
  size_t start = 0;
  while (true) {
    size_t dot = v.find('.', start);
    // Without a further dot the count is npos, which takes the rest of the text.
    std::string_view part = v.substr(start, dot == std::string_view::npos ? dot : dot - start);
    unsigned long n = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    // Refuses an empty part ("2..1" or "2."), one with no leading digit or too large for the type,
    // and one with trailing text ("40rc").
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) {
      return Fail("invalid version " + text::Quote(v));
    }
    parts.push_back(n);
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

}  // namespace

std::string StartupLine(const std::tm& t, std::string_view message) {
  std::string line;
  // std::tm counts years from 1900 and months from 0, so 124 and 4 print as 2024/05.
  pad(line, t.tm_year + 1900, 4);
  line += '/';
  pad(line, t.tm_mon + 1, 2);
  line += '/';
  pad(line, t.tm_mday, 2);
  line += ' ';
  pad(line, t.tm_hour, 2);
  line += ':';
  pad(line, t.tm_min, 2);
  line += ':';
  pad(line, t.tm_sec, 2);
  line += ' ';
  line += message;
  return line;
}

void LogStartupFailure(std::string_view message) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string line = StartupLine(local, message) + "\n";
  // The line feed is already in the buffer, so the whole line goes out in one write.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void ShowStartupError(std::string_view message) {
  // A string_view need not end in a null byte, which "%s" requires. That format also keeps percent
  // signs in the message literal.
  std::string text(message);
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                          GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), "Lumora could not start");
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

Result<int> CompareVersions(std::string_view a, std::string_view b) {
  // Both texts are parsed before any comparison, so a malformed b fails even when the first parts
  // would already decide.
  auto pa = versionParts(a);
  if (!pa) return std::unexpected(pa.error());
  auto pb = versionParts(b);
  if (!pb) return std::unexpected(pb.error());
  size_t n = std::max(pa->size(), pb->size());
  for (size_t i = 0; i < n; ++i) {
    unsigned long x = i < pa->size() ? (*pa)[i] : 0;
    unsigned long y = i < pb->size() ? (*pb)[i] : 0;
    // The first difference decides: "2.9" is older than "2.40" because 9 < 40. "2.40" against
    // "2.40.1" compares 0 with 1 in the third round and gives -1.
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::string WebKitProbe::Name() const { return "WebKitGTK"; }

std::string WebKitProbe::Minimum() const { return std::string(kMinimumWebKit); }

std::string WebKitProbe::InstallAdvice() const {
  return "Install WebKitGTK " + std::string(kMinimumWebKit) +
         " or newer (the libwebkit2gtk-4.1-0 package) with the system's package manager";
}

Result<std::string> WebKitProbe::Version() {
  return std::to_string(webkit_get_major_version()) + "." +
         std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

Result<int> WebKitProbe::Compare(std::string_view a, std::string_view b) {
  return CompareVersions(a, b);
}

}  // namespace lumora::gtk
