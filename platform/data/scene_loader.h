// Scene files: JSON under scenes/, one per scene, named like the scene; prefabs under
// scenes/prefabs/. See docs/scene-format.md for the format.
//
//   SceneLibrary lib("scenes");            // a folder of scene files
//   engine.setSceneFactory(lib.factory()); // engine.loadScene("MainMenu") now reads them
//   lib.checkAll();                        // loads every file once; throws SceneDataError
//
// Components are made through types(), so register the types before loading. A loaded
// scene is not attached to any engine: Engine::addScene or the factory attaches it.
// Parsed files are kept (by path, re-read when the file changes), so loading a scene
// again costs no parsing. Messages name files by the folder's last part and the file,
// "scenes/X.json", whatever path the folder was given by. Not thread-safe.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace gc {

// A bad scene file. what() is the whole message, for example:
//   error: scenes/X.json: object "A/B": field "colr": unknown field (did you mean "color"?)
//   error: scenes/X.json:12:5: syntax error: unexpected '}'; expected string literal
//   error: scenes/X.json:3:14: number out of range: "1e999"
// Names and values are quoted by their first characters only; files over 16 MB, JSON
// nested over 100 levels, objects nested over 40 and scenes of over 20000 objects (prefab
// copies included) are refused.
// A fault inside a prefab names the prefab file and adds a second line
// "  while loading scenes/X.json".
struct SceneDataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SceneFiles;  // the folder and its parsed files, shared with the factories

class SceneLibrary {
 public:
  explicit SceneLibrary(std::string folder);
  const std::string& folder() const { return folder_; }
  // Names of the scenes in the folder (file stems, prefabs excluded), sorted.
  std::vector<std::string> sceneNames() const;
  bool has(std::string_view name) const;
  // Builds a scene; throws SceneDataError for a bad file, returns nullptr for no such file.
  std::unique_ptr<Scene> load(std::string_view name) const;
  // A factory for Engine::setSceneFactory. A bad file met at run time throws
  // SceneDataError out of the engine's frame (the program exits with status 4 then).
  SceneFactory factory() const;
  // Loads every scene once (into no engine) to check it; throws the first error.
  void checkAll() const;

 private:
  std::string folder_;
  std::shared_ptr<SceneFiles> files_;
};

}  // namespace gc
