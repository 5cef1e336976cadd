// Subtitle tracks inside a video file through the service: each text track queued as a file
// of its own, changed, undone, saved as a file and written back into a copy of its video,
// and paired with that video's audio. The video is made by ffmpeg for the test.
#include <cstdlib>

#include "app/dispatch.h"
#include "app_fixture.h"
#include "media/tracks.h"

namespace lumora::app::testing {
namespace {

constexpr std::string_view kSRT =
    "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n2\n00:00:01,800 --> 00:00:02,600\nWorld\n";
constexpr std::string_view kASS =
    "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, "
    "PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, "
    "StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
    "MarginL, MarginR, MarginV, Encoding\nStyle: Sign,Arial,30,&H0000FFFF,&H000000FF,"
    "&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,8,10,10,10,1\n\n[Events]\nFormat: Layer, "
    "Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:02.00,Sign,,0,0,0,,Bonjour\n";

repair::Operation Offset(int64_t ms) {
  repair::Operation op;
  op.Kind = "offset";
  op.Offset = static_cast<double>(ms);
  return op;
}

class TracksTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is missing";
    File("a.srt", std::string(kSRT));
    File("b.ass", std::string(kASS));
    film = (dir / "Film.mkv").string();
    std::string cmd = "cd " + dir.string() +
                      " && ffmpeg -v error -nostdin -f lavfi -i testsrc=size=64x48:rate=25:duration=3"
                      " -f lavfi -i sine=duration=3 -i a.srt -i b.ass -map 0 -map 1 -map 2 -map 3"
                      " -c:v mpeg4 -c:a flac -c:s copy -metadata:s:s:0 language=eng"
                      " -disposition:s:0 default -metadata:s:s:1 language=fra"
                      " -disposition:s:1 forced Film.mkv";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    settings::Settings s = app->GetSettings();
    s.OutputFolder = (dir / "out").string();
    ASSERT_TRUE(app->UseSettings(s).has_value());
  }
  int64_t FirstStart(const std::string& path) { return Get(path).Doc.Entries.at(0).Start; }
  std::string film;
};

TEST_F(TracksTest, EachTextTrackIsQueuedUnderItsContainerAndIndex) {
  Import({film});
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Summary& s : app->Queue()) rows.emplace_back(s.Path, s.Name);
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                      {film + "#2", "Film.mkv — 2: eng, default, SubRip"},
                      {film + "#3", "Film.mkv — 3: fra, forced, ASS"}}));
  View ass = Get(film + "#3");
  EXPECT_EQ(ass.Doc.Format, "ass");
  EXPECT_EQ(ass.Doc.Entries.at(0).Text, "Bonjour");
  // Imported again, whole or by track, nothing is queued twice.
  Import({film, film + "#2"});
  EXPECT_EQ(app->Queue().size(), 2u);
}

TEST_F(TracksTest, ATrackIsChangedUndoneAndSavedAsAFileNamedAfterIt) {
  const std::string track = film + "#2";
  Import({film});
  ASSERT_TRUE(app->Apply(track, Offset(1000)).has_value());
  EXPECT_EQ(FirstStart(track), 1500);
  ASSERT_TRUE(app->History(track, false).has_value());
  EXPECT_EQ(FirstStart(track), 500);
  ASSERT_TRUE(app->History(track, true).has_value());
  Batch({track}, {}, true);
  const std::string saved = (dir / "out" / "Film.eng_fixed.srt").string();
  EXPECT_EQ(app->Queue().at(0).Output, saved);
  EXPECT_EQ(ReadAll(saved).substr(0, 40), "1\n00:00:01,500 --> 00:00:02,500\nHello\n\n2");
}

