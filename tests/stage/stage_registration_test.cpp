// What a stage's registration gives its scene files: the frame's fields and exits taken
// from the registered base, and the references it cannot start without, checked when
// the scene loads rather than when a child reaches them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/data/scene_loader.h"
#include "platform/ui/elements.h"
#include "stage/stage_controller.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;
namespace fs = std::filesystem;

namespace {

// A scenes folder holding one scene, "Case", removed afterwards.
class OneScene {
 public:
  // The process id keeps test processes that run side by side out of each other's folder. Within
  // one process every instance uses the same path, so only one may live at a time. The stream is a
  // temporary, so the file is closed and written out before load() reads it.
  explicit OneScene(const std::string& text)
      : dir_(fs::path(testing::TempDir()) / ("gc_stage_registration_" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "scenes");
    std::ofstream(dir_ / "scenes" / "Case.json") << text;
  }
  ~OneScene() { fs::remove_all(dir_); }
  std::unique_ptr<Scene> load() const { return SceneLibrary((dir_ / "scenes").string()).load("Case"); }
  // The load's error, or "" when it loads.
  std::string error() const {
    // Only the loader's own data error becomes text. Any other exception passes through and fails
    // the test.
    try {
      load();
    } catch (const SceneDataError& e) {
      return e.what();
    }
    return "";
  }

