/*
 * Carries one run of the program from its arguments to its exit code. Main parses the options,
 * plugs the game's parts into an App and calls Run, which loads script and level, opens the
 * window, takes the data folder and hands over to RunEngine. There the engine lives on the stack
 * while RunHeadless or RunWindow turns the frames. The steps share state through members: _engine
 * is set just during RunEngine, _context must exist before _view, and _folderShared must be
 * settled before the analytics sink and the engine's options are chosen. A failure noted in
 * _failed ends the frame loop and outranks the engine's own exit code.
 */
#include "app/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "app/AudioDevice.h"
#include "app/GameView.h"
#include "app/GameWindow.h"
#include "app/GamepadHaptics.h"
#include "app/HeadlessGlContext.h"
#include "app/Picture.h"
#include "app/WindowInput.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/files/Files.h"
#include "platform/input/Input.h"
#include "platform/loop/Engine.h"
#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "platform/settings/DataFolder.h"

namespace engine {
namespace {

// Puts things back as they were when a run ends, however it ends.
class RunScope {
 public:
  RunScope() : _width(Screen::Width()), _height(Screen::Height()) {}
  ~RunScope() {
    Screen::SetSize(_width, _height);
    // A null previous sink is a valid one to put back, so the flag, not the pointer, tells whether
    // there is anything to undo. A run refused before SetSink leaves the sink alone.
    if (_sinkSet) Analytics::SetSink(_previousSink);
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

  void SetSink(std::shared_ptr<AnalyticsSink> sink) {
    _previousSink = Analytics::SetSink(std::move(sink));
    _sinkSet = true;
  }

 private:
  int _width;
  int _height;
  std::shared_ptr<AnalyticsSink> _previousSink;
  bool _sinkSet = false;
};

// With TETHLINE_FRAME_LOG set, a window run logs once a second how many frames it showed, the
// time they took (input, game, drawing and presenting) on average and at worst.
class FrameTimeLog {
 public:
  explicit FrameTimeLog(bool on) : _on(on) {}
  void Frame(double start, double end) {
    if (!_on) return;
    // Holds for the first call alone: later spans start where the last one ended, so they adjoin
    // and the time slept between frames counts towards the rate.
    if (_frames == 0 && _since == 0.0) _since = start;
    ++_frames;
    _busy += end - start;
    _worst = std::max(_worst, end - start);
    if (end - _since < 1.0) return;
    char line[160];
    // Here the span is at least one second and holds at least one frame, so neither division meets
    // zero. With 31 frames, 0.31 s busy and a span of 1.02 s, the line gives 30.4 a second and
    // 10.0 ms each.
    std::snprintf(line, sizeof line, "frames: %d in %.2f s (%.1f a second), %.1f ms each, %.1f ms at worst", _frames,
                  end - _since, _frames / (end - _since), 1000.0 * _busy / _frames, 1000.0 * _worst);
    Log::Info(line);
    _since = end;
    _frames = 0;
    _busy = _worst = 0.0;
  }

