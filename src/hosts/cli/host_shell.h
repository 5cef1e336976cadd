// The Shell of a host without a screen. Dialogs are answered from a queue that the host's
// user fills in advance (Answer); a dialog met with an empty queue counts as cancelled: no
// files, no folder, no file name, and a message dialog's cancel button.
//
// Which answer fits which dialog:
//   OpenFiles              a JSON list of path strings ([] cancels)
//   ChooseFolder, SaveFile a path string ("" cancels)
//   Message                a button label string (the cancel button's label cancels)
// An answer of the wrong type makes that dialog fail with a message naming what it wanted.
// A message dialog without buttons only informs: it goes to the notice sink and takes no
// answer from the queue. Events go to the event sink as they come.
//
// Thread-safe: dialogs and events may come from any thread; the sinks are called on the
// thread that raised them, never under the queue's lock.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "app/shell.h"

namespace lumora::cli {

class HostShell final : public app::Shell {
 public:
  using EventSink = std::function<void(std::string_view name, const text::Json& payload)>;
  using NoticeSink = std::function<void(const app::MessageDialog& d)>;

  HostShell(EventSink events, NoticeSink notices)
      : events_(std::move(events)), notices_(std::move(notices)) {}

  // Job progress goes to sink as a record instead of to the event sink as JSON.
  void TakeProgress(std::function<void(const app::Progress& p)> sink) { progress_ = std::move(sink); }
  // Queues one answer for the next dialog.
  void Answer(text::Json answer);
  // Drops every queued answer.
  void ClearAnswers();

  Result<std::vector<std::string>> OpenFiles(const app::OpenFilesDialog& d) override;
  Result<std::string> ChooseFolder(const app::FolderDialog& d) override;
  Result<std::string> SaveFile(const app::SaveFileDialog& d) override;
  Result<std::string> Message(const app::MessageDialog& d) override;
  void Emit(std::string_view name, const text::Json& payload) override;
  void JobProgress(const app::Progress& p) override;

 private:
  std::optional<text::Json> next();
  Result<std::string> path(std::string_view dialog);

  std::mutex mu_;
  std::deque<text::Json> answers_;
  EventSink events_;
  NoticeSink notices_;
  std::function<void(const app::Progress& p)> progress_;
};

}  // namespace lumora::cli
