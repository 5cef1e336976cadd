// One queued file: its current document, the document as read, its report, the format a
// save writes, and undo/redo stacks of snapshots.
//
//   session::File f = session::NewFile(doc, issues);
//   f.Apply(op);        // one undo step on success, nothing at all on failure
//   f.History(false);   // undo; History(true) redoes
//
// Every change (Commit, Edit, Apply) pushes the state before it onto Undo, bounds the undo
// depth by the document's size (at most 100 steps, about 64 MiB of snapshots), empties Redo
// and marks the file dirty. Nothing here rescans the document: callers set Report.Issues
// and Report.FinalCount afterwards.
//
// A File is a plain value with no lock of its own; the service guards every File with its
// one lock. Documents are immutable once installed and shared by pointer: the document as
// read, the current one and the undo steps hold the same storage until a change makes a new
// document, so a snapshot costs nothing to take and a reader may keep a document it took
// under the lock after releasing it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/model.h"
#include "repair/operation.h"
#include "text/error.h"

namespace lumora::session {

// An installed document: never null, never changed.
using DocPtr = std::shared_ptr<const model::Document>;

// One undo or redo step.
struct Snapshot {
  DocPtr Doc;
  std::vector<std::string> Repairs;  // the report's repair log at that moment
  std::string Target;
};

inline constexpr int64_t kMaxUndo = 100;
inline constexpr int64_t kUndoBudget = 64 * 1024 * 1024;  // bytes of estimated snapshot size
inline constexpr size_t kMaxEntries = 1'000'000;           // the most entries Edit accepts

struct File {
  DocPtr Doc;       // what the page shows and a save writes
  DocPtr Original;  // as read at import; decides Dirty
  model::Report Report;
  std::string Target;        // "srt" | "vtt" | "ass" | "ssa"
  std::vector<Snapshot> Undo;  // oldest first
  std::vector<Snapshot> Redo;  // the last one is the next redo
  bool Dirty = false;
  // The limits of the scan that set Report.Issues, recorded by whoever scanned.
  int64_t ScannedChars = 0;
  double ScannedCPS = 0;
  std::string ScannedProfile;  // "" when no delivery profile was applied

  // Snapshots the current state onto Undo, drops the oldest steps beyond the depth bound
  // and empties Redo.
  void push();
  // Replaces the document after a push; appends repairs to the log; marks the file dirty.
  void Commit(DocPtr doc, std::string target, const std::vector<std::string>& repairs);
  // Undo (redo false) or redo one step. Fails with "no history available".
  Result<void> History(bool redo);
  // Replaces all entries after a push, numbering them from 1; logs "Manual entry edit".
  // Fails, changing nothing, with "too many entries" or "entry %d needs nonnegative start
  // and end later than start".
  Result<void> Edit(std::vector<model::Entry> entries);
  // Runs op on a copy; only on success pushes and installs the result with its log lines.
  // A "convert" sets Target to op.Format. Errors are the operation's own, unchanged.
  Result<void> Apply(const repair::Operation& op);
};

// A newly imported file: doc as read (and as Original), the report with issues, empty
// repair log, both counts equal to the entry count, Target = doc.Format, clean.
File NewFile(model::Document doc, std::vector<model::Issue> issues);

// The estimated size of a snapshot of doc: per entry 96 + text bytes + (16 + bytes) per field.
int64_t SnapshotSize(const model::Document& doc);
// How many undo steps a document of that size keeps: 100 for an empty document, else
// 64 MiB / size clamped to 1..100.
int64_t UndoBound(const model::Document& doc);

}  // namespace lumora::session
