#pragma once
// The program around the engine: reads the command line, makes the engine with the player's data
// folder (settings in prefs.json, analytics in analytics.jsonl), lets the game register its
// scenes, then runs frames until quit: in a window in real time, paced at the target frame rate,
// or headless in fixed frames of 1/30 s as fast as possible. The settings are flushed on the way
// out and the engine's exit code is returned.
//
//   Main(argc, argv, game)    the whole program: --help, bad options (exit 2), then Run with
//                             the game's parts (Game below)
//   App(options), Run(setup)  setup(engine) registers and loads the game's scenes
//   Plug(game)                the game's parts but its scenes, as the setters below take them
//   SetScriptLoader(loader)   how --script FILE is played: loader(file, buttons, error) returns
//                             what to call before every frame, or nothing and a reason (exit 1).
//                             Without a loader, --script is refused
//   SetButtons(table)         the buttons a script may tap by name, handed to the loader
//   SetRumble(patterns)       how each haptic pattern feels on a game controller at the window
//                             (none: a log line alone)
//   SetEditorLoader(loader)   how --editor FILE opens: loader(file, error) returns the scene setup
//                             that runs instead of Run's, or nothing and a reason: one error line
//                             naming the file, exit 1, and no window, data folder or frame. Without
//                             a loader, --editor is refused (exit 2)
//   DataFolderFor(options)    --data-dir, else the player's data folder, or the folder editor/
//                             inside it with --editor, so trying a level leaves the game's own
//                             settings and progress alone. A run locks its data folder; a run
//                             that finds it locked by another game says so once, reads the
//                             settings and writes nothing there (no settings, no analytics)
//   SetViewSetup(fn)          fn(view) once the drawing is made (the board's look, the light)
//   SetBeforeFrame(fn)        fn(app) before every frame (feeding input, checking the game)
//   RequestScreenshot(file)   the picture of the current frame, written once it is drawn
//   Fail(message)             an error line and the run ends with exit code 1
//   ScriptFinished()          the script's last step has run: a headless run without --seconds
//                             ends after this frame
//   GetEngine(), View()       during Run (GetEngine throws std::logic_error outside it); View()
//                             is null headless until a picture is needed
//   DataFolder(), Options()
// Headless runs need no display and draw only for screenshots (EGL, Mesa's surfaceless platform).
// Without --seconds a headless run is one frame long, or, with a script, lasts until the script
// has run its last step or quits.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "platform/services/Haptics.h"

namespace engine {

class Engine;
class GameView;
class GlContext;
namespace files {
class FolderLock;
}

class App {
 public:
  // A button a script may tap by its name, and the path of its object in the scene, as
  // Scene::FindByPath reads it ("Canvas/StartUI/StartButton").
  struct ScriptButton {
    std::string name;
    std::string path;
  };
  using ButtonTable = std::vector<ScriptButton>;

  using SceneSetup = std::function<void(Engine& engine)>;
  using FrameCallback = std::function<void(App& app)>;
  using ScriptLoader =
      std::function<FrameCallback(const std::filesystem::path& file, const ButtonTable& buttons, std::string& error)>;
  using ViewSetup = std::function<void(GameView& view)>;
  using EditorLoader = std::function<SceneSetup(const std::filesystem::path& file, std::string& error)>;

  // What the game plugs into the program.
  struct Game {
    SceneSetup scenes;
    ScriptLoader scripts;  // none: --script is refused
    ViewSetup view;        // none: the drawing's defaults
    EditorLoader editor;   // none: --editor is refused
    ButtonTable buttons;   // what scripts may tap
    RumblePatterns rumble;  // none: haptics are log lines alone
  };

  explicit App(CommandLine options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  static int Main(int argc, const char* const* argv, Game game);
  int Run(const SceneSetup& setup);

  void Plug(Game game);
  void SetScriptLoader(ScriptLoader loader) { _scriptLoader = std::move(loader); }
  void SetViewSetup(ViewSetup setup) { _viewSetup = std::move(setup); }
  void SetEditorLoader(EditorLoader loader) { _editorLoader = std::move(loader); }
  void SetButtons(ButtonTable buttons) { _buttons = std::move(buttons); }
  void SetRumble(RumblePatterns patterns) { _rumble = std::move(patterns); }
  void SetBeforeFrame(FrameCallback callback) { _beforeFrame = std::move(callback); }
  void RequestScreenshot(std::filesystem::path file) { _screenshots.push_back(std::move(file)); }
  void Fail(std::string_view message);
  void ScriptFinished() { _scriptFinished = true; }  // the script has run its last step

  Engine& GetEngine();
  GameView* View() { return _view.get(); }
  const std::filesystem::path& DataFolder() const { return _dataFolder; }
  const CommandLine& Options() const { return _options; }
  static std::filesystem::path DataFolderFor(const CommandLine& options);

  static constexpr float HeadlessFrameSeconds = 1.0f / 30.0f;
  static constexpr int DefaultFrameRate = 30;  // when the game sets no target frame rate

 private:
  // The steps of Run before the engine starts: each says why it stops the run (an error line)
  // and gives its exit code, or goes on.
  std::optional<int> LoadScript();
  std::optional<int> LoadEditor(SceneSetup& editorSetup);
  bool OpenWindow();
  bool MakeDataFolder();
  files::FolderLock TakeDataFolder();  // _folderShared: another game holds it
  int RunEngine(const SceneSetup& setup);
  void RunHeadless();
  void RunWindow();
  bool MakeView(std::string& error);
  bool EnsureHeadlessView();
  bool WriteScreenshots();
  bool SecondsUsed() const;

  CommandLine _options;
  std::filesystem::path _dataFolder;
  ScriptLoader _scriptLoader;
  EditorLoader _editorLoader;
  ButtonTable _buttons;
  RumblePatterns _rumble;
  ViewSetup _viewSetup;
  FrameCallback _beforeFrame;
  FrameCallback _script;
  std::vector<std::filesystem::path> _screenshots;
  std::unique_ptr<GlContext> _context;  // declared before the view: outlives it
  std::unique_ptr<GameView> _view;
  Engine* _engine = nullptr;  // the engine of the running Run, owned there
  bool _failed = false;
  bool _folderShared = false;
  bool _scriptFinished = false;  // another game holds the data folder: nothing is written
};

}  // namespace engine