 private:
  bool _on;
  int _frames = 0;
  double _since = 0.0;
  double _busy = 0.0;
  double _worst = 0.0;
};

}  // namespace

App::App(CommandLine options) : _options(std::move(options)) {}

App::~App() = default;

int App::Main(int argc, const char* const* argv, Game game) {
  const CommandLineResult parsed = CommandLine::Parse(argc, argv);
  if (!parsed.Ok()) {
    std::fprintf(stderr, "tethline: %s\n%s", parsed.error.c_str(), CommandLine::Usage().c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  App app(parsed.options);
  // Copied out before the move below, since Plug takes the whole Game and does not keep its
  // scenes.
  const SceneSetup scenes = game.scenes;
  app.Plug(std::move(game));
  return app.Run(scenes);
}

void App::Plug(Game game) {
  SetScriptLoader(std::move(game.scripts));
  SetViewSetup(std::move(game.view));
  SetEditorLoader(std::move(game.editor));
  SetButtons(std::move(game.buttons));
  SetRumble(std::move(game.rumble));
}

std::filesystem::path App::DataFolderFor(const CommandLine& options) {
  if (options.dataDir) return *options.dataDir;
  const std::filesystem::path player = DataFolder::Default();
  return options.editor ? player / "editor" : player;
}

Engine& App::GetEngine() {
  if (_engine == nullptr) throw std::logic_error("App::GetEngine outside Run");
  return *_engine;
}

void App::Fail(std::string_view message) {
  Log::Error(message);
  _failed = true;
  if (_engine != nullptr) _engine->RequestQuit(1);
}

int App::Run(const SceneSetup& setup) {
  RunScope scope;
  // Runs on every way out of Run, so no window, view or script is left in the App for a later run.
  // Being declared after scope, it lets go of them before the screen size is put back.
  struct Release {
    App& app;
    ~Release() {
      app._view.reset();  // GL objects go while their context is current
      app._context.reset();
      app._script = nullptr;
    }
  } release{*this};
  _failed = false;
  // Must come before OpenWindow, which makes the window at Screen's size, and after scope has
  // noted the old size.
  if (_options.size) Screen::SetSize(_options.size->width, _options.size->height);

  if (const std::optional<int> refused = LoadScript()) return *refused;
  // A level file for the editor is read before anything opens, so one that cannot be read leaves
  // nothing behind.
  SceneSetup editorSetup;
  if (const std::optional<int> refused = LoadEditor(editorSetup)) return *refused;
  const SceneSetup& scenes = _options.editor ? editorSetup : setup;
  // The window comes before the data folder, so a run that finds no display ends without making a
  // folder.
  if (!_options.headless && !OpenWindow()) return 1;
  if (!MakeDataFolder()) return 1;
  const files::FolderLock lock = TakeDataFolder();
  // On a shared folder the sink is set to null rather than left as it was, so an earlier sink gets
  // no events from this run; scope puts it back afterwards.
  scope.SetSink(_folderShared ? nullptr : std::make_shared<JsonLinesAnalytics>(_dataFolder / "analytics.jsonl"));

  // Stays 1 when an exception leaves RunEngine. By then the engine is already destroyed and
  // _engine is null again.
  int exitCode = 1;
  try {
    exitCode = RunEngine(scenes);
  } catch (const std::exception& e) {
    Log::Error(std::string("the run stopped: ") + e.what());
  }
  return exitCode;
}

std::optional<int> App::LoadScript() {
  if (!_options.script) return std::nullopt;
  if (!_scriptLoader) {
    Log::Error("--script " + _options.script->string() + ": this program has no script player");
    // Exit code 2 means the program cannot take the option at all; 1, below, means this particular
    // file failed.
    return 2;
  }
  std::string reason;
  _script = _scriptLoader(*_options.script, _buttons, reason);
  if (!_script) {
    Log::Error("--script " + _options.script->string() + ": " + (reason.empty() ? "cannot be played" : reason));
    return 1;
  }
  return std::nullopt;
}

std::optional<int> App::LoadEditor(SceneSetup& editorSetup) {
  if (!_options.editor) return std::nullopt;
  const std::string file = _options.editor->string();
  if (!_editorLoader) {
    Log::Error("--editor " + file + ": this program has no level editor");
    return 2;
  }
  std::string reason;
  editorSetup = _editorLoader(*_options.editor, reason);
  if (!editorSetup) {
    Log::Error("--editor " + file + ": " + (reason.empty() ? "cannot be opened" : reason));
    return 1;
  }
  return std::nullopt;
}

bool App::OpenWindow() {
  std::string reason;
  bool noDisplay = false;
  std::unique_ptr<GameWindow> window = GameWindow::Create(Screen::Width(), Screen::Height(), reason, noDisplay);
  if (!window) {
    Log::Error(noDisplay ? reason +
                               "; --headless runs without a window, with --script FILE, --screenshot FILE or --seconds S "
                               "(alone it runs one frame)"
                         : reason);
    return false;
  }
  // The context is stored first because MakeView draws on *_context. If the view then fails, Run's
  // Release frees the window.
  _context = std::move(window);
  if (!MakeView(reason)) {
    Log::Error("drawing: " + reason);
    return false;
  }
  return true;
}

bool App::MakeDataFolder() {
  _dataFolder = DataFolderFor(_options);
  std::error_code error;
  std::filesystem::create_directories(_dataFolder, error);
  if (error) {
    Log::Error("the data folder " + _dataFolder.string() + " cannot be made: " + error.message());
    return false;
  }
  return true;
}

files::FolderLock App::TakeDataFolder() {
  // One game writes a data folder at a time; a second one plays on and writes nothing there.
  files::FolderLock lock = files::FolderLock::Take(_dataFolder);
  _folderShared = lock.GetState() == files::FolderLock::State::Busy;
  if (_folderShared) {
    Log::Warning("The data folder " + _dataFolder.string() +
                 " is in use by another tethline; this one writes nothing there, so its settings and progress are not kept.");
  }
  return lock;
}

int App::RunEngine(const SceneSetup& setup) {
  Engine::Options engineOptions;
  engineOptions.settingsFile = _dataFolder / "prefs.json";
  engineOptions.settingsReadOnly = _folderShared;
  Engine engine(engineOptions);
  _engine = &engine;
  // Destroyed before the engine, also when an exception passes through, so _engine never points at
  // a dead engine and GetEngine throws instead.
  struct Forget {
    Engine*& engine;
    ~Forget() { engine = nullptr; }
  } forget{_engine};

  if (setup) setup(engine);
  if (_options.headless) {
    RunHeadless();
  } else {
    RunWindow();
  }
  // Asked for after the frames are over, so --screenshot shows the last one. In a headless run
  // this may be the first moment a GL context is made.
  if (_options.screenshot) RequestScreenshot(*_options.screenshot);
  if (!_screenshots.empty() && !WriteScreenshots()) _failed = true;

  // The settings' own warning says why; a game on a shared folder said so at start.
  if (!engine.Settings().Save() && !_folderShared) _failed = true;
  return _failed ? 1 : engine.ExitCode();
}

bool App::SecondsUsed() const {
  // The small margin absorbs rounding in the summed clock: with --seconds 1, a time of 0.9999995
  // already counts as reached.
  if (!_options.seconds) return false;
  // Whole frames: the frame that reaches the time is the last one.
  return _engine->Clock().time + 1e-6 >= static_cast<double>(*_options.seconds);
}

void App::RunHeadless() {
  // Frames of --seconds, counted in a double so no length is out of range: a length past any
  // count of frames is a run that lasts until the game quits.
  const double frames = _options.seconds ? std::ceil(*_options.seconds / HeadlessFrameSeconds - 1e-3) : 1.0;
  // The 1e-3 taken off above keeps a rounding error from adding a frame: 1 s gives ceil(29.999) =
  // 30 frames, 0.05 s gives ceil(1.499) = 2, and 0 s is raised to 1. The bound 9e18 lies just
  // under the largest long long, so the cast stays in range; -1 stands for no limit.
  const long long limit = frames < 9e18 ? std::max(1LL, static_cast<long long>(frames)) : -1;
  // With --seconds as well, the time alone sets the length, and a finished script does not end the
  // run.
  const bool untilScriptEnds = _script && !_options.seconds;
  _scriptFinished = false;
  for (long long frame = 0; untilScriptEnds || limit < 0 || frame < limit; ++frame) {
    if (_script) _script(*this);
    if (_beforeFrame) _beforeFrame(*this);
    // A quit asked for by the script, the callback or the scene setup stops here, without one more
    // frame.
    if (_engine->QuitRequested()) break;
    _engine->RunFrame(HeadlessFrameSeconds);
    if (!_screenshots.empty() && !WriteScreenshots()) _failed = true;
    if (_engine->QuitRequested() || _failed || (untilScriptEnds && _scriptFinished)) break;
  }
}

void App::RunWindow() {
  // The cast relies on OpenWindow having stored a GameWindow in _context; RunEngine comes here
  // just for runs that are not headless.
  auto& window = static_cast<GameWindow&>(*_context);
  // Sound and rumble only for a player at the window: headless runs stay silent and still.
  AudioDevice audio;
  audio.Open();
  auto pad = std::make_shared<GamepadHaptics>(_rumble);
  // Puts the former backend back even when a frame throws, before this function's own hold on pad
  // ends.
  struct RestoreHaptics {
    std::shared_ptr<HapticBackend> previous;
    ~RestoreHaptics() { Haptics::SetBackend(previous); }
  } restoreHaptics{Haptics::SetBackend(pad)};
  pad->AttachTo(*_engine);
  WindowInput input;
  int width = 0;
  int height = 0;
  window.WindowSize(width, height);
  input.SetWindowSize(width, height);
  Log::Info("drawing with " + window.Description());

  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  auto now = [frequency] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
  FrameTimeLog frameLog(SDL_getenv("TETHLINE_FRAME_LOG") != nullptr);
  double frameStart = now();
  // The first frame has no earlier one to measure, so it is given a nominal 1/30 s.
  double realSeconds = 1.0 / DefaultFrameRate;
  while (true) {
    window.PollEvents(input);
    if (input.QuitRequested()) {
      _engine->RequestQuit();
      break;
    }
    if (_script) _script(*this);
    if (_beforeFrame) _beforeFrame(*this);
    _engine->RunFrame(static_cast<float>(realSeconds));
    _view->RenderFor(window);
    if (!_screenshots.empty() && !WriteScreenshots()) _failed = true;
    _view->Present(window);
    // Called before the sleep below, so waiting for the next frame does not count as busy time.
    frameLog.Frame(frameStart, now());
    if (_engine->QuitRequested() || _failed || SecondsUsed()) break;

    // Sleep until the next frame is due, without spinning. On time, frames keep to the rate's
    // beat; one that ran late does not make the next ones hurry.
    const int rate = Time::TargetFrameRate() > 0 ? Time::TargetFrameRate() : DefaultFrameRate;
    const double period = 1.0 / rate;
    const double due = frameStart + period;
    const double left = due - now();
    if (left > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    const double start = now();
    realSeconds = start - frameStart;
    // Waking less than a period late keeps the beat; anything later starts a new one. At 30 frames
    // a second, a frame begun at 0 is due to end at 33.3 ms: waking at 34 ms sets the next start
    // to 33.3, while waking at 80 ms sets it to 80, so the missed frames are not made up.
    frameStart = start - due < period ? std::max(due, frameStart) : start;
  }
  Input::Reset();
}

bool App::EnsureHeadlessView() {
  // The view is made once, at the first picture, and kept for the later ones.
  if (_view) return true;
  std::string reason;
  _context = HeadlessGlContext::Create(HeadlessGlContext::Api::Auto, reason);
  if (!_context) {
    Log::Error("no GL to draw the screenshot with: " + reason);
    return false;
  }
  if (!MakeView(reason)) {
    Log::Error("drawing: " + reason);
    // Dropped so that no context stays behind without a view.
    _context.reset();
    return false;
  }
  return true;
}

bool App::MakeView(std::string& error) {
  _view = GameView::Create(*_context, error);
  if (!_view) return false;
  if (_viewSetup) _viewSetup(*_view);
  return true;
}

bool App::WriteScreenshots() {
  std::vector<std::filesystem::path> files;
  // Takes the requests before drawing, so a failed picture is not tried again at the next frame
  // and the list is empty for new ones.
  files.swap(_screenshots);
  if (_options.headless) {
    if (!EnsureHeadlessView() || !_view->Render()) return false;
  } else if (!_view->Render()) {  // at the game screen's size, not the window's
    return false;
  }
  Picture picture;
  _view->Capture(picture);
  bool written = true;
  // WritePng stands first in the condition so that each file is still tried after another has
  // failed; one captured picture serves them all.
  for (const std::filesystem::path& file : files) written = picture.WritePng(file) && written;
  return written;
}

}  // namespace engine
