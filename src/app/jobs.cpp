// The job machinery shared by imports and batches, and the import job.
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "analyzer/analyzer.h"
#include "app/app.h"
#include "app/internal.h"
#include "app/walk.h"
#include "output/files.h"
#include "parser/parser.h"

namespace lumora::app {

App::~App() {
  Cancel();
  std::lock_guard lock(jobMu);
  if (worker.joinable()) worker.join();
}

Result<std::stop_source> App::begin() {
  std::lock_guard lock(mu);
  if (busy) return Fail(std::string(kAnotherJob));
  cancel.emplace();
  busy = true;
  return *cancel;
}

void App::finish(Progress p) {
  p.Finished = true;
  p.Current.clear();
  p.Error.clear();
  text::Json event = ToJSON(p);
  {
    std::lock_guard lock(mu);
    busy = false;
    if (cancel) cancel->request_stop();  // releases the job's context
    cancel.reset();
    lastFinal = event;
  }
  idle.notify_all();
  if (ctx.shell != nullptr) ctx.shell->Emit("progress", event);
}

void App::emit(const Progress& p) {
  if (ctx.shell != nullptr) ctx.shell->Emit("progress", ToJSON(p));
}

void App::launch(std::stop_source stop, std::function<void(std::stop_token)> body) {
  std::stop_token root = ctx.root;
  std::lock_guard lock(jobMu);
  // Replacing the last job's thread joins it; that job has already called finish.
  worker = std::jthread([stop, root, body = std::move(body)]() mutable {
    // Stopping the host's root stops the job too.
    std::stop_callback link(root, [stop]() mutable { stop.request_stop(); });
    body(stop.get_token());
  });
}

void App::Cancel() {
  std::lock_guard lock(mu);
  if (cancel) cancel->request_stop();
}

text::Json App::Wait() {
  {
    std::unique_lock lock(mu);
    idle.wait(lock, [this] { return !busy; });
  }
  {
    std::lock_guard lock(jobMu);
    if (worker.joinable()) worker.join();  // the final event has been sent
  }
  std::lock_guard lock(mu);
  return lastFinal;
}

Result<void> App::ImportPaths(std::vector<std::string> paths) {
  auto stop = begin();
  if (!stop) return std::unexpected(stop.error());
  launch(*stop, [this, paths = std::move(paths)](std::stop_token token) {
    importJob(token, paths);
  });
  return {};
}

Result<void> App::AddFiles() {
  if (ctx.shell == nullptr) return Fail("no window to show a dialog in");
  auto chosen = ctx.shell->OpenFiles(
      OpenFilesDialog{"Add subtitles", {{"Subtitle files", {"*.srt", "*.ass", "*.ssa", "*.vtt"}}}});
  if (!chosen) return std::unexpected(chosen.error());
  if (chosen->empty()) return {};
  return ImportPaths(std::move(*chosen));
}

Result<void> App::AddFolder() {
  if (ctx.shell == nullptr) return Fail("no window to show a dialog in");
  auto chosen = ctx.shell->ChooseFolder(FolderDialog{"Add folder (recursive)"});
  if (!chosen) return std::unexpected(chosen.error());
  if (chosen->empty()) return {};
  return ImportPaths({std::move(*chosen)});
}

void App::importJob(std::stop_token stop, std::vector<std::string> paths) {
  Progress p;
  p.Kind = "import";
  std::vector<std::string> list;
  auto problem = [this](const std::string& path, const std::string& error) {
    Progress fresh;
    fresh.Kind = "import";
    fresh.Current = path;
    fresh.Error = error;
    emit(fresh);
  };
  for (const std::string& path : paths) {
    if (stop.stop_requested()) {
      p.Cancelled = true;
      return finish(std::move(p));
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      p.Error = output::sysError("stat", path, errno).message;
      emit(p);
      continue;
    }
    if (S_ISDIR(st.st_mode)) walk(path, stop, list, problem);
    else list.push_back(path);
  }
  p.Error.clear();
  p.Total = static_cast<int64_t>(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (stop.stop_requested()) {
      p.Cancelled = true;
      return finish(std::move(p));
    }
    p.Current = list[i];
    p.Done = static_cast<int64_t>(i);
    p.Error.clear();
    importOne(list[i], p);
    p.Done = static_cast<int64_t>(i) + 1;
    emit(p);
  }
  finish(std::move(p));
}

// Reads, scans and queues one listed file unless it is queued already. Only the look-up
// and the insertion hold the lock; settings cannot change while a job runs, so scanning
// with a copy taken under the lock gives what a scan under the lock would.
void App::importOne(const std::string& path, Progress& p) {
  std::string key = output::absPath(path);
  settings::Settings limits;
  {
    std::lock_guard lock(mu);
    if (files.contains(key)) return;
    limits = prefs;
  }
  parser::Parsed parsed = parser::Open(key);
  if (!parsed.ok()) {
    p.Error = parsed.error->message;
    return;
  }
  auto issues = analyzer::Scan(parsed.doc, limits.MaxChars, limits.CPS);
  session::File file = session::NewFile(std::move(parsed.doc), std::move(issues));
  file.ScannedChars = limits.MaxChars;
  file.ScannedCPS = limits.CPS;
  std::lock_guard lock(mu);
  files.emplace(key, std::move(file));
  order.push_back(key);
}

}  // namespace lumora::app
