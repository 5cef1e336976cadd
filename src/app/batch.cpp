// Batch jobs: one operation over a list of queued files, optionally saving each result.
#include <future>
#include <new>
#include <utility>
#include <vector>

#include "analyzer/analyzer.h"
#include "app/app.h"
#include "app/internal.h"
#include "convert/convert.h"
#include "output/files.h"
#include "output/output.h"
#include "parser/parser.h"
#include "text/aside.h"
#include "text/sha256.h"

namespace lumora::app {

namespace {

// How one file of a batch went.
struct Outcome {
  session::DocPtr doc;
  std::string target;
  std::vector<std::string> log;
  std::optional<Written> written;
  std::optional<Error> error;
};

// The issues of doc, found on another thread where one can be had; nothing without a doc.
std::future<std::vector<model::Issue>> scanAside(const session::DocPtr& doc,
                                                 const settings::Settings& prefs,
                                                 const spell::Accepted& words) {
  if (!doc) return {};
  return text::RunAside([doc, prefs, words] { return scanWith(*doc, prefs, words); });
}

// Why a file that a folder import reached through a link out of the folder is not replaced.
constexpr std::string_view kLinkedOut =
    "not replaced: the file was reached through a link that leads outside the imported "
    "folder; save it as a new file instead";

MessageDialog replaceQuestion() {
  return MessageDialog{
      .type = "warning",
      .title = "Replace original subtitle files?",
      .message = "This will replace each selected source file. A uniquely named .bak backup "
                 "is required and will be created first. Review your edits and output format "
                 "before confirming.",
      .buttons = {"Yes", "No"},
      .defaultButton = "No",
      .cancelButton = "No",
  };
}

}  // namespace

Result<void> App::StartBatch(std::vector<std::string> paths, repair::Operation op, bool save,
                             std::string encoding) {
  Batch batch{std::move(paths), std::move(op), save, std::move(encoding), {}, {}, false};
  {
    std::lock_guard lock(mu_);
    batch.prefs = prefs_;
    batch.words = userWords_.Current();
  }
  batch.op = withProfile(std::move(batch.op), batch.prefs);
  if (save && batch.prefs.Overwrite) {
    if (ctx_.shell == nullptr) return Fail("no window to show a dialog in");
    auto answer = ctx_.shell->Message(replaceQuestion());
    if (!answer) return std::unexpected(answer.error());
    if (*answer != "Yes") return Fail("replacement cancelled");
    batch.confirmed = true;
  }
  auto stop = begin();
  if (!stop) return std::unexpected(stop.error());
  launch(*stop, [this, batch = std::move(batch)](std::stop_token token) {
    batchJob(token, batch);
  });
  return {};
}

void App::batchJob(std::stop_token stop, const Batch& batch) {
  Progress p;
  p.Kind = "batch";
  p.Total = static_cast<int64_t>(batch.paths.size());
  for (size_t i = 0; i < batch.paths.size(); ++i) {
    if (stop.stop_requested()) {
      p.Cancelled = true;
      return finish(std::move(p));
    }
    p.Current = batch.paths[i];
    p.Done = static_cast<int64_t>(i);
    p.Error.clear();
    p.Warning.clear();
    try {
      batchOne(stop, batch, batch.paths[i], p);
    } catch (const std::bad_alloc&) {  // fails this file only; what was built is freed
      p.Error = std::string(kOutOfMemory);
      std::lock_guard lock(mu_);
      if (auto it = files_.find(batch.paths[i]); it != files_.end()) it->second.Report.Error = p.Error;
    }
    p.Done = static_cast<int64_t>(i) + 1;
    emit(p);
    if (stop.stop_requested()) {
      p.Cancelled = true;
      return finish(std::move(p));
    }
  }
  finish(std::move(p));
}

// Takes the file's document under the lock, works without it (changing a copy only when
// there is an operation), and settles the file under the lock again. A file that nothing
// changed keeps its document and its issues: neither the settings nor the text differ from
// its last scan, unless that scan used other limits or there was none.
void App::batchOne(std::stop_token stop, const Batch& batch, const std::string& path,
                   Progress& p) {
  Outcome out;
  bool current = false;  // whether the file's issues are those of its document and limits
  bool linkedOut = false;
  {
    std::lock_guard lock(mu_);
    auto it = files_.find(path);
    if (it == files_.end()) {
      p.Error = "File no longer queued";
      return;
    }
    out.doc = it->second.Doc;
    out.target = it->second.Target;
    current = it->second.Scan.CurrentFor(out.doc, limitsOf(batch.prefs, batch.words));
    linkedOut = it->second.LinkedOut;
  }
  const session::DocPtr before = out.doc;
  if (batch.op.Kind == "sync") {
    // Each file pairs with its own media, analysed here when it is not kept already.
    auto synced = syncDocument(*out.doc, batch.op, &stop);
    if (!synced) out.error = synced.error();
    else if (!synced->doc) out.error = Error{synced->refusal};
    else {
      out.doc = std::move(synced->doc);
      out.log = std::move(synced->log);
    }
  } else if (!batch.op.Kind.empty()) {
    auto made = session::Applied(out.doc, out.target, batch.op);
    if (made) {
      out.doc = std::move(made->Doc);
      out.target = std::move(made->Target);
      out.log = std::move(made->Repairs);
    } else {
      out.error = made.error();
    }
  }
  // The document the file will hold is scanned beside its save and outside the lock (it
  // cannot change) when it needs a scan: it changed, or its issues are not current.
  session::DocPtr scanDoc;
  if (!out.error) scanDoc = out.doc != before ? out.doc : current ? nullptr : before;
  std::future<std::vector<model::Issue>> issues = scanAside(scanDoc, batch.prefs, batch.words);
  if (!out.error && batch.save && batch.prefs.Overwrite && linkedOut) {
    out.error = Error{std::string(kLinkedOut)};
  } else if (!out.error && batch.save) {
    auto written = writeDocument(stop, out.target, batch.encoding, batch.confirmed, out.doc,
                                 batch.prefs);
    if (written) out.written = std::move(*written);
    else out.error = written.error();
  }
  if (issues.valid()) issues.wait();
  // Installs the outcome under the lock; true when the file was settled with issues that
  // may not be those of its new document.
  bool installed = [&] {
    std::lock_guard lock(mu_);
    session::File& f = files_.at(path);  // files are never removed from the queue
    // The scan made beside the save counts when it is of the document the file now holds,
    // even when the rest is dropped.
    auto keepScan = [&] {
      return issues.valid() && f.SetIssues(scanDoc, issues.get(), limitsOf(batch.prefs, batch.words));
    };
    if (out.error) {
      f.Report.Error = out.error->message;
      p.Error = out.error->message;
      keepScan();
      return false;
    }
    if (stop.stop_requested() && !out.written) {  // the file stays as it was
      keepScan();
      return false;
    }
    if (out.written) out.doc = std::move(out.written->doc);
    bool changed = !batch.op.Kind.empty() || (out.written && batch.prefs.Overwrite);
    if (changed) f.Commit(std::move(out.doc), out.target, out.log);
    if (out.written) {
      f.Report.Output = out.written->path;
      f.Dirty = false;
      p.Warning = out.written->warning;
    }
    keepScan();
    f.Report.Error.clear();
    return true;
  }();
  // Issues not of the document the file now holds or not found with the batch's limits (a
  // replacement read back is another document; a file never scanned has none) are found
  // now, outside the lock. Settings cannot change while the batch runs.
  if (installed) settle(path, Need::kLimits);
}

Result<Written> App::writeDocument(std::stop_token stop, const std::string& target,
                                   const std::string& encoding, bool confirmed,
                                   const session::DocPtr& shared,
                                   const settings::Settings& prefs) {
  const model::Document& doc = *shared;
  std::string chosen = !encoding.empty()           ? encoding
                       : !doc.OutputEncoding.empty() ? doc.OutputEncoding
                                                     : prefs.Encoding;
  // A replacement keeps the source's name, so it must keep its format too; refusing here
  // gives a clear message instead of a failed read-back.
  if (prefs.Overwrite && target != parser::Extension(doc.Path)) {
    return Fail("replace original requires the same file format");
  }
  Written result{"", shared, ""};
  if (!prefs.Overwrite) {
    // A new file is written as it is encoded, a piece at a time; the checks that refuse a
    // document run first, so a refused document creates no folder and no file.
    if (auto ok = convert::Check(target, chosen, doc); !ok) return std::unexpected(ok.error());
    if (stop.stop_requested()) return Fail(std::string(kCanceled));
    output::Producer produce = [&](const output::Piece& write) {
      return convert::EncodeTo(target, chosen, doc.LineEnding, doc.BOM, doc,
                               [&](std::string_view piece) -> Result<void> {
                                 if (stop.stop_requested()) return Fail(std::string(kCanceled));
                                 return write(piece);
                               });
    };
    auto path = output::Save(doc.Path, prefs.OutputFolder, prefs.Suffix, target, false, produce,
                             confirmed);
    if (!path) return std::unexpected(path.error());
    result.path = std::move(*path);
    return result;
  }
  // A replacement is read back before it is written, so its bytes are made whole.
  auto bytes = convert::Encode(target, chosen, doc.LineEnding, doc.BOM, doc);
  if (!bytes) return std::unexpected(bytes.error());
  auto source = output::ReadFile(doc.Path, nullptr, stop);
  if (!source) return std::unexpected(source.error());
  if (text::SHA256Hex(*source) != doc.SourceHash) {
    return Fail("source changed since import; reopen the file before replacing it");
  }
  parser::Parsed back = parser::ParseEncoded(doc.Path, *bytes, chosen);
  if (!back.ok()) return Wrap("cannot reparse replacement", *back.error);
  back.doc.OutputEncoding = chosen;
  result.doc = std::make_shared<const model::Document>(std::move(back.doc));
  if (stop.stop_requested()) return Fail(std::string(kCanceled));
  auto path = output::Save(doc.Path, prefs.OutputFolder, prefs.Suffix, target, true, *bytes,
                           confirmed, &result.warning);
  if (!path) return std::unexpected(path.error());
  result.path = std::move(*path);
  return result;
}

}  // namespace lumora::app
