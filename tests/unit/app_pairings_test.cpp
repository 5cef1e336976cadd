// The media pane's pairings through the service: found beside a file, chosen, cleared, stale,
// dropped with the file, the ids hosts serve by, and a sync batch that uses them.
#include "app/pairing.h"
#include "app_fixture.h"
#include "media_corpus.h"

using lumora::testing::CorpusDir;
using lumora::testing::CorpusFile;
using lumora::testing::HaveMediaTools;
using lumora::testing::MakeMediaCorpus;
using lumora::testing::MediaCorpusReady;

namespace lumora::app::testing {
namespace {

class PairingTest : public AppTest {
 protected:
  // Queues dir/name, a small subtitle file, and returns its path.
  std::string Queued(const std::string& name) {
    std::string path = File(name, Srt(3));
    Import({path});
    return path;
  }
  // The search beside the file does not depend on the import: tests below write the media after
  // queueing the subtitle and still get a pairing. An error fails the test and is then returned as
  // no pairing.
  std::optional<PairingView> PairingOf(const std::string& path) {
    auto got = app->GetPairing(path);
    EXPECT_TRUE(got.has_value()) << got.error().message;
    return got.value_or(std::nullopt);
  }
};

TEST_F(PairingTest, PairsWithTheOneMediaFileBesideIt) {
  struct Case {
    std::string name;
    std::vector<std::string> beside;  // files in the subtitle's folder
    std::string want;                 // the media paired, "" for none
  };
  // Film.en.forced.srt is matched by the base name Film, without its two tags. Film.txt has the
  // name but is no media, and Other.mp4 is media with another name. Two matches give no pairing
  // rather than a pick of one.
  const Case cases[] = {
      {"one", {"Film.webm", "Other.mp4", "Film.txt"}, "Film.webm"},
      {"by its base name", {"Film.mkv"}, "Film.mkv"},
      {"none", {"Other.mp4"}, ""},
      {"several", {"Film.mkv", "Film.mp4"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& b : c.beside) File(c.name + "/" + b, "media bytes");
    std::string path = Queued(c.name + "/Film.en.forced.srt");
    std::optional<PairingView> p = PairingOf(path);
    if (c.want.empty()) {
      EXPECT_FALSE(p.has_value());
      continue;
    }
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Media, (dir / c.name / c.want).string());
    EXPECT_EQ(p->Name, c.want);
    EXPECT_EQ(p->Url, "media/" + p->Id);
    EXPECT_EQ(p->Size, 11);
    EXPECT_FALSE(p->Stale);
    EXPECT_FALSE(p->Analysed);
    EXPECT_EQ(p->Stream, -1);
    EXPECT_EQ(app->PairedMedia(p->Id), p->Media);
    // Asked again: the same pairing, not a new one.
    EXPECT_EQ(PairingOf(path)->Id, p->Id);
  }
}

TEST_F(PairingTest, TheUserPairsAndClears) {
  std::string path = Queued("Film.srt");
  // Lies beside the subtitle with its base name, so the automatic match competes with both the
  // choice and the clearing below.
  File("Film.webm", "beside");
  std::string chosen = File("media/Chosen.MP4", "chosen file");
  // Writing x creates folder.mkv as a directory, one with a media extension, for the refusals
  // below.
  File("media/folder.mkv/x", "");

  auto set = app->SetPairing(path, chosen);
  ASSERT_TRUE(set.has_value()) << set.error().message;
  // There are two layers: the Result says that the call worked, the optional inside it whether a
  // pairing exists.
  ASSERT_TRUE(set->has_value());
  EXPECT_EQ((*set)->Media, chosen);
  EXPECT_EQ((*set)->Name, "Chosen.MP4");
  EXPECT_EQ(PairingOf(path)->Id, (*set)->Id);

  // Cleared, it stays cleared although a media file lies beside it.
  std::string oldId = (*set)->Id;
  auto cleared = app->SetPairing(path, "");
  ASSERT_TRUE(cleared.has_value());
  EXPECT_FALSE(cleared->has_value());
  EXPECT_FALSE(PairingOf(path).has_value());
  // Asked twice, so that a first look which quietly paired Film.webm again would show in the
  // second.
  EXPECT_FALSE(PairingOf(path).has_value());
  EXPECT_FALSE(app->PairedMedia(oldId).has_value());

  struct Bad {
    std::string file, media, want;
  };
  // Each row fails one check: the media is missing, is a directory, or is no media type, and last
  // the media is fine but the subtitle is not queued.
  const Bad bad[] = {
      {path, (dir / "gone.mp4").string(), "stat " + (dir / "gone.mp4").string() + ": No such file or directory"},
      {path, (dir / "media/folder.mkv").string(), (dir / "media/folder.mkv").string() + ": not a regular file"},
      {path, (dir / "Film.srt").string(), (dir / "Film.srt").string() + ": not an audio or video file"},
      {(dir / "unqueued.srt").string(), chosen, "select a file"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.media);
    auto got = app->SetPairing(b.file, b.media);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, b.want);
  }
  EXPECT_FALSE(PairingOf(path).has_value()) << "a refused pairing changes nothing";
  EXPECT_EQ(app->GetPairing((dir / "unqueued.srt").string()).error().message, "select a file");
}

TEST_F(PairingTest, EveryPairingHasANewIdAndOnlyCurrentIdsNameAFile) {
  std::string path = Queued("Film.srt");
  std::string media = File("Film.webm", "film");
  auto first = PairingOf(path);
  ASSERT_TRUE(first.has_value());
  auto again = app->SetPairing(path, media);  // the same file paired anew
  ASSERT_TRUE(again.has_value() && again->has_value());
  EXPECT_NE((*again)->Id, first->Id);
  EXPECT_EQ((*again)->Id.size(), 32u);
  EXPECT_EQ((*again)->Id.find_first_not_of("0123456789abcdef"), std::string::npos);

  // Tried here are the replaced id, two strings that were not given out as ids, the media's own
  // path, and the Url form with its prefix. PairedMedia answers to the bare current id.
  for (std::string id : {first->Id, std::string(), std::string("nope"), media, "media/" + (*again)->Id}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(app->PairedMedia(id).has_value());
  }
  EXPECT_EQ(app->PairedMedia((*again)->Id), media);
}

TEST_F(PairingTest, AChangedOrDeletedFileIsStale) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> change;
  };
  // "grown" changes the size. "touched" changes the time alone and moves it back an hour, so a
  // check for a newer file would miss it.
  const Case cases[] = {
      {"grown", [](const std::string& m) { std::ofstream(m, std::ios::app) << "more"; }},
      {"touched",
       [](const std::string& m) {
         fs::last_write_time(m, fs::last_write_time(m) - std::chrono::hours(1));
       }},
      {"deleted", [](const std::string& m) { fs::remove(m); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string media = File(c.name + "/Film.webm", "film");
    std::string path = Queued(c.name + "/Film.srt");
    // This first ask makes the pairing and notes the file as it is now. Changed before it, the
    // media would be paired in its new state and not be stale.
    ASSERT_FALSE(PairingOf(path)->Stale);
    c.change(media);
    auto p = PairingOf(path);
    ASSERT_TRUE(p.has_value()) << "still paired, shown as stale";
    EXPECT_TRUE(p->Stale);
    // The size stays at the 4 bytes of "film" noted when pairing, even with 8 bytes on disk or no
    // file at all.
    EXPECT_EQ(p->Size, 4);
  }
}

TEST_F(PairingTest, AFileLeavingTheQueueLosesItsPairing) {
  std::string path = Queued("Film.srt");
  std::string other = Queued("Other.srt");
  File("Film.webm", "film");
  auto p = PairingOf(path);
  ASSERT_TRUE(p.has_value());
  // Gives the second file a cleared state, which must also go when the file leaves the queue.
  ASSERT_TRUE(app->SetPairing(other, "").has_value());

  // Both files are unchanged, so no question is asked; value_or(false) makes an error and a
  // refused removal fail alike.
  ASSERT_TRUE(app->Remove(path).value_or(false));
  ASSERT_TRUE(app->Remove(other).value_or(false));
  EXPECT_FALSE(app->PairedMedia(p->Id).has_value());
  EXPECT_EQ(app->GetPairing(path).error().message, "select a file");

  // Queued again: paired anew, and a pairing cleared before is forgotten too.
  Import({path, other});
  auto again = PairingOf(path);
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(again->Id, p->Id);
  // A cleared file ignores media beside it, so finding this one proves that the earlier clearing
  // is gone.
  File("Other.mkv", "other");
  EXPECT_TRUE(PairingOf(other).has_value());
}

TEST_F(PairingTest, CallsAnswerThePairingJSON) {
  std::string path = Queued("Film.srt");
  std::string media = File("Film.webm", "film");
  auto got = Call(*app, "GetPairing", text::Json::array({path}));
  ASSERT_TRUE(got.has_value()) << got.error().message;
  // The id is new for each pairing, so it is taken from the answer; the url must still be built
  // from that same id.
  text::Json want = {{"media", media}, {"name", "Film.webm"}, {"id", (*got)["id"]},
                     {"url", "media/" + (*got)["id"].get<std::string>()}, {"size", 4},
                     {"stale", false}, {"analysed", false}, {"durationMs", 0}, {"stream", -1},
                     {"hasVideo", false}};
  EXPECT_EQ(*got, want);
  EXPECT_EQ(*Call(*app, "SetPairing", text::Json::array({path, ""})), nullptr);
  EXPECT_EQ(*Call(*app, "GetPairing", text::Json::array({path})), nullptr);

  // One answer for two calls: the first takes it, the second finds the queue empty and gets the
  // empty list of a cancelled dialog, which PickMedia answers with "".
  shell.QueueOpenFiles(std::vector<std::string>{media});
  EXPECT_EQ(*Call(*app, "PickMedia", text::Json::array()), media);
  EXPECT_EQ(*Call(*app, "PickMedia", text::Json::array()), "") << "cancelled";
  ASSERT_EQ(shell.openDialogs.size(), 2u);
  EXPECT_EQ(shell.openDialogs[0].title, "Open media");
  ASSERT_EQ(shell.openDialogs[0].filters.size(), 1u);
  EXPECT_EQ(shell.openDialogs[0].filters[0].patterns, MediaPatterns());
}

// A sync batch without media uses each file's pairing; a file without one pairs beside it.
class PairingMediaTest : public PairingTest {
 protected:
  // gtest runs this once, before the first SetUp of the suite, so the corpus is made before the
  // check below asks for it.
  static void SetUpTestSuite() { MakeMediaCorpus(); }
  void SetUp() override {
    // A skip returns from SetUp at once and gtest leaves out the test body, so no App is started
    // without the tools.
    if (!HaveMediaTools()) GTEST_SKIP() << "ffmpeg, sox or espeak-ng is not installed";
    ASSERT_TRUE(MediaCorpusReady()) << "scripts/media-corpus failed";
    PairingTest::SetUp();
  }
};

TEST_F(PairingMediaTest, ASyncBatchUsesEachFilesPairing) {
  std::string paired = File("Renamed.srt", ReadAll(CorpusFile("speech-webm.srt")));
  std::string lonely = File("Lonely.srt", ReadAll(CorpusFile("speech-webm.srt")));
  Import({paired, lonely});
  const std::string media = CorpusFile("speech-webm.webm");
  ASSERT_TRUE(app->SetPairing(paired, media).has_value());

  repair::Operation op;
  // The operation names no media, which sends the batch to each file's pairing.
  op.Kind = "sync";
  text::Json last = Batch({paired, lonely}, op, false);
  // Both files fail, yet the batch counts them as done and its own error is empty: failures are
  // told in the step events.
  EXPECT_EQ(last, Final("batch", 2, 2, false));
  std::vector<text::Json> steps = Steps();
  ASSERT_EQ(steps.size(), 2u);
  // The corpus file has too few cues to align; the message shows the media it was synced to.
  std::string error = steps[0]["error"];
  EXPECT_EQ(error.rfind("sync to " + media + ": ", 0), 0u) << error;
  // This file was not paired by hand and has no media beside it, so the error names the folder
  // searched.
  EXPECT_EQ(steps[1]["error"], "no media file for Lonely.srt in " + dir.string());
  // The batch analysed the paired media, which the pairing now tells.
  auto p = PairingOf(paired);
  // The sync failed, but the analysis made for it is kept with the pairing.
  ASSERT_TRUE(p.has_value());
  EXPECT_TRUE(p->Analysed);
  EXPECT_TRUE(p->HasVideo);
  EXPECT_GT(p->DurationMs, 0);
  EXPECT_GE(p->Stream, 0);
}

}  // namespace
}  // namespace lumora::app::testing
