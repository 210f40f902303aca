/*
 * Runs the whole application on a small box scene and checks what it leaves behind: exit code,
 * frame count, log texts, data folder and screenshot. Each test changes a few command line
 * options, runs the app once per case and compares the fixture's shared state (frames,
 * quitAtFrame, quitCode, log, folder) with what it expects. Since that state outlives a single
 * run, tests with several cases reset the parts they read before each one. Headless runs advance
 * 30 frames per second of game time, so their frame counts are exact. Tests that need GL skip
 * themselves when the machine offers none.
 */
#include "app/App.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameView.h"
#include "app/HeadlessGlContext.h"
#include "app/SceneRenderer.h"
#include "app/ScriptPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/files/Files.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Analytics.h"
#include "platform/settings/DataFolder.h"
#include "support/AppRun.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

// Makes a context only to see whether it can be made, and drops it at once; on failure the reason
// goes into the skip message.
bool HeadlessGlAvailable(std::string& reason) {
  return HeadlessGlContext::Create(HeadlessGlContext::Api::Auto, reason) != nullptr;
}

TEST_F(AppTest, AHeadlessRunKeepsSettingsAnalyticsAndItsLastPicture) {
  std::string reason;
  if (!HeadlessGlAvailable(reason)) GTEST_SKIP() << "no headless GL context on this machine (" << reason << ")";
  // A sink of the test's own is put in place before the run. Level 4 must reach the app's
  // analytics file and not this recording, and level 9, sent after the run, must reach the
  // recording. The single expected entry further down proves both.
  auto recording = std::make_shared<RecordingAnalytics>();
  const std::shared_ptr<AnalyticsSink> before = Analytics::SetSink(recording);

  CommandLine options = Headless();
  options.seconds = 0.5f;
  options.screenshot = folder.Path() / "shots" / "end.png";
  options.size = CommandLine::Size{216, 384};
  App app(options);
  int viewsMade = 0;
  // The callback counts its calls, since the view setup is expected exactly once in a run.
  app.SetViewSetup([&](GameView& view) {
    ++viewsMade;
    view.Scene().board.visible = false;  // the camera's own background round the box then
  });
  EXPECT_EQ(app.Run(BoxScene()), 0) << ::testing::PrintToString(log.Texts(LogLevel::Error));

  // Half a second at 30 frames per second.
  EXPECT_EQ(frames, 15);
  EXPECT_EQ(Screen::Width(), Screen::DefaultWidth) << "the screen size is put back";
  const std::string prefs = ReadBytes(folder.Path() / "data" / "prefs.json");
  EXPECT_NE(prefs.find("\"runs\""), std::string::npos) << prefs;
  const std::string analytics = ReadBytes(folder.Path() / "data" / "analytics.jsonl");
  EXPECT_NE(analytics.find("\"event\":\"level_started\",\"level\":4"), std::string::npos) << analytics;
  Analytics::LevelStarted(9);
  EXPECT_EQ(recording->entries, (std::vector<RecordingAnalytics::Entry>{{AnalyticsEvent::LevelStarted, 9}}))
      << "the program's sink is removed after the run";
  Analytics::SetSink(before);

  int width = 0;
  int height = 0;
  int channels = 0;
  // The last argument asks for three channels whatever the file holds, so the pixel arithmetic
  // below can count on 3 bytes each. The deleter frees the pixels with stb's own function.
  std::unique_ptr<unsigned char, void (*)(void*)> pixels(
      stbi_load((folder.Path() / "shots" / "end.png").c_str(), &width, &height, &channels, 3), &stbi_image_free);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 216);
  EXPECT_EQ(height, 384);
  // Row times width plus column, times 3 bytes: for 216 x 384 that is (192 * 216 + 108) * 3 =
  // 124740. The red box lies there, hence a high first byte and two low ones.
  const unsigned char* centre = pixels.get() + (height / 2 * width + width / 2) * 3;
  EXPECT_GT(centre[0], 150);
  EXPECT_LT(centre[1], 80);
  EXPECT_LT(centre[2], 80);
  const unsigned char* corner = pixels.get();
  // Background holds fractions and the picture bytes, so two steps of 255 are allowed for
  // rounding.
  EXPECT_NEAR(corner[0], Background.r * 255, 2);
  EXPECT_NEAR(corner[1], Background.g * 255, 2);
  EXPECT_NEAR(corner[2], Background.b * 255, 2);
  EXPECT_EQ(viewsMade, 1);
}

