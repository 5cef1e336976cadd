// The application service: the one object the page talks to. It owns the queue of files
// (session::File by queue path, in the order added), the current settings, and at most one
// background job (an import or a batch) with its cancellation.
//
//   lumora::app::App app;                                  // default settings, empty queue
//   app.startup(lumora::app::Context{&shell, rootToken});  // loads settings; before any call
//   lumora::app::Call(app, "ImportPaths", paths);          // page calls go through dispatch.h
//   text::Json last = app.Wait();                          // the last job's final event
//   bool prevent = app.beforeClose();
//
// Thread-safety: every method may be called from any thread, calls may overlap. One mutex
// (mu) guards the queue, the settings, busy and the job's stop source; it is held only for
// short steps and never across a dialog or an event. A job runs on one std::jthread whose
// stop source is linked to the host's root token; it sends one "progress" event per step
// and exactly one final event. The destructor cancels a running job and joins it; the Shell
// must outlive the App.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/media_cache.h"
#include "app/records.h"
#include "app/runtime.h"
#include "app/shell.h"
#include "model/model.h"
#include "repair/operation.h"
#include "session/session.h"
#include "settings/settings.h"
#include "text/error.h"
#include "text/json.h"

namespace lumora::app {

// The outcome of saving one document in a batch.
struct Written {
  std::string path;     // the file written
  session::DocPtr doc;  // the document the file now holds
};

class App {
 public:
  App() = default;
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Shell hooks.
  void startup(Context ctx);
  bool beforeClose();  // true keeps the window open
  // Blocks until no job runs; the final Progress JSON of the last job, or null.
  text::Json Wait();

  // Queue and jobs.
  Result<void> AddFiles();
  Result<void> AddFolder();
  Result<void> ImportPaths(std::vector<std::string> paths);
  std::vector<Summary> Queue();
  Result<View> GetFile(const std::string& path, int64_t page);
  // GetFile's answer as JSON text, the same text as Dump(ToJSON(*GetFile(path, page))). The
  // text of the last report written is kept while that report stays the same, so paging
  // through a file with many issues writes only the page each time.
  Result<std::string> GetFileText(const std::string& path, int64_t page);
  Result<void> Scan(const std::string& path);
  void Cancel();

  // Changing one file.
  Result<app::Preview> Preview(const std::string& path, const repair::Operation& op);
  Result<void> Apply(const std::string& path, const repair::Operation& op);
  Result<void> History(const std::string& path, bool redo);
  Result<void> EditPage(const std::string& path, int64_t page, std::vector<model::Entry> entries);
  Result<std::vector<model::Entry>> EditCues(const model::Document& doc,
                                             const std::vector<int64_t>& positions,
                                             const std::string& action);

  // Media for "sync": the analysis runs as a job (its "progress" events have kind "analysis",
  // current the media path, done and total in thousandths); an analysis is kept per file
  // (MediaCache). A preview or apply of "sync" against media not analysed yet fails with
  // "PATH: not analysed yet; analyse the media first" instead of decoding; a batch analyses
  // what it needs itself. MediaInfo and MediaPeaks answer from a kept analysis only.
  Result<void> AnalyzeMedia(const std::string& path);
  Result<text::Json> MediaInfo(const std::string& path);
  Result<text::Json> MediaPeaks(const std::string& path, int64_t bucketMs);

  // Batches, saving, reports.
  Result<void> StartBatch(std::vector<std::string> paths, repair::Operation op, bool save,
                          std::string encoding);
  Result<std::string> ExportReport(const std::string& format);

  // Settings.
  settings::Settings GetSettings();
  Result<void> SaveSettings(const settings::Settings& s);
  // Makes s current for this process only, without writing the settings file (a command
  // line run's flags). Validated like SaveSettings; refused while a job runs. Not callable
  // from the page.
  Result<void> UseSettings(const settings::Settings& s);
  Result<std::string> PickFolder();

 private:
  struct Batch {
    std::vector<std::string> paths;
    repair::Operation op;
    bool save = false;
    std::string encoding;
    settings::Settings prefs;  // as when the batch started
    bool confirmed = false;    // the user confirmed replacing originals
  };

  // Job machinery: begin marks the service busy and returns the job's stop source;
  // finish clears busy and sends the final event; launch runs body on the job thread.
  Result<std::stop_source> begin();
  void finish(Progress p);
  void emit(const Progress& p);
  void launch(std::stop_source stop, std::function<void(std::stop_token)> body);

  // A file of an import, read and scanned; installed in the queue by install.
  struct Loaded {
    std::string key;                   // the absolute path
    std::optional<session::File> file;  // none: already queued, or unreadable
    std::string error;                 // why it is unreadable
  };
  void importJob(std::stop_token stop, std::vector<std::string> paths);
  Loaded load(const std::string& path, const settings::Settings& limits);
  std::future<Loaded> loadAside(const std::string& path, const settings::Settings& limits);
  void install(Loaded loaded, Progress& p);
  void batchJob(std::stop_token stop, const Batch& batch);
  void batchOne(std::stop_token stop, const Batch& batch, const std::string& path, Progress& p);
  Result<Written> writeDocument(std::stop_token stop, const std::string& target,
                                const std::string& encoding, bool confirmed,
                                const session::DocPtr& doc, const settings::Settings& prefs);
  Result<session::File*> changeable(const std::string& path);  // requires mu

  // "sync": the reference found, the alignment, and the moved document (null when the
  // match is not reliable and not forced; refusal then says why).
  struct Synced {
    SyncFound found;
    std::shared_ptr<model::Document> doc;
    std::string refusal;
    std::vector<std::string> log;
  };
  // With decode null an analysis that is not kept fails; otherwise it is made, stopping on it.
  Result<Synced> syncDocument(const model::Document& doc, const repair::Operation& op,
                              const std::stop_token* decode);
  Result<std::shared_ptr<const media::Analysis>> analysis(
      const std::string& path, const std::stop_token* decode,
      const std::function<void(double)>& progress = {});
  void analysisJob(std::stop_token stop, const std::string& path);
  Result<app::Preview> previewSync(const std::string& path, const repair::Operation& op);
  Result<void> applySync(const std::string& path, const repair::Operation& op);
  MediaCache analyses;
  // Makes s current after validating it, and with save writes the settings file first.
  Result<void> useSettings(const settings::Settings& s, bool save);

  Context ctx;  // set once by startup
  std::mutex mu;
  std::map<std::string, session::File> files;
  std::vector<std::string> order;
  settings::Settings prefs;
  std::optional<std::stop_source> cancel;
  bool busy = false;
  std::condition_variable idle;  // notified when busy clears
  text::Json lastFinal;          // the last job's final event
  // The last report GetFileText wrote and its text; used only while a file's report equals it.
  struct ReportText {
    std::string path;
    model::Report report;
    std::shared_ptr<const std::string> text;
  };
  ReportText reportText;

  std::mutex jobMu;     // guards worker; never held together with mu
  std::jthread worker;  // the current or last job's thread
};

}  // namespace lumora::app