 private:
  fs::path dir_;
};

// The stage frame's Next as its prefab binds it, with the scene the stage file names.
const std::string kNextOn = R"({"type": "StageController", "op": "NextScene", "arg": "LaptopScene4"})";

// A stage scene whose Home button is bound as `binding` says, and its Next as `next`.
std::string stageWithHome(const std::string& controller, const std::string& binding,
                          const std::string& next = kNextOn) {
  return R"({"objects": [
    {"name": "Stage", "components": [)" +
         controller + R"(]},
    {"name": "Screw", "components": []},
    {"name": "HomeBtn", "components": [{"type": "Button", "onClick": [)" +
         binding + R"(]}]},
    {"name": "NextBtn", "components": [{"type": "Button", "onClick": [)" +
         next + R"(]}]}]})";
}

}  // namespace

TEST(StageRegistration, ABaseOperationBoundOnADerivedStageRunsIt) {
  test::StageFixture f;
  f.engine().setSceneFactory(
      [](std::string_view name) { return std::make_unique<Scene>(std::string(name)); });
  // The glue stage registers no operation of its own: HomeBtn is the frame's.
  for (const char* type : {"LaptopScene6", "StageController"}) {
    OneScene dir(
        stageWithHome(R"({"type": "LaptopScene6", "NextBtn": "@NextBtn"})",
                      R"({"object": "@Stage", "type": ")" + std::string(type) + R"(", "op": "HomeBtn"})"));
    std::unique_ptr<Scene> scene = dir.load();
    ASSERT_TRUE(scene) << type;
    Button* home = nullptr;
    scene->forEach([&](SceneObject& o) {
      if (o.name() == "HomeBtn") home = o.get<Button>();
    });
    ASSERT_TRUE(home);
    ASSERT_EQ(home->onClick.size(), 1u);
    EXPECT_TRUE(home->onClick[0].invoke()) << type;
    f.t.frames(1);
    EXPECT_EQ(f.engine().activeSceneName(), "MainMenu") << type;
    f.engine().loadScene("Test");
    f.t.frames(1);
  }
}

TEST(StageRegistration, ScenesThatCannotWorkFailAtLoadNamingFileObjectAndField) {
  struct Case {
    const char* what;
    std::string scene;
    std::string message;  // "" when it loads
  };
  const std::string stage2 = R"({"type": "LaptopScene2", "ScrewButton": "@Screw", "NextBtn": "@NextBtn"})";
  const std::string home = R"({"object": "@Stage", "type": "LaptopScene2", "op": "HomeBtn"})";
  const std::vector<Case> cases = {
      {"inherited fields and operations", stageWithHome(stage2, home), ""},
      {"an operation the type does not have",
       stageWithHome(stage2, R"({"object": "@Stage", "type": "LaptopScene2", "op": "HomeButton"})"),
       "error: scenes/Case.json: object \"HomeBtn\": field \"onClick\": item 0: binding: LaptopScene2 has no "
       "operation \"HomeButton\" (did you mean \"HomeBtn\"?)"},
      {"a base operation on an object without that stage",
       stageWithHome(stage2, R"({"object": "@Screw", "type": "StageController", "op": "HomeBtn"})"),
       "error: scenes/Case.json: object \"HomeBtn\": field \"onClick\": binding: object \"Screw\" has no "
       "StageController component"},
      {"a required reference left out",
       stageWithHome(R"({"type": "LaptopScene2", "NextBtn": "@NextBtn"})", home),
       "error: scenes/Case.json: object \"Stage\": field \"ScrewButton\": missing; "
       "LaptopScene2 needs it"},
      {"a required reference set to nothing",
       stageWithHome(R"({"type": "LaptopScene2", "ScrewButton": null, "NextBtn": "@NextBtn"})", home),
       "error: scenes/Case.json: object \"Stage\": field \"ScrewButton\": is null; "
       "LaptopScene2 needs it"},
      {"a required inherited reference left out",
       stageWithHome(R"({"type": "LaptopScene2", "ScrewButton": "@Screw"})", home),
       "error: scenes/Case.json: object \"Stage\": field \"NextBtn\": missing; "
       "LaptopScene2 needs it"},
      {"a meter that would count from -2^31",
       stageWithHome(
           R"({"type": "MobileScene3", "NextBtn": "@NextBtn", "NextBtn1": "@Screw", "Number": -2147483648})",
           home),
       "error: scenes/Case.json: object \"Stage\": field \"Number\": expected a number from 0 to 999, not "
       "-2147483648"},
      {"a meter that would count from 2^31",
       stageWithHome(R"({"type": "LaptopScene5", "NextBtn": "@NextBtn", "Number": 2147483648})", home),
       "error: scenes/Case.json: object \"Stage\": field \"Number\": expected a number from 0 to 999, not "
       "2147483648"},
      {"a button pressed to cover the screen",
       R"({"objects": [{"name": "B", "components": [{"type": "Button", "pressedScale": 1e30}]}]})",
       "error: scenes/Case.json: object \"B\": field \"pressedScale\": expected a number from 0.5 to 2, not "
       "1e+30"},
      // The frame's buttons bind to "the scene's StageController", found when it loads.
      {"the frame's binding reaches the scene's own stage",
       stageWithHome(stage2, R"({"type": "StageController", "op": "HomeBtn"})"), ""},
      {"a frame binding in a scene without a stage",
       R"({"objects": [{"name": "HomeBtn", "components": [{"type": "Button", "onClick": [)"
       R"({"type": "StageController", "op": "HomeBtn"}]}]}]})",
       "error: scenes/Case.json: object \"HomeBtn\": field \"onClick\": no object in this scene has a "
       "StageController; a binding without \"object\" calls the scene's StageController, so the scene needs "
       "one"},
      {"a frame binding in a scene with two stages",
       R"({"objects": [{"name": "A", "components": [{"type": "LaptopScene6", "NextBtn": null}]},)"
       R"({"name": "B", "components": [{"type": "LaptopScene6", "NextBtn": null}]},)"
       R"({"name": "HomeBtn", "components": [{"type": "Button", "onClick": [)"
       R"({"type": "StageController", "op": "HomeBtn"}]}]}]})",
       "error: scenes/Case.json: object \"HomeBtn\": field \"onClick\": 2 objects have a StageController "
       "(\"A\", \"B\"); name the one with \"object\""},
      {"a Next that names no scene (the frame's own binding, not set by the stage)",
       stageWithHome(stage2, home, R"({"type": "StageController", "op": "NextScene", "arg": ""})"),
       "error: scenes/Case.json: object \"Stage\": component \"LaptopScene2\": its NextBtn \"NextBtn\" "
       "leads nowhere: give its NextScene binding the next scene's name as \"arg\""},
      {"a Next that does not lead on",
       stageWithHome(stage2, home, R"({"type": "StageController", "op": "HomeBtn"})"),
       "error: scenes/Case.json: object \"Stage\": component \"LaptopScene2\": its NextBtn \"NextBtn\" "
       "does not call this stage's NextScene"},
      {"a tool drag's fields from its base",
       R"({"objects": [{"name": "Tool", "components": [{"type": "LaptopScene2Drag", "Sort": 3, "Pos": [1, 2]}]}]})",
       ""},
  };
  test::StageFixture f;
  for (const Case& c : cases) EXPECT_EQ(OneScene(c.scene).error(), c.message) << c.what;
}