TEST_F(AppTest, AHeadlessRunLastsItsSecondsOrUntilTheGameQuits) {
  struct Case {
    std::optional<float> seconds;
    // The frame at which the game asks to quit; the cases that run their full time use -1.
    int quitAt;
    int code;
    int expectedFrames;
    int expectedExit;
  };
  // Without a quit the count is seconds times 30, but at least one frame: 0.1 s gives 3, and 0 s
  // still gives 1. With a quit, the earlier end wins: 10 s would be 300 frames, yet the game stops
  // after 5. For 1e30 s the product is far beyond any integer type, so the run has to cope with a
  // limit it cannot count to.
  const std::vector<Case> cases = {
      {std::nullopt, -1, 0, 1, 0},  // no time given: one frame
      {0.0f, -1, 0, 1, 0},
      {0.1f, -1, 0, 3, 0},
      {1.0f, -1, 0, 30, 0},
      {10.0f, 5, 3, 5, 3},          // the game's exit code
      {10.0f, 2, 0, 2, 0},
      {1e30f, 4, 0, 4, 0},          // longer than any count of frames: until the game quits
  };
  for (const Case& c : cases) {
    // The fixture is shared by all cases of this loop, so the counter and the quit settings are
    // set anew for each run.
    frames = 0;
    quitAtFrame = c.quitAt;
    quitCode = c.code;
    CommandLine options = Headless();
    options.seconds = c.seconds;
    App app(options);
    const std::string what = "seconds " + (c.seconds ? std::to_string(*c.seconds) : std::string("none")) +
                             ", quit at " + std::to_string(c.quitAt);
    EXPECT_EQ(app.Run(BoxScene()), c.expectedExit) << what;
    EXPECT_EQ(frames, c.expectedFrames) << what;
  }
}

TEST_F(AppTest, ScriptsArePlayedBeforeEveryFrame) {
  CommandLine options = Headless();
  options.script = folder.Path() / "win.json";
  int calls = 0;
  App app(options);
  app.SetButtons({{"start", "Canvas/Start"}});
  // The loader is called with the script's path and the button table and returns the callback that
  // the app runs before each frame.
  app.SetScriptLoader([&](const std::filesystem::path& file, const App::ButtonTable& buttons,
                          std::string&) -> App::FrameCallback {
    EXPECT_EQ(file, folder.Path() / "win.json");
    EXPECT_EQ(buttons.size(), 1u) << "the script player gets the game's buttons";
    EXPECT_EQ(buttons.at(0).path, "Canvas/Start");
    return [&](App& running) {
      // The sixth call comes before the sixth frame, so the quit leaves five frames played.
      if (++calls == 6) running.GetEngine().RequestQuit();
    };
  });
  EXPECT_EQ(app.Run(BoxScene()), 0);
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(frames, 5) << "a quit before a frame ends the run before it";
}

// A headless script with no quit step ends after its last step, or at --seconds when given.
TEST_F(AppTest, AHeadlessScriptEndsAfterItsLastStepOrAtItsSeconds) {
  const std::filesystem::path script = folder.Path() / "keys.json";
  WriteBytes(script, R"({"steps":[{"at":0.2,"key":"F"},{"at":0.5,"key":"Space"}]})");
  const struct {
    std::optional<float> seconds;
    int frames;
  } cases[] = {
      {std::nullopt, 17},  // the key at 0.5 s goes down before frame 16 and up before frame 17
      {2.0f, 60},
      {0.1f, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds ? std::to_string(*c.seconds) : "no --seconds");
    frames = 0;
    quitAtFrame = 300;  // a run still going by then would go on for ever
    CommandLine options = Headless();
    options.script = script;
    options.seconds = c.seconds;
    App app(options);
    app.SetScriptLoader(ScriptPlayer::Loader());
    EXPECT_EQ(app.Run(BoxScene()), 0) << ::testing::PrintToString(log.Texts(LogLevel::Error));
    EXPECT_EQ(frames, c.frames);
  }
}

TEST_F(AppTest, AFailingScriptEndsTheRunWithCodeOne) {
  CommandLine options = Headless();
  options.script = folder.Path() / "fail.json";
  // Five seconds would be 150 frames, so a count of 3 can only come from the failure.
  options.seconds = 5.0f;
  App app(options);
  app.SetScriptLoader([](const std::filesystem::path&, const App::ButtonTable&, std::string&) -> App::FrameCallback {
    return [](App& running) {
      // The clock counts finished frames here: it shows 3 when the callback runs ahead of the
      // fourth.
      if (running.GetEngine().Clock().frameCount == 3) running.Fail("step 2: there is no button 'start'");
    };
  });
  EXPECT_EQ(app.Run(BoxScene()), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "step 2: there is no button 'start'"));
  EXPECT_EQ(frames, 3) << "the failure comes before the fourth frame";
}