TEST_F(TracksTest, MuxWritesTheContainerOnceWithEveryChangedTrack) {
  Import({film});
  ASSERT_TRUE(app->Apply(film + "#3", Offset(-500)).has_value());  // changed before the batch
  shell.ClearEvents();
  ASSERT_TRUE(app->StartBatch({film + "#2"}, Offset(1000), true, "", true).has_value());
  text::Json last = shell.WaitFinal();
  EXPECT_FALSE(last.value("cancelled", true));
  const std::string copy = (dir / "out" / "Film_fixed.mkv").string();
  for (const Summary& s : app->Queue()) {
    EXPECT_EQ(s.Output, copy) << s.Path;
    EXPECT_FALSE(s.Dirty) << s.Path;
  }
  auto back = media::ReadTracks(copy, {});
  ASSERT_TRUE(back.has_value()) << back.error().message;
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[0].Packets.at(0).Start, 1500);
  EXPECT_EQ((*back)[1].Packets.at(0).Start, 500);
  EXPECT_EQ((*back)[1].Info.Language, "fra");
  EXPECT_TRUE((*back)[1].Info.Forced);
  // A second write of the same video takes the next free name.
  shell.ClearEvents();
  ASSERT_TRUE(app->StartBatch({film + "#2"}, {}, true, "", true).has_value());
  shell.WaitFinal();
  EXPECT_TRUE(fs::exists(dir / "out" / "Film_fixed (2).mkv"));
}

// The page's calls: the queue names each track's video, and StartBatch takes mux as an
// optional fifth argument (left out, the tracks are saved as files).
TEST_F(TracksTest, ThePageSeesTracksAndWritesThemBackByCall) {
  Import({film});
  auto queue = Call(*app, "Queue", text::Json::array());
  ASSERT_TRUE(queue.has_value());
  for (const text::Json& row : *queue) EXPECT_EQ(row.value("container", ""), film) << row.dump();
  struct Case {
    std::string params;
    fs::path written;
  };
  const Case cases[] = {
      {R"([["#2"], {"kind": ""}, true, ""])", dir / "out" / "Film.eng_fixed.srt"},
      {R"([["#2"], {"kind": ""}, true, "", true])", dir / "out" / "Film_fixed.mkv"},
  };
  for (const Case& c : cases) {
    text::Json params = text::Json::parse(c.params);
    params[0][0] = film + "#2";
    shell.ClearEvents();
    auto started = Call(*app, "StartBatch", params);
    ASSERT_TRUE(started.has_value()) << started.error().message;
    shell.WaitFinal();
    EXPECT_TRUE(fs::exists(c.written)) << c.params;
  }
  EXPECT_FALSE(fs::exists(dir / "out" / "Film_fixed.mkv#2"));
}

TEST_F(TracksTest, ReloadReadsTheTrackFromItsVideoAgain) {
  const std::string track = film + "#3";
  Import({film});
  ASSERT_TRUE(app->Apply(track, Offset(250)).has_value());
  shell.QueueMessage("Yes");  // drop the unsaved change
  auto reloaded = app->Reload(track);
  ASSERT_TRUE(reloaded.has_value()) << reloaded.error().message;
  EXPECT_TRUE(*reloaded);
  EXPECT_EQ(FirstStart(track), 1000);
  EXPECT_FALSE(app->Queue().at(1).Dirty);
}

TEST_F(TracksTest, ATrackPairsWithItsOwnVideo) {
  Import({film});
  File("Film.eng.srt", std::string(kSRT));  // a subtitle file beside it changes nothing
  auto pairing = app->GetPairing(film + "#2");
  ASSERT_TRUE(pairing.has_value()) << pairing.error().message;
  ASSERT_TRUE(pairing->has_value());
  EXPECT_EQ((*pairing)->Media, film);
}

TEST_F(TracksTest, AnUnreadableVideoFailsAloneAndTheImportGoesOn) {
  std::string garbage = File("Garbage.mkv", std::string(400, 'x'));
  std::string srt = File("Other.srt", std::string(kSRT));
  Import({garbage, srt, film + "#9"});
  std::vector<std::string> errors;
  for (const text::Json& e : Steps()) {
    if (!e.value("error", "").empty()) errors.push_back(e.value("error", ""));
  }
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "unreadable: Invalid data found when processing input",
                        "no subtitle track 9"}));
  ASSERT_EQ(app->Queue().size(), 1u);
  EXPECT_EQ(app->Queue().at(0).Path, srt);
}

}  // namespace
}  // namespace lumora::app::testing
