// A seam for tests: Save calls the hook at fixed points of a replacement so that a test can
// change the disk at exactly that moment (modify the source after its backup, put something
// in the way of the rename). Set it only in tests, before saving, and reset it afterwards.
#pragma once

#include <functional>

namespace lumora::output::testing {

enum class Step {
  SourceRead,     // a replacement is about to read the source it will back up and compare
  BackupWritten,  // the backup is complete; the temporary file does not exist yet
  TempWritten,    // the temporary file is complete; the source is about to be re-read
  BeforeRename,   // the source was re-read and matched; the rename comes next
};

void SetHook(std::function<void(Step)> hook);

}  // namespace lumora::output::testing