TEST_F(AppTest, AScriptThatCannotBePlayedIsRefused) {
  struct Case {
    bool loader;
    int exit;
    std::string message;
  };
  // Two ways to be refused, told apart by exit code: 2 when the app has no script loader at all, 1
  // when the loader returns no callback and explains itself through the error text.
  for (const Case& c : std::vector<Case>{{false, 2, "no script player"}, {true, 1, "line 3: 'at' must be a number"}}) {
    // Emptied for each case, so that a message from the one before cannot satisfy the checks.
    log.Clear();
    CommandLine options = Headless();
    options.script = folder.Path() / "bad.json";
    App app(options);
    if (c.loader) {
      app.SetScriptLoader([](const std::filesystem::path&, const App::ButtonTable&, std::string& error) -> App::FrameCallback {
        error = "line 3: 'at' must be a number";
        return nullptr;
      });
    }
    EXPECT_EQ(app.Run(BoxScene()), c.exit) << c.message;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << ::testing::PrintToString(log.Texts(LogLevel::Error));
    // The log must name the script as well as the reason, so that the user knows which file to
    // mend.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bad.json")) << c.message;
    EXPECT_EQ(frames, 0) << c.message;
  }
}

TEST_F(AppTest, WithoutADisplayTheWindowPointsToHeadless) {
  Environment environment;
  // These variables are what SDL goes by to find an X11 or Wayland display or a chosen driver. All
  // three are taken away, so the test behaves the same on a desktop as on a machine without a
  // screen.
  environment.Set("DISPLAY", nullptr);
  environment.Set("WAYLAND_DISPLAY", nullptr);
  environment.Set("SDL_VIDEODRIVER", nullptr);
  CommandLine options = Headless();
  options.headless = false;
  App app(options);
  EXPECT_EQ(app.Run(BoxScene()), 1);
  // One error only: the advice has to stand in the same message as the complaint, not in a trail
  // of follow-up errors.
  ASSERT_EQ(log.Count(LogLevel::Error), 1) << ::testing::PrintToString(log.Texts(LogLevel::Error));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no display"));
  // What a headless run does, since --headless alone runs one frame and ends.
  for (const char* option : {"--headless", "--script", "--screenshot", "--seconds", "one frame"}) {
    EXPECT_TRUE(log.Contains(LogLevel::Error, option)) << option;
  }
  EXPECT_EQ(frames, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "data")) << "nothing is made for a run that cannot start";
}

TEST_F(AppTest, AWindowRunThroughTheOffscreenDriverShowsTheGame) {
  Environment environment;
  // SDL's offscreen driver opens a window without a display, which lets the windowed path run on a
  // build machine.
  environment.Set("SDL_VIDEODRIVER", "offscreen");
  CommandLine options = Headless();
  options.headless = false;
  options.seconds = 0.2f;
  options.screenshot = folder.Path() / "window.png";
  App app(options);
  const int exit = app.Run(BoxScene());
  // Only a run that never drew a frame counts as a machine without windowed GL. An error after the
  // first frame is a real failure and must not be skipped.
  if (exit != 0 && frames == 0) {
    GTEST_SKIP() << "no window with GL here: " << ::testing::PrintToString(log.Texts(LogLevel::Error));
  }
  EXPECT_EQ(exit, 0);
  // Only some progress is asked for, not an exact count as in the headless tests.
  EXPECT_GT(frames, 0);
  int width = 0;
  int height = 0;
  int channels = 0;
  // Reads the size from the file's header without decoding the pixels.
  ASSERT_TRUE(stbi_info((folder.Path() / "window.png").c_str(), &width, &height, &channels));
  EXPECT_EQ(width, Screen::DefaultWidth);
  EXPECT_EQ(height, Screen::DefaultHeight);
}

TEST_F(AppTest, ADataFolderThatCannotBeMadeStopsTheRun) {
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // app starts. A plain file of that name keeps the folder from being created.
  std::ofstream(folder.Path() / "data") << "a file where the folder should be";
  App app(Headless());
  EXPECT_EQ(app.Run(BoxScene()), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, (folder.Path() / "data").string()));
  EXPECT_EQ(frames, 0);
}

