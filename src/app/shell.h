// The narrow interface through which the service reaches its host (the window, the
// command line, the test host): native dialogs and named events to the page.
// Every host implements it; App never includes anything host-specific.
#pragma once

#include "parser/parser.h"
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "app/records.h"
#include "text/error.h"
#include "text/json.h"

namespace lumora::app {

struct FileFilter {
  std::string name;                   // "Subtitles"
  std::vector<std::string> patterns;  // {"*.srt", "*.ass", "*.ssa", "*.vtt"}
};

struct OpenFilesDialog {
  std::string title;
  std::vector<FileFilter> filters;
};

struct FolderDialog {
  std::string title;
};

struct SaveFileDialog {
  std::string title;
  std::string defaultName;
  std::vector<FileFilter> filters;
};

struct MessageDialog {
  std::string type;  // "info" | "warning" | "error" | "question"
  std::string title;
  std::string message;
  std::vector<std::string> buttons;  // empty: the host shows one acknowledgement button
  std::string defaultButton;
  std::string cancelButton;
};

// Dialog calls block the calling thread until the user answers; they may be called from any
// thread (hosts marshal them to their UI thread). A cancelled dialog is an empty answer, not an
// error; an error means the dialog could not be shown.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual Result<std::vector<std::string>> OpenFiles(const OpenFilesDialog& d) = 0;
  // One existing file; "" when cancelled. By default the answer of OpenFiles, for a host
  // without a chooser of one file.
  virtual Result<std::string> OpenFile(const OpenFilesDialog& d) {
    auto paths = OpenFiles(d);
    if (!paths) return std::unexpected(paths.error());
    return paths->empty() ? std::string() : paths->front();
  }
  virtual Result<std::string> ChooseFolder(const FolderDialog& d) = 0;
  virtual Result<std::string> SaveFile(const SaveFileDialog& d) = 0;
  // Returns the label of the button pressed (the cancel button's label when dismissed).
  virtual Result<std::string> Message(const MessageDialog& d) = 0;
  // Sends the named event with its payload to the page. Any thread; never blocks for long;
  // events from one thread arrive in the order sent.
  virtual void Emit(std::string_view name, const text::Json& payload) = 0;
  // A job's progress, as it happens (same rules as Emit). A host that speaks JSON keeps this
  // default, which sends it as the "progress" event; a host in the same process may take the
  // record as it is.
  virtual void JobProgress(const Progress& p) { Emit("progress", ToJSON(p)); }
};

// What the host hands to the service at start-up: its shell, the root of every job's
// cancellation (stopping the root stops the running job), and when files are scanned.
struct Context {
  Shell* shell = nullptr;
  std::stop_token root;
  // Imports leave each file's scan to the first batch that settles it (which scans beside
  // the save) or the first call that reads its issues (GetFile, ExportReport, Apply); until
  // then Queue counts no issues for it. For a host that imports only to change and save,
  // so that a changed file is not scanned twice.
  bool deferImportScans = false;
  // Imports record each file's SHA-256 (SourceHash), which replacing a source checks first
  // (a replacement without it is refused as "source changed since import"). A host that
  // never replaces a source (a check, a fix that writes new files) leaves it out.
  bool importDigests = true;
  // What imports tell the reader: a code page every file is read in (the command line's
  // --input-encoding), a frame rate for frame-based files that give none.
  parser::Hints readHints = {};
  // How many files an import or a batch works on at once; 0 for as many as the machine has
  // cores (at most four). The outcome is the same for every count: only the time differs.
  unsigned batchThreads = 0;
  // Where the host serves paired media: a pairing's url is this, then "media/<id>". "" for
  // the page's own address (the test host); the window's media server for the window.
  std::string mediaBase = "";
  // The language picture subtitles are read in by OCR ("eng", "fr", ...), over the track's
  // own; "" for the track's, else English.
  std::string ocrLanguage = "";
};

// Queries the web runtime the window needs; hosts provide the real one, tests a fake.
class RuntimeProbe {
 public:
  virtual ~RuntimeProbe() = default;
  virtual std::string Name() const = 0;            // "WebKitGTK"
  virtual std::string Minimum() const = 0;         // the lowest version the window supports
  virtual std::string InstallAdvice() const = 0;   // how a user gets it on this platform
  virtual Result<std::string> Version() = 0;       // "" when no runtime is installed
  // <0, 0, >0 as a is older than, equal to or newer than b.
  virtual Result<int> Compare(std::string_view a, std::string_view b) = 0;
};

}  // namespace lumora::app
