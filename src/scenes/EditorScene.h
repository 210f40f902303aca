#pragma once
// The level editor scene (build index 0): one level record previewed from the templates the game
// builds with, seen through the game's camera over the board, under a line naming its file and a
// play button. Play (the button, or the Enter key) hands the level over to the game scene (build
// index 1), which then plays it at every set-up.
//
//   ReadEditorLevelFile(file, error)   the level of a level file; nullptr and a one-line reason
//                                      when the file cannot be read, is not a level the reader
//                                      accepts, or names a template the editor does not have
//   RegisterEditorScene(engine, level, fileLabel)   registers the scene under its build index
//   BuildEditorScene(scene, level, fileLabel)       builds it into a scene (the loader calls this)
//   EditorProgram(file, error)         what `tethline --editor FILE` runs: reads the file now, and
//                                      on success gives the setup that registers both scenes and
//                                      opens the editor; empty with the reason otherwise
// Objects a script, tool or test reaches: "EditorLevelGenerator" (its "Generated Map" holds the
// copies), "Canvas/PlayButton", "Canvas/FileLabel".

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace tethline {

class EditorLevel;

inline constexpr int EditorSceneBuildIndex = 0;

std::shared_ptr<EditorLevel> ReadEditorLevelFile(const std::filesystem::path& file, std::string& error);

void RegisterEditorScene(engine::Engine& engine, std::shared_ptr<EditorLevel> level, std::string fileLabel);
void BuildEditorScene(engine::Scene& scene, std::shared_ptr<EditorLevel> level, const std::string& fileLabel);

std::function<void(engine::Engine&)> EditorProgram(const std::filesystem::path& file, std::string& error);

}  // namespace tethline
