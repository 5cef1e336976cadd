// Exporting the reports of every queued file to a new file the user names.
#include <unistd.h>

#include <cerrno>

#include "app/app.h"
#include "app/internal.h"
#include "output/files.h"
#include "report/report.h"

namespace lumora::app {

Result<std::string> App::ExportReport(const std::string& format) {
  std::vector<model::Report> reports;
  for (;;) {
    std::vector<std::string> unscanned;
    {
      std::lock_guard lock(mu);
      for (const std::string& path : order) {
        if (!settled(files.at(path), Need::kDocument)) unscanned.push_back(path);
      }
      if (unscanned.empty()) {
        for (const std::string& path : order) reports.push_back(files.at(path).Report);
        break;
      }
    }
    for (const std::string& path : unscanned) settle(path, Need::kDocument);
  }
  auto bytes = report::Encode(reports, format);
  if (!bytes) return std::unexpected(bytes.error());
  if (ctx.shell == nullptr) return Fail("no window to show a dialog in");
  auto chosen =
      ctx.shell->SaveFile(SaveFileDialog{"Export processing report", "subtitle-report." + format, {}});
  if (!chosen) return std::unexpected(chosen.error());
  if (chosen->empty()) return std::string();
  int fd = output::createExclusive(*chosen, 0644);
  if (fd < 0) return Wrap("choose a new report filename", output::sysError("open", *chosen, -fd));
  if (auto done = output::writeSyncClose(fd, *chosen, *bytes); !done) {
    // A partly written report is worse than none: remove the file this call created.
    ::unlink(chosen->c_str());
    return std::unexpected(done.error());
  }
  return *chosen;
}

}  // namespace lumora::app
