/*
 * Plays the user's part in dialogs: tests queue answers ahead, and each dialog the service opens
 * takes the next one for its kind, or counts as dismissed when none waits. The dialog methods all
 * go through answer(), which also logs what was shown for Shown() to return. One mutex guards the
 * queues and the log. Drop and Emit touch neither and publish JSON to the hub, told apart by its
 * "type".
 */
#include "hosts/devhost/shell.h"

#include <utility>

namespace lumora::devhost {

namespace {

text::Json filtersJson(const std::vector<app::FileFilter>& filters) {
  // Starts as an array so that a dialog without filters logs [] and not null.
  text::Json out = text::Json::array();
  for (const auto& f : filters) out.push_back({{"name", f.name}, {"patterns", f.patterns}});
  return out;
}

bool listOfTexts(const text::Json& v) {
  if (!v.is_array()) return false;
  for (const auto& e : v) {
    if (!e.is_string()) return false;
  }
  return true;
}

}  // namespace

// Checks the shape of an answer before queueing it, because the dialog methods later convert the
// value to a list or a text without checking again. A refused body leaves the queues as they were.
Result<void> TestShell::QueueAnswer(const text::Json& body) {
  if (!body.is_object()) return Fail("answer: expected an object");
  auto kind = body.find("dialog");
  if (kind == body.end() || !kind->is_string()) return Fail("answer: \"dialog\" must be a text");
  std::string k = kind->get<std::string>();
  if (k != "open" && k != "file" && k != "folder" && k != "save" && k != "message") {
    return Fail("answer: unknown dialog \"" + k + "\" (open, file, folder, save, message)");
  }
  Answer a;
  // When a body holds both "error" and "answer", the error is taken and the answer ignored.
  if (auto err = body.find("error"); err != body.end()) {
    // An empty error text is refused because answer() and its callers read an empty error as
    // success.
    if (!err->is_string() || err->get<std::string>().empty()) {
      return Fail("answer: \"error\" must be a text that is not empty");
    }
    a.error = err->get<std::string>();
  } else {
    auto value = body.find("answer");
    if (value == body.end()) return Fail("answer: \"answer\" or \"error\" is required");
    // An empty list passes for "open" and gives the service the same result as a dismissed dialog.
    bool ok = k == "open" ? listOfTexts(*value) : value->is_string();
    if (!ok) {
      return Fail(k == "open" ? "answer: an open dialog answers a list of paths"
                              : "answer: a " + k + " dialog answers a text");
    }
    a.value = *value;
  }
  std::lock_guard lock(mu_);
  // Each kind has its own queue, first in, first out: a waiting "save" answer does not hold up an
  // "open" dialog.
  queues_[k].push_back(std::move(a));
  return {};
}

text::Json TestShell::Shown() {
  std::lock_guard lock(mu_);
  return shown_;
}

void TestShell::Reset() {
  std::lock_guard lock(mu_);
  queues_.clear();
  shown_ = text::Json::array();
}

void TestShell::Drop(const std::vector<std::string>& paths) {
  hub_.Publish(text::Dump({{"type", "drop"}, {"paths", paths}}));
}

// Takes the next queued answer for kind, or dismissed when there is none, and logs the dialog with
// its outcome. Both happen under one lock, so the log keeps the order in which answers were handed
// out.
TestShell::Answer TestShell::answer(const std::string& kind, text::Json shown,
                                    text::Json dismissed) {
  std::lock_guard lock(mu_);
  Answer a{std::move(dismissed), ""};
  bool queued = false;
  auto q = queues_.find(kind);
  if (q != queues_.end() && !q->second.empty()) {
    // Replaces the whole default, so a queued error does not carry the dismissed value along.
    a = std::move(q->second.front());
    q->second.pop_front();
    queued = true;
  }
  text::Json entry = text::Json::object();
  entry["dialog"] = kind;
  for (auto& [key, value] : shown.items()) entry[key] = value;
  if (a.error.empty()) {
    entry["answer"] = a.value;
  } else {
    entry["error"] = a.error;
  }
  // Lets a test tell a queued "" from a dismissal, which would otherwise log the same answer.
  entry["queued"] = queued;
  shown_.push_back(std::move(entry));
  return a;
}

// Dismissing gives an empty list, which is a success and not an error; the dialogs below that pick
// one path give "" in the same way.
Result<std::vector<std::string>> TestShell::OpenFiles(const app::OpenFilesDialog& d) {
  Answer a = answer("open", {{"title", d.title}, {"filters", filtersJson(d.filters)}},
                    text::Json::array());
  if (!a.error.empty()) return Fail(a.error);
  return a.value.get<std::vector<std::string>>();
}

// Takes the same dialog description as OpenFiles but has its own kind, "file", so its queued
// answers are single texts.
Result<std::string> TestShell::OpenFile(const app::OpenFilesDialog& d) {
  Answer a = answer("file", {{"title", d.title}, {"filters", filtersJson(d.filters)}}, "");
  if (!a.error.empty()) return Fail(a.error);
  return a.value.get<std::string>();
}

Result<std::string> TestShell::ChooseFolder(const app::FolderDialog& d) {
  Answer a = answer("folder", {{"title", d.title}}, "");
  if (!a.error.empty()) return Fail(a.error);
  return a.value.get<std::string>();
}

Result<std::string> TestShell::SaveFile(const app::SaveFileDialog& d) {
  Answer a = answer("save",
                    {{"title", d.title},
                     {"defaultName", d.defaultName},
                     {"filters", filtersJson(d.filters)}},
                    "");
  if (!a.error.empty()) return Fail(a.error);
  return a.value.get<std::string>();
}

// The result is a button's label. With "Yes" and "No" and the cancel button "No", dismissing gives
// "No"; with the same buttons and no cancel button it gives "".
Result<std::string> TestShell::Message(const app::MessageDialog& d) {
  // Dismissing a dialog answers its cancel button; one without buttons has only "OK".
  std::string dismissed = !d.cancelButton.empty() ? d.cancelButton
                          : d.buttons.empty()     ? "OK"
                                                  : "";
  Answer a = answer("message",
                    {{"type", d.type},
                     {"title", d.title},
                     {"message", d.message},
                     {"buttons", d.buttons},
                     {"defaultButton", d.defaultButton},
                     {"cancelButton", d.cancelButton}},
                    dismissed);
  if (!a.error.empty()) return Fail(a.error);
  return a.value.get<std::string>();
}

// The payload is nested under its own key, so a "type" field inside it cannot clash with the outer
// one.
void TestShell::Emit(std::string_view name, const text::Json& payload) {
  hub_.Publish(text::Dump({{"type", "event"}, {"name", std::string(name)}, {"payload", payload}}));
}

}  // namespace lumora::devhost