// Two games on one data folder (a second window, the editor given the player's folder): the one
// that comes second finds the folder taken, says so once and writes nothing there.
TEST_F(AppTest, ASecondGameOnATakenDataFolderSaysSoOnceAndWritesNothing) {
  const std::filesystem::path data = folder.Path() / "data";
  std::filesystem::create_directories(data);
  // Compared byte for byte later, so even a rewrite with the same values in another layout would
  // show.
  const std::string prefs = R"({"ints":{"runs":7},"floats":{},"strings":{}})";
  WriteBytes(data / "prefs.json", prefs);
  // Held in an optional so that the lock can be given up halfway through the test, by reset, while
  // the folder stays.
  std::optional<files::FolderLock> first(files::FolderLock::Take(data));  // the game that came first
  ASSERT_EQ(first->GetState(), files::FolderLock::State::Held);

  CommandLine options = Headless();
  options.seconds = 0.2f;
  App app(options);
  EXPECT_EQ(app.Run(BoxScene()), 0) << ::testing::PrintToString(log.Texts(LogLevel::Error));
  // The second game still plays its full 0.2 s, 6 frames; only its writing is suppressed.
  EXPECT_EQ(frames, 6);
  ASSERT_EQ(log.Count(LogLevel::Warning), 1) << ::testing::PrintToString(log.Texts(LogLevel::Warning));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "in use by another tethline"));
  EXPECT_EQ(ReadBytes(data / "prefs.json"), prefs);
  // Listing the folder catches any stray file, whatever its name, which checks for known names
  // would miss.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(data)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"prefs.json"}) << "no analytics, no copies, no temporary files";

  // Once the folder is free, the next game writes as usual.
  first.reset();
  log.Clear();
  App next(options);
  EXPECT_EQ(next.Run(BoxScene()), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  // The second half shows that the lock alone held the writes back: same options, same folder, and
  // now the file changes.
  EXPECT_NE(ReadBytes(data / "prefs.json"), prefs);
  EXPECT_TRUE(std::filesystem::exists(data / "analytics.jsonl"));
}

TEST_F(AppTest, MainAnswersHelpAndBadOptions) {
  struct Case {
    std::vector<const char*> argv;
    int exit;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"tethline", "--help"}, 0, "usage: tethline", ""},
      {{"tethline", "--size", "big"}, 2, "", "tethline: --size: 'big' is not WIDTHxHEIGHT"},
      {{"tethline", "--frobnicate"}, 2, "", "unknown option '--frobnicate'"},
  };
  App::Game game;
  game.scenes = BoxScene();
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int exit = App::Main(static_cast<int>(c.argv.size()), c.argv.data(), game);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, c.exit) << c.argv[1];
    EXPECT_NE(out.find(c.out), std::string::npos) << c.argv[1] << ": " << out;
    EXPECT_NE(err.find(c.err), std::string::npos) << c.argv[1] << ": " << err;
    // A successful answer is expected on standard output and a refusal on standard error;
    // whichever was used must end with a line break.
    const std::string& said = c.exit == 0 ? out : err;
    EXPECT_TRUE(!said.empty() && said.back() == '\n') << c.argv[1] << ": the text ends its last line";
    EXPECT_EQ(frames, 0);
  }
}

TEST_F(AppTest, TheEditorKeepsItsOwnDataFolderUnlessOneIsGiven) {
  Environment environment;
  // On Linux the default data folder lies under XDG_DATA_HOME, so pointing it at the temporary
  // folder makes the expected paths predictable.
  environment.Set("XDG_DATA_HOME", folder.Path().c_str());
  const std::filesystem::path player = folder.Path() / "tethline";
  ASSERT_EQ(DataFolder::Default(), player);
  const struct {
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> editor;
    std::filesystem::path expected;
  } cases[] = {
      {std::nullopt, std::nullopt, player},
      {std::nullopt, "level.json", player / "editor"},
      {"/tmp/mine", "level.json", "/tmp/mine"},
      {"/tmp/mine", std::nullopt, "/tmp/mine"},
  };
  for (const auto& c : cases) {
    CommandLine options;
    options.dataDir = c.dataDir;
    options.editor = c.editor;
    EXPECT_EQ(App::DataFolderFor(options), c.expected) << (c.editor ? "editor" : "game") << ", data dir "
                                                       << c.dataDir.value_or("none");
  }
}

}  // namespace
}  // namespace engine
