// The native dialogs the service asks for, shown on the main thread without blocking it:
// each starts the dialog and calls done with the answer when the user responds.
// Cancelling is an empty answer (no paths, "" or the cancel button's label), not an error.
#pragma once

#include <string>
#include <vector>

#include "app/shell.h"
#include "hosts/gtk/mainloop.h"

typedef struct _GtkWindow GtkWindow;

namespace lumora::gtk {

void ShowOpenFiles(GtkWindow* parent, const app::OpenFilesDialog& d,
                   MainQueue::Done<std::vector<std::string>> done);
// One existing file: PickMedia's chooser.
void ShowOpenFile(GtkWindow* parent, const app::OpenFilesDialog& d, MainQueue::Done<std::string> done);
void ShowChooseFolder(GtkWindow* parent, const app::FolderDialog& d,
                      MainQueue::Done<std::string> done);
// Existing files are not confirmed for overwriting: the service never overwrites, it
// reports the name as taken.
void ShowSaveFile(GtkWindow* parent, const app::SaveFileDialog& d,
                  MainQueue::Done<std::string> done);
// Answers the label of the button pressed; when dismissed (Escape, the close button) the
// cancel button's label. With no labels the dialog shows one "OK" button.
void ShowMessage(GtkWindow* parent, const app::MessageDialog& d, MainQueue::Done<std::string> done);

// Hides every file chooser still open and answers it as cancelled; whether there was one.
// A modal chooser holds a grab that makes GTK drop the window's close requests, so the
// window cancels the choosers first.
bool CancelChoosers();

// A glob pattern that matches regardless of letter case: "*.srt" → "*.[sS][rR][tT]".
std::string Caseless(const std::string& pattern);

// The single patterns of a filter, each of which may list several separated by ";".
std::vector<std::string> SplitPatterns(const std::vector<std::string>& patterns);

}  // namespace lumora::gtk
