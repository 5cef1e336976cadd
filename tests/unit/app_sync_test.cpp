// The "sync" operation through the service: preview against apply, undo, a batch pairing each
// file with its media, the errors that leave a file as it was, and the analysis job.
#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "app/pairing.h"
#include "app_fixture.h"
#include "media_corpus.h"

using lumora::testing::CorpusDir;
using lumora::testing::CorpusFile;
using lumora::testing::HaveMediaTools;
using lumora::testing::kCorpusSeconds;
using lumora::testing::MakeMediaCorpus;
using lumora::testing::MediaCorpusReady;

namespace lumora::app::testing {
namespace {

// Times are in milliseconds.
struct Cue {
  int64_t start, end;
};

// n cues of irregular lengths and gaps (so no offset but the true one lines them up).
std::vector<Cue> Irregular(int n, uint32_t seed) {
  std::vector<Cue> out;
  int64_t t = 10'000;
  for (int i = 0; i < n; ++i) {
    // The unsigned seed wraps at 32 bits, so a given seed makes the same cues on each run. The low
    // bits of such a generator repeat quickly, hence the shift by 8 before the remainder. Lengths
    // come out at 700 to 3499 ms and gaps at 250 to 2749 ms.
    seed = seed * 1664525u + 1013904223u;
    int64_t length = 700 + (seed >> 8) % 2800;
    seed = seed * 1664525u + 1013904223u;
    int64_t gap = 250 + (seed >> 8) % 2500;
    out.push_back({t, t + length});
    t += length + gap;
  }
  return out;
}

// The cues as subtitle time when media = t * scale + offset.
std::vector<Cue> Distort(const std::vector<Cue>& cues, double scale, double offset) {
  std::vector<Cue> out;
  for (const Cue& c : cues) {
    // This is the inverse of the map that the sync has to find. With scale 1 and offset 4300, a
    // cue at 10000 is written at 5700, and 5700 * 1 + 4300 leads back to 10000. Rounding to whole
    // milliseconds loses up to half a millisecond, so the tests compare with a tolerance.
    out.push_back({std::llround((c.start - offset) / scale), std::llround((c.end - offset) / scale)});
  }
  return out;
}

std::string SrtOf(const std::vector<Cue>& cues) {
  std::string out;
  for (size_t i = 0; i < cues.size(); ++i) {
    // SRT numbers its blocks from 1 and ends each with a blank line. The text differs from cue to
    // cue, so that comparing entries would also notice cues that changed places.
    out += std::to_string(i + 1) + "\n" + model::FormatTime(cues[i].start, "srt") + " --> " +
           model::FormatTime(cues[i].end, "srt") + "\nline " + std::to_string(i + 1) + "\n\n";
  }
  return out;
}

// An empty media pairs the file with the media beside it, a folder is searched for the matching
// name, and a file is used as it is. An empty mode leaves the choice between offset and linear to
// the sync.
repair::Operation Sync(std::string media, std::string mode = "", bool force = false) {
  repair::Operation op;
  op.Kind = "sync";
  op.Media = std::move(media);
  op.Mode = std::move(mode);
  op.Force = force;
  return op;
}

// Adds to the app fixture the steps the sync tests share: writing cues as a queued file and
// reading its entries back.
class SyncTest : public AppTest {
 protected:
  // Queues a file of the reference's cues moved off by scale and offset; returns its path.
  std::string Queued(const std::string& name, const std::vector<Cue>& cues) {
    std::string path = File(name, SrtOf(cues));
    Import({path});
    return path;
  }
  // A view holds one page of at most 200 entries, so this is the whole file only for short lists;
  // the longest here has 60 cues.
  std::vector<model::Entry> Entries(const std::string& path) { return Get(path).Doc.Entries; }
};

// Takes each distorted copy of one reference through preview, apply and undo. The preview has to
// find the map that made the copy, the applied file has to match both the preview and the true
// times, and one undo has to bring back the entries as imported.
TEST_F(SyncTest, PreviewShowsTheMapAndApplyMakesItInOneUndoStep) {
  struct Case {
    std::string name, mode;
    double scale, offset;
  };
  // In the last row the scale is about 1.0427, so a cue at 10000 is written at (10000 - 1500) /
  // 1.0427, about 8152.
  const Case cases[] = {
      {"offset", "offset", 1, 4300},
      {"negative offset, auto", "", 1, -2750},
      {"frame rate and offset", "linear", 25 / 23.976, 1500},
  };
  const std::vector<Cue> truth = Irregular(60, 7);
  const std::string ref = File("reference.srt", SrtOf(truth));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Queued(c.name + ".srt", Distort(truth, c.scale, c.offset));
    // Taken before the preview, so the comparison after the undo would also catch a preview that
    // changed the file.
    const std::vector<model::Entry> before = Entries(path);

    auto preview = app->Preview(path, Sync(ref, c.mode));
    // The streamed message is evaluated only when the assertion fails, so error() is not called on
    // a result that holds a value.
    ASSERT_TRUE(preview.has_value()) << preview.error().message;
    ASSERT_TRUE(preview->Sync.has_value());
    EXPECT_EQ(preview->Sync->Reference, ref);
    const sync::Alignment& found = preview->Sync->Found;
    EXPECT_TRUE(found.reliable) << found.confidence;
    // The scale needs a tight bound because its error grows with time: 1e-4 at 200 seconds is
    // already 20 ms, as much as the offset is allowed.
    EXPECT_NEAR(found.map.scale, c.scale, 1e-4);
    EXPECT_NEAR(found.map.offset, c.offset, 20);
    EXPECT_TRUE(found.map.splits.empty());
    // Each of the 60 cues moves, the count being of entries and not of examples.
    EXPECT_EQ(preview->Changed, 60);
    EXPECT_TRUE(preview->Warnings.empty());
    text::Json shown = ToJSON(*preview)["sync"];
    EXPECT_EQ(shown["reference"], ref);
    EXPECT_EQ(shown["reliable"], true);

    ASSERT_TRUE(app->Apply(path, Sync(ref, c.mode)).has_value());
    View after = Get(path);
    ASSERT_EQ(after.Doc.Entries.size(), truth.size());
    // The examples are the first entries as they will be after applying, so they share their index
    // with the file.
    for (size_t i = 0; i < preview->Examples.size(); ++i) {
      EXPECT_EQ(after.Doc.Entries[i], preview->Examples[i]) << "entry " << i;
    }
    for (size_t i = 0; i < truth.size(); ++i) {
      // Allows for the error of the found map and the rounding in Distort together.
      EXPECT_NEAR(after.Doc.Entries[i].Start, truth[i].start, 25) << "entry " << i;
    }
    ASSERT_FALSE(after.Report.Repairs.empty());
    // Only the start is compared, since the offset found may differ from the true one by a few
    // milliseconds.
    EXPECT_EQ(after.Report.Repairs.back().rfind("Sync to reference.srt: offset ", 0), 0u)
        << after.Report.Repairs.back();
    EXPECT_TRUE(after.CanUndo);

    // The false asks for undo. A single call has to restore the whole file, which shows that the
    // sync was recorded as one step.
    ASSERT_TRUE(app->History(path, false).has_value());
    EXPECT_EQ(Entries(path), before);
  }
}

TEST_F(SyncTest, AnotherEpisodeIsRefusedUnlessForced) {
  // Both late, so that the chance map forced on the episode keeps every cue after 0.
  const std::string ref = File("other.srt", SrtOf(Distort(Irregular(60, 11), 1, -300'000)));
  // Another seed gives other lengths and gaps, so no map lines the two files up. With scale 1 and
  // offset -300000 a cue at 10000 is written at 310000.
  const std::string path = Queued("episode.srt", Distort(Irregular(60, 12345), 1, -300'000));
  const std::vector<model::Entry> before = Entries(path);

  auto preview = app->Preview(path, Sync(ref));
  // An unreliable match is no error in a preview: it succeeds with nothing changed and one
  // warning. Apply turns the same text into its error.
  ASSERT_TRUE(preview.has_value()) << preview.error().message;
  ASSERT_TRUE(preview->Sync.has_value());
  EXPECT_FALSE(preview->Sync->Found.reliable);
  EXPECT_EQ(preview->Changed, 0);
  ASSERT_EQ(preview->Warnings.size(), 1u);
  EXPECT_EQ(preview->Warnings[0].rfind("no reliable match with " + ref + " (confidence ", 0), 0u)
      << preview->Warnings[0];

  auto refused = app->Apply(path, Sync(ref));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, preview->Warnings[0]);
  EXPECT_EQ(Entries(path), before);
  // A refused sync must not leave an undo step behind, or undo would appear to have something to
  // take back.
  EXPECT_FALSE(Get(path).CanUndo);

  // Force changes only whether the map is applied, not how well it matches, so the resulting times
  // aren't checked.
  auto forced = app->Apply(path, Sync(ref, "", true));
  ASSERT_TRUE(forced.has_value()) << forced.error().message;
  EXPECT_TRUE(Get(path).CanUndo);
}

TEST_F(SyncTest, ErrorsLeaveTheFileAsItWas) {
  const std::vector<Cue> truth = Irregular(40, 3);
  const std::string path = Queued("film.srt", Distort(truth, 1, 900));
  // Has the same name as film.srt and lies in the same folder, so the row with an empty media
  // pairs with it. Its content is no real media, but both rows stop earlier, at the missing
  // analysis.
  const std::string media = File("film.mkv", "not analysed");
  // The same seed gives the first 5 of the 40 cues, so the reference fails for its length and not
  // because its cues differ.
  const std::string few = File("few.srt", SrtOf(Irregular(5, 3)));
  const std::string ref = File("ref.srt", SrtOf(truth));
  struct Case {
    std::string name;
    repair::Operation op;
    std::string want;
  };
  // An empty want means that the full text isn't fixed; the loop then only looks for the name of
  // the missing file.
  const Case cases[] = {
      {"media not analysed, named", Sync(media), media + ": not analysed yet; analyse the media first"},
      {"media not analysed, paired beside", Sync(""),
       media + ": not analysed yet; analyse the media first"},
      {"no media in the folder named", Sync((dir / "config").string()),
       "no media file for film.srt in " + (dir / "config").string()},
      {"reference missing", Sync((dir / "gone.srt").string()), ""},
      {"too few cues to align", Sync(few),
       "sync to " + few + ": the reference is much shorter than the subtitles"},
      {"unknown mode", Sync(ref, "stretch"), "unknown sync mode \"stretch\" (offset, linear or auto)"},
  };
  // The folder must exist by the time the loop runs, or that row would test a missing path instead
  // of a folder without media. The table above holds only its name.
  fs::create_directories(dir / "config");
  const std::vector<model::Entry> before = Entries(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto preview = app->Preview(path, c.op);
    auto applied = app->Apply(path, c.op);
    ASSERT_FALSE(preview.has_value());
    ASSERT_FALSE(applied.has_value());
    // Preview and Apply have to refuse for the same reason, so that what the user was shown is
    // what happens.
    EXPECT_EQ(applied.error().message, preview.error().message);
    if (!c.want.empty()) EXPECT_EQ(applied.error().message, c.want);
    else EXPECT_NE(applied.error().message.find("gone.srt"), std::string::npos);
    EXPECT_EQ(Entries(path), before);
  }
}

// The sync keys are written only when set, so every other kind's records are as they were.
TEST(SyncRecords, KeysOnlyWhenSet) {
  repair::Operation plain;
  plain.Kind = "offset";
  text::Json op = repair::ToJSON(plain);
  EXPECT_FALSE(op.contains("media") || op.contains("mode") || op.contains("force")) << op.dump();
  text::Json preview = ToJSON(app::Preview{});
  // Compares the whole text, so a new key, or a sync key written while unset, fails here.
  EXPECT_EQ(preview.dump(), R"({"changed":0,"matches":0,"examples":[],"warnings":[]})");

  repair::Operation sync = Sync("/films/a.mkv", "linear", true);
  // Goes through text and not just through the JSON value, so that the written form is also known
  // to parse back.
  auto back = repair::OperationFromJSON(text::ParseJSON(repair::ToJSON(sync).dump()).value());
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, sync);
}

TEST(PairMedia, FindsTheOneMediaFileByNameOrTaggedName) {
  // mkdtemp writes the folder's final name over the X's, so it needs a string it can change.
  std::string pattern = (fs::temp_directory_path() / "lumora-pair-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  // Film has two media files, to make the match ambiguous. Talk has only a subtitle file, which
  // must not count as media.
  for (const char* name : {"Show.S01E01.mkv", "Film.mkv", "Film.MP4", "Notes.txt", "Talk.Eng.srt"}) {
    WriteAll(dir / name, "x");
  }
  struct Case {
    std::string subtitle, want;
  };
  const std::string d = dir.string();
  // Trailing tags are dropped, in any case of letters, until a media name fits:
  // Show.S01E01.eng.sdh loses sdh and eng. An unknown word such as director is kept, so that name
  // finds nothing. The S01E02 row guards against settling for a similar name.
  const Case cases[] = {
      {"Show.S01E01.srt", d + "/Show.S01E01.mkv"},
      {"Show.S01E01.en.srt", d + "/Show.S01E01.mkv"},
      {"Show.S01E01.eng.sdh.vtt", d + "/Show.S01E01.mkv"},
      {"Show.S01E01.pt-BR.forced.ass", d + "/Show.S01E01.mkv"},
      {"Show.S01E01.HI.srt", d + "/Show.S01E01.mkv"},
      {"Show.S01E01.director.srt", "no media file for Show.S01E01.director.srt in " + d},
      {"Show.S01E02.en.srt", "no media file for Show.S01E02.en.srt in " + d},
      {"Talk.srt", "no media file for Talk.srt in " + d},
      {"Film.fr.srt", "several media files for Film.fr.srt in " + d + ": Film.MP4, Film.mkv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtitle);
    // The folder in the subtitle's path doesn't matter once a folder to search is given. One want
    // column serves both outcomes, as either the path or the message.
    auto got = PairMedia("/elsewhere/" + c.subtitle, d);
    EXPECT_EQ(got ? *got : got.error().message, c.want);
  }
  fs::remove_all(dir);
}

// Media from the generated corpus (a few seconds of speech per container, and the broken
// files): the analysis job, and a batch that pairs each file with its media in that folder.
class SyncMediaTest : public SyncTest {
 protected:
  // Runs once for all the tests of the class and before SetUp, so the corpus is made a single
  // time.
  static void SetUpTestSuite() { MakeMediaCorpus(); }
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and the test body is not run. A failed corpus with the tools
    // present is an error and not a skip.
    if (!HaveMediaTools()) GTEST_SKIP() << "ffmpeg, sox or espeak-ng is not installed";
    ASSERT_TRUE(MediaCorpusReady()) << "scripts/media-corpus failed";
    SyncTest::SetUp();
  }
  // Starts the analysis and waits for its final event. The old events are cleared before the
  // start, so that Steps afterwards tells only of this run.
  text::Json Analyse(const std::string& path) {
    shell.ClearEvents();
    auto started = app->AnalyzeMedia(path);
    EXPECT_TRUE(started.has_value()) << started.error().message;
    return shell.WaitFinal();
  }
};

TEST_F(SyncMediaTest, AnalysisRunsAsAJobAndIsKept) {
  const std::string media = CorpusFile("speech-mkv.mkv");
  EXPECT_EQ(app->MediaInfo(media).error().message,
            media + ": not analysed yet; analyse the media first");
  // Progress is counted in parts of 1000 and not in files.
  EXPECT_EQ(Analyse(media), Final("analysis", 1000, 1000, false));
  for (const text::Json& e : Steps()) {
    EXPECT_EQ(e["kind"], "analysis");
    EXPECT_EQ(e["current"], media);
  }
  auto info = app->MediaInfo(media);
  ASSERT_TRUE(info.has_value()) << info.error().message;
  // The duration is in milliseconds, and half a second is allowed because containers and codecs
  // pad the sound.
  EXPECT_NEAR((*info)["duration"].get<double>(), kCorpusSeconds * 1000, 500);
  EXPECT_EQ((*info)["audio"]["codec"], "aac");
  auto peaks = app->MediaPeaks(media, 1000);
  ASSERT_TRUE(peaks.has_value()) << peaks.error().message;
  EXPECT_EQ((*peaks)["min"].size(), (*peaks)["max"].size());
  // The second argument takes certain values only: 1000 is served above and 250 is an error.
  EXPECT_FALSE(app->MediaPeaks(media, 250).has_value());

  // Kept: a second analysis finishes without decoding (no step between start and end).
  EXPECT_EQ(Analyse(media), Final("analysis", 1000, 1000, false));
  EXPECT_TRUE(Steps().empty());
}

TEST_F(SyncMediaTest, AnalysisStopsWhenCancelled) {
  const std::string media = CorpusFile("speech-mp3.mp3");
  shell.OnEvent([this](const text::Json& e) {
    // Cancels from inside the first progress event, while the job is still going. The final event
    // is left out, as there is nothing to cancel by then.
    if (!e.value("finished", false)) app->Cancel();
  });
  text::Json last = Analyse(media);
  shell.OnEvent(nullptr);
  EXPECT_EQ(last["cancelled"], true);
  // A cancelled analysis leaves nothing behind, so the media still counts as not analysed.
  EXPECT_EQ(app->MediaInfo(media).error().message,
            media + ": not analysed yet; analyse the media first");
}

TEST_F(SyncMediaTest, BatchPairsEachFileAndGoesOnPastBadMedia) {
  struct Case {
    std::string subtitle;  // named after the corpus file it pairs with
    std::string error;     // the start of the file's error
  };
  const std::string corpus = CorpusDir();
  const Case cases[] = {
      {"video-only.en.srt", CorpusFile("video-only.mkv") + ": no audio stream"},
      {"truncated.forced.srt", CorpusFile("truncated.mkv") + ": truncated"},
      {"silence.srt", "sync to " + CorpusFile("silence.mka") + ": the reference has no speech"},
      {"speech-mkv.srt",
       "sync to " + CorpusFile("speech-mkv.mkv") + ": the reference is much shorter than the subtitles"},
      {"nothing.srt", "no media file for nothing.srt in " + corpus},
  };
  std::vector<std::string> paths;
  // The 30 cues end after 38 seconds at the least (10000 + 29 * 950 + 700 ms), far beyond the few
  // seconds of speech, which is why speech-mkv.mkv is refused as too short.
  for (const Case& c : cases) paths.push_back(File(c.subtitle, SrtOf(Irregular(30, 5))));
  Import(paths);
  std::vector<std::vector<model::Entry>> before;
  for (const std::string& p : paths) before.push_back(Entries(p));

  // The media is the folder, so each file is paired by its own name. The test makes no Analyse
  // call, yet the errors come from inside the media, so the batch does the analysis itself.
  text::Json last = Batch(paths, Sync(corpus), false);
  // A file that fails still counts as done, and the job ends normally with 5 of 5.
  EXPECT_EQ(last, Final("batch", 5, 5, false));
  std::vector<text::Json> steps = Steps();
  ASSERT_EQ(steps.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(cases[i].subtitle);
    // Events follow the order of the list, so one index serves cases, paths, steps and before. The
    // error in the event must also be the one kept in the file's report.
    EXPECT_EQ(steps[i]["current"], paths[i]);
    std::string error = steps[i]["error"];
    EXPECT_EQ(error.rfind(cases[i].error, 0), 0u) << error;
    View v = Get(paths[i]);
    EXPECT_EQ(v.Report.Error, error);
    EXPECT_EQ(v.Doc.Entries, before[i]);
    EXPECT_FALSE(v.CanUndo);
  }
}

}  // namespace
}  // namespace lumora::app::testing
