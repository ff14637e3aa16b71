#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/data/binding.h"
#include "platform/data/scene_loader.h"
#include "tests/support/test_engine.h"

using namespace gc;
namespace fs = std::filesystem;

namespace {

// A behaviour with one field of each kind a scene file sets, and an operation to bind.
struct Gadget : Behaviour {
  // Each default shows in a loaded object when neither the scene nor a prefab sets that field, so
  // tests compare against values other than these.
  int count = 0;
  float speed = 1;
  std::string label;
  Vec3 offset;
  Color tint;
  // Scene files write this as "@Name" or "@Path". The pointer is not owned: it points into the
  // loaded scene and is good only as long as that scene lives.
  SceneObject* target = nullptr;
  std::vector<SceneObject*> parts;
  // Keeps the argument of each Say call in order, so a test can tell which bindings ran, on which
  // Gadget and in what sequence. It is not registered as a field, so scene files can't set it.
  std::vector<std::string> said;
  void Say(const std::string& s) { said.push_back(s); }
};

// A dial that cannot work without its needle, and whose level means something in 0..1 only.
struct Gauge : Behaviour {
  SceneObject* needle = nullptr;
  float level = 0;
  std::vector<float> marks;
};

// Stands in for the UI button: a part with a list of bindings.
struct TestButton : Component {
  std::vector<Binding> onClick;
};

void registerTestTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  types()
      .add<Gadget>("Gadget")
      .field("count", &Gadget::count)
      .field("speed", &Gadget::speed)
      .field("label", &Gadget::label)
      .field("offset", &Gadget::offset)
      .field("tint", &Gadget::tint)
      .field("target", &Gadget::target)
      .field("parts", &Gadget::parts)
      .op("Say", &Gadget::Say)
      .validate([](Gadget& g) {
        if (g.count < 0) throw FieldError("count must not be negative");
      });
  types().add<TestButton>("TestButton", TypeKind::Part).field("onClick", &TestButton::onClick);
  types()
      .add<Gauge>("Gauge")
      .field("needle", &Gauge::needle)
      .required()
      .field("level", &Gauge::level)
      .range(0, 1)
      .field("marks", &Gauge::marks)
      .range(0, 1);
}

// A relative path, so the tests have to run from the folder that contains "tests".
const std::string kFixtures = "tests/fixtures/scenes";

// A scene folder of its own, removed afterwards; the fixture prefabs are copied in.
class TempScenes {
 public:
  // The tag separates tests within one process and the process id separates processes. Two live
  // instances with the same tag would share a folder, and the second would wipe the files of the
  // first.
  explicit TempScenes(const std::string& tag)
      : base_(fs::path(testing::TempDir()) / ("gc_scenes_" + tag + "_" + std::to_string(getpid()))) {
    // Clears what an earlier run with the same process id may have left behind, as a run that was
    // killed never reaches the destructor.
    fs::remove_all(base_);
    fs::create_directories(folder() + "/prefabs");
    // Without options, fs::copy takes the files directly in the folder but not its subfolders.
    // Prefabs such as Lid and RoundButton are therefore there for each test that uses a temporary
    // folder.
    fs::copy(kFixtures + "/prefabs", folder() + "/prefabs");
  }
  ~TempScenes() { fs::remove_all(base_); }
  // The last part must be "scenes", because the expected messages name files as "scenes/Case.json"
  // and "scenes/prefabs/Pair.json".
  std::string folder() const { return (base_ / "scenes").string(); }
  void write(const std::string& rel, const std::string& text) const {
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // load follows. An existing file is replaced. The folder part of rel must exist already, as
    // the stream creates none and a failure to open goes unreported here.
    std::ofstream(folder() + "/" + rel) << text;
  }

 private:
  fs::path base_;
};

// Paths come in the order in which forEach visits the objects, so comparing the list checks
// nesting and order of siblings in one go.
std::vector<std::string> allPaths(const Scene& s) {
  std::vector<std::string> out;
  s.forEach([&](SceneObject& o) { out.push_back(o.path()); });
  return out;
}

// For transform values, where a small rounding difference is allowed. Fields that are copied from
// the file are compared exactly instead.
void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class SceneLoader : public testing::Test {
 protected:
  // Has to happen before a load, since a component whose type is not registered is an error.
  void SetUp() override { registerTestTypes(); }
};

}  // namespace

// One fixture scene covers the features together: plain objects first, then a copy of the Lid
// prefab, then a prefab that itself contains prefabs. The bindings come last because invoking them
// changes the Gadgets that the earlier checks read.
TEST_F(SceneLoader, BuildsNestingPrefabsOverridesReferencesAndBindings) {
  SceneLibrary lib(kFixtures);
  std::unique_ptr<Scene> scene = lib.load("Workbench");
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->name(), "Workbench");
  // A scene that comes straight from the library belongs to no engine yet. The next test covers
  // loading through one.
  EXPECT_EQ(scene->engine(), nullptr);
  // A parent comes before its children and a whole subtree before the next sibling. The inactive
  // Tray and its Screw are listed too, and Extra, which is added to the prefab copy, follows the
  // prefab's own children.
  EXPECT_EQ(allPaths(*scene), (std::vector<std::string>{"Bench", "Bench/Tray", "Bench/Tray/Screw",
                                                        "Bench/Lid", "Bench/Lid/Hinge", "Controls",
                                                        "Controls/Back", "Controls/Next", "Controls/Extra"}));

  SceneObject& bench = *scene->roots()[0];
  SceneObject* lid = bench.child("Lid");
  SceneObject* hinge = bench.child("Lid/Hinge");
  SceneObject* screw = bench.child("Tray/Screw");
  EXPECT_EQ(bench.tag, "Stage");
  expectNear(bench.localPosition(), {1, 2, 0});
  expectNear(bench.localEulerAngles(), {0, 0, 90});
  expectNear(bench.localScale(), {2, 2, 1});  // a 2D scale keeps z at 1
  // Switched off by its own flag. The engine test below relies on this to have Screw hidden from
  // find.
  EXPECT_FALSE(bench.child("Tray")->activeSelf());
  EXPECT_EQ(screw->layer, 3);

  auto* g = bench.get<Gadget>();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->count, 3);
  EXPECT_FLOAT_EQ(g->speed, 2.5f);
  EXPECT_EQ(g->label, "bench");
  EXPECT_EQ(g->offset, (Vec3{1, 2, 3}));
  // The alpha is 128 of 255, about 0.502. The comparison is exact, so the expected value must be
  // computed by the same division.
  EXPECT_EQ(g->tint, (Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(g->target, lid);                                              // by name, into a prefab copy
  EXPECT_EQ(g->parts, (std::vector<SceneObject*>{screw, lid, nullptr}));  // by path, by bare name, none

  // The prefab copy: its own reference, the entry's position, the override of a child.
  expectNear(lid->localPosition(), {0, 1, 0});
  EXPECT_EQ(lid->get<Gadget>()->label, "lid");
  // The reference written in the prefab resolves to the Hinge inside this copy.
  EXPECT_EQ(lid->get<Gadget>()->target, hinge);
  EXPECT_EQ(hinge->tag, "Metal");
  EXPECT_EQ(hinge->get<Gadget>()->label, "hinge");
  EXPECT_EQ(hinge->get<Gadget>()->count, 1);  // left as the prefab set it

  // A prefab of prefabs, renamed, with an added child and a replaced binding.
  SceneObject& controls = *scene->roots()[1];
  SceneObject* back = controls.child("Back");
  SceneObject* next = controls.child("Next");
  expectNear(controls.localPosition(), {0, -4, 0});
  expectNear(back->localPosition(), {-2, 0, 0});
  EXPECT_FALSE(back->activeSelf());
  EXPECT_TRUE(next->activeSelf());
  EXPECT_EQ(controls.child("Extra")->get<Gadget>()->tint, (Color{0, 1, 0, 1}));
  // The replacement takes the place of the prefab's list and doesn't add to it, hence a single
  // binding here.
  ASSERT_EQ(back->get<TestButton>()->onClick.size(), 1u);
  const std::vector<Binding>& pressNext = next->get<TestButton>()->onClick;
  ASSERT_EQ(pressNext.size(), 2u);
  EXPECT_EQ(pressNext[0].describe(), "Gadget.Say(next)");
  // Controls sits outside Bench, so these targets show that a binding is resolved against the
  // whole scene and not just within its own prefab.
  EXPECT_EQ(pressNext[0].object, &bench);
  EXPECT_EQ(pressNext[1].object, lid);
  // The first binding says "next" to Bench and the second says "lid" to Lid. Back's binding then
  // says "pressed" to Bench, so Bench ends up with two words in that order and Lid with one.
  for (auto& b : pressNext) EXPECT_TRUE(b.invoke());
  EXPECT_TRUE(back->get<TestButton>()->onClick[0].invoke());
  EXPECT_EQ(g->said, (std::vector<std::string>{"next", "pressed"}));
  EXPECT_EQ(lid->get<Gadget>()->said, (std::vector<std::string>{"lid"}));
}

// Covers the same fixture on its way through the engine: the factory makes the scene, the engine
// takes it over as the active one, and the first frame starts its behaviours.
TEST_F(SceneLoader, FactoryLoadsIntoTheEngineAndBehavioursStart) {
  test::TestEngine t;
  SceneLibrary lib(kFixtures);
  // Must come before the load, since the engine gets its scenes by name from this factory.
  t.engine.setSceneFactory(lib.factory());
  ASSERT_TRUE(t.engine.loadSceneNow("Workbench"));
  EXPECT_EQ(t.engine.activeSceneName(), "Workbench");
  SceneObject* bench = t.engine.find("Bench");
  ASSERT_TRUE(bench);
  // find passes over objects that are inactive through a parent, while findAny on the next line
  // sees them.
  EXPECT_EQ(t.engine.find("Screw"), nullptr);  // under the inactive tray
  EXPECT_NE(t.engine.findAny("Screw"), nullptr);
  ASSERT_TRUE(t.engine.find("Hinge"));
  // Loading only builds the objects. The checks for started() need one frame to have run.
  t.frames(1);
  EXPECT_TRUE(bench->get<Gadget>()->started());
  EXPECT_TRUE(t.engine.find("Hinge")->get<Gadget>()->started());
  // An unknown name makes the load return false without throwing, and the current scene stays
  // active.
  EXPECT_FALSE(t.engine.loadSceneNow("Nowhere"));
  EXPECT_EQ(t.engine.activeSceneName(), "Workbench");
}

// Uses one library for the whole test, so the second load of Room shows whether a changed file is
// noticed by a library that has already read it.
TEST_F(SceneLoader, ListsScenesAndRereadsAChangedFile) {
  TempScenes dir("list");
  dir.write("Room.json", R"({"objects": [{"name": "Old"}]})");
  dir.write("Attic.json", R"({"objects": []})");
  SceneLibrary lib(dir.folder());
  // The names come back in alphabetical order without ".json", although Room was written first.
  EXPECT_EQ(lib.sceneNames(), (std::vector<std::string>{"Attic", "Room"}));
  EXPECT_TRUE(lib.has("Room"));
  EXPECT_FALSE(lib.has("Lid"));  // a prefab is no scene
  // A scene that doesn't exist gives a null pointer and no exception. A path into the prefabs
  // folder is treated the same way, even though that file is there.
  EXPECT_EQ(lib.load("Cellar"), nullptr);
  EXPECT_EQ(lib.load("prefabs/Lid"), nullptr);
  // The scene is a temporary owned by the returned pointer and lives until the end of the
  // statement, so nothing from it may be kept for later.
  EXPECT_EQ(lib.load("Room")->roots()[0]->name(), "Old");

  std::string room = dir.folder() + "/Room.json";
  dir.write("Room.json", R"({"objects": [{"name": "New"}]})");
  // Both writes can fall within one tick of the file system's clock and leave the time unchanged.
  // Moving it on by a second makes the change visible to a comparison of times.
  fs::last_write_time(room, fs::last_write_time(room) + std::chrono::seconds(1));
  EXPECT_EQ(lib.load("Room")->roots()[0]->name(), "New");
  EXPECT_NO_THROW(lib.checkAll());

  // A missing folder counts as an empty one and does not throw.
  EXPECT_TRUE(SceneLibrary(dir.folder() + "/nothing-here").sceneNames().empty());
}

TEST_F(SceneLoader, BadFilesAreReportedWithFileObjectAndField) {
  struct Case {
    const char* what;
    std::string scene;                                       // scenes/Case.json
    std::vector<std::pair<std::string, std::string>> extra;  // more files: path, text
    std::string message;
  };
  const std::string fromCase = "\n  while loading scenes/Case.json";
  const std::vector<Case> cases = {
      {"syntax error, line and column",
       "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}\n",
       {},
       "error: scenes/Case.json:3:18: syntax error: unexpected '}'; expected string literal"},
      {"syntax error at the end",
       "{\"objects\": [\n",
       {},
       "error: scenes/Case.json:2:1: syntax error: unexpected end of input; expected '[', '{', or a literal"},
      {"not a scene", "[]", {}, "error: scenes/Case.json: expected {\"objects\": [...]}"},
      {"unknown top-level key",
       R"({"object": []})",
       {},
       "error: scenes/Case.json: key \"object\": unknown key (did you mean \"objects\"?)"},
      {"unknown field",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Gadget", "lable": "x"}]}]}]})",
       {},
       "error: scenes/Case.json: object \"A/B\": field \"lable\": unknown field (did you mean \"label\"?)"},
      {"unknown type",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadgte"}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": component \"Gadgte\": unknown type (did you mean "
       "\"Gadget\"?)"},
      {"component without type",
       R"({"objects": [{"name": "A", "components": [{"count": 1}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": components[0]: missing \"type\""},
      {"wrong value type",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "count": 1.5}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": field \"count\": expected an integer"},
      {"bad item of a list",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "parts": ["@A", 7]}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": field \"parts\": item 1: expected an object reference "
       "\"@Name\""},
      {"unknown object key",
       R"({"objects": [{"name": "A", "positon": [0, 0]}]})",
       {},
       "error: scenes/Case.json: object \"A\": key \"positon\": unknown key (did you mean \"position\"?)"},
      {"bad transform",
       R"({"objects": [{"name": "A", "scale": [1]}]})",
       {},
       "error: scenes/Case.json: object \"A\": key \"scale\": expected a list of 2 to 3 numbers"},
      {"missing name",
       R"({"objects": [{"name": "A"}, {"tag": "B"}]})",
       {},
       "error: scenes/Case.json: objects[1]: missing \"name\""},
      {"misspelt name",
       R"({"objects": [{"name": "A", "children": [{"nmae": "B"}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": children[0]: key \"nmae\": unknown key (did you mean "
       "\"name\"?)"},
      {"unresolved reference",
       R"({"objects": [{"name": "NextBtn"}, {"name": "A", "components": [{"type": "Gadget", "target": "@Nextbtn"}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": field \"target\": no object \"@Nextbtn\" in this scene (did "
       "you mean "
       "\"@NextBtn\"?)"},
      {"unresolved path",
       R"({"objects": [{"name": "A", "children": [{"name": "Lid"}], "components": [{"type": "Gadget", "target": "@A/Lit"}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": field \"target\": no object \"@A/Lit\" in this scene (did you "
       "mean "
       "\"@A/Lid\"?)"},
      {"ambiguous name",
       R"({"objects": [{"name": "Twin"}, {"name": "A", "children": [{"name": "Twin"}],
                        "components": [{"type": "Gadget", "parts": ["@Twin"]}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": field \"parts\": \"@Twin\" is ambiguous: 2 objects have that "
       "name "
       "(\"Twin\", \"A/Twin\"); use a path"},
      {"failed check",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "count": -1}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": component \"Gadget\": count must not be negative"},
      {"binding to an object without the behaviour",
       R"({"objects": [{"name": "A"}, {"name": "Btn", "components": [{"type": "TestButton",
          "onClick": [{"object": "@A", "type": "Gadget", "op": "Say", "arg": "hi"}]}]}]})",
       {},
       "error: scenes/Case.json: object \"Btn\": field \"onClick\": binding: object \"A\" has no Gadget "
       "component"},
      {"binding to an unknown operation",
       R"({"objects": [{"name": "Btn", "components": [{"type": "TestButton",
          "onClick": [{"object": "@Btn", "type": "Gadget", "op": "Sya", "arg": "hi"}]}]}]})",
       {},
       "error: scenes/Case.json: object \"Btn\": field \"onClick\": item 0: binding: Gadget has no operation "
       "\"Sya\" "
       "(did you mean \"Say\"?)"},
      {"unknown prefab",
       R"({"objects": [{"name": "A", "children": [{"prefab": "Lidd"}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": prefab \"Lidd\": no such prefab (did you mean \"Lid\"?)"},
      {"prefab with two roots",
       R"({"objects": [{"prefab": "Pair"}]})",
       {{"prefabs/Pair.json", R"({"objects": [{"name": "One"}, {"name": "Two"}]})"}},
       "error: scenes/prefabs/Pair.json: a prefab has exactly one root object, this one has 2" + fromCase},
      {"prefab cycle",
       R"({"objects": [{"prefab": "LoopA"}]})",
       {{"prefabs/LoopA.json", R"({"objects": [{"name": "A", "children": [{"prefab": "LoopB"}]}]})"},
        {"prefabs/LoopB.json", R"({"objects": [{"name": "B", "children": [{"prefab": "LoopA"}]}]})"}},
       "error: scenes/prefabs/LoopB.json: object \"B\": prefab \"LoopA\": include cycle: LoopA -> LoopB -> "
       "LoopA" +
           fromCase},
      {"syntax error in a prefab",
       R"({"objects": [{"prefab": "Torn"}]})",
       {{"prefabs/Torn.json", "{\"objects\": [{\"name\" \"Torn\"}]}"}},
       "error: scenes/prefabs/Torn.json:1:27: syntax error: unexpected string literal; expected ':'" +
           fromCase},
      {"fault inside a prefab",
       R"({"objects": [{"prefab": "Broken", "name": "Mine"}]})",
       {{"prefabs/Broken.json",
         R"({"objects": [{"name": "Broken", "children": [{"name": "C", "components": [{"type": "Gadget", "cont": 1}]}]}]})"}},
       "error: scenes/prefabs/Broken.json: object \"Broken/C\": field \"cont\": unknown field (did you mean "
       "\"count\"?)" +
           fromCase},
      {"reference from a prefab that the scene does not satisfy",
       R"({"objects": [{"prefab": "RoundButton"}]})",
       {},
       "error: scenes/prefabs/RoundButton.json: object \"RoundButton\": field \"onClick\": no object "
       "\"@Bench\" in this "
       "scene" +
           fromCase},
      {"override of a missing object",
       R"({"objects": [{"prefab": "Lid", "override": {"Hinj": {"active": false}}}]})",
       {},
       "error: scenes/Case.json: object \"Lid\": override \"Hinj\": no such object in prefab \"Lid\" (did "
       "you mean "
       "\"Hinge\"?)"},
      {"override of a missing component",
       R"({"objects": [{"prefab": "Lid", "name": "Top", "override": {"Hinge": {"components": {"Gadgets": {}}}}}]})",
       {},
       "error: scenes/Case.json: object \"Top/Hinge\": component \"Gadgets\": not on this object (did you "
       "mean "
       "\"Gadget\"?)"},
      {"bad value in an override",
       R"({"objects": [{"prefab": "Lid", "override": {"": {"components": {"Gadget": {"count": "two"}}}}}]})",
       {},
       "error: scenes/Case.json: object \"Lid\": field \"count\": expected an integer"},
      {"override that breaks a check",
       R"({"objects": [{"prefab": "Lid", "override": {"Hinge": {"components": {"Gadget": {"count": -2}}}}}]})",
       {},
       "error: scenes/Case.json: object \"Lid/Hinge\": component \"Gadget\": count must not be negative"},
      {"a number a float does not hold",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "speed": 1e39}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": field \"speed\": 1e+39 is beyond what a number here holds"},
      {"a vector a float does not hold",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "offset": [0, -1e39]}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": field \"offset\": -1e+39 is beyond what a number here (item "
       "1) holds"},
      {"a position a float does not hold",
       R"({"objects": [{"name": "A", "position": [1e39, 0]}]})",
       {},
       "error: scenes/Case.json: object \"A\": key \"position\": 1e+39 is beyond what a number here (item 0) "
       "holds"},
      {"an integer beyond 32 bits",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "count": 2147483648}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": field \"count\": 2147483648 is beyond what a 32-bit integer "
       "holds"},
      {"a negative one",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "count": -2147483649}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": field \"count\": -2147483649 is beyond what a 32-bit integer "
       "holds"},
      {"a colour outside 0..1",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "tint": [1, 1, 1, -1e30]}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": field \"tint\": expected a colour: [r, g, b, a] in 0..1 or "
       "\"#RRGGBB\", not [1,1,1,-1e+30]"},
      {"a number outside its field's range",
       R"({"objects": [{"name": "N"}, {"name": "A", "components": [{"type": "Gauge", "needle": "@N", "level": 1.5}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": field \"level\": expected a number from 0 to 1, not 1.5"},
      {"an item of a list outside its field's range",
       R"({"objects": [{"name": "N"}, {"name": "A", "components": [{"type": "Gauge", "needle": "@N", "marks": [0.5, -2]}]}]})",
       {},
       "error: scenes/Case.json: object \"A\": field \"marks\": expected a number from 0 to 1, not -2"},
      {"a required field a prefab leaves out, its copy overridden",
       R"({"objects": [{"prefab": "Dial", "override": {"": {"components": {"Gauge": {"level": 0.5}}}}}]})",
       {{"prefabs/Dial.json", R"({"objects": [{"name": "Dial", "components": [{"type": "Gauge"}]}]})"}},
       "error: scenes/prefabs/Dial.json: object \"Dial\": field \"needle\": missing; Gauge needs it" +
           fromCase},
      {"a required field an override sets to null",
       R"({"objects": [{"prefab": "Dial", "override": {"": {"components": {"Gauge": {"needle": null}}}}}]})",
       {{"prefabs/Dial.json",
         R"({"objects": [{"name": "Dial", "children": [{"name": "N"}], "components": [{"type": "Gauge", "needle": "@N"}]}]})"}},
       "error: scenes/Case.json: object \"Dial\": field \"needle\": is null; Gauge needs it"},
      {"components on a prefab copy",
       R"({"objects": [{"prefab": "Lid", "components": []}]})",
       {},
       "error: scenes/Case.json: object \"Lid\": key \"components\": a prefab copy takes no \"components\"; "
       "use "
       "\"override\": {\"\": {\"addComponents\": [...]}}"},
  };
  for (const Case& c : cases) {
    TempScenes dir("bad");
    dir.write("Case.json", c.scene);
    for (auto& [path, text] : c.extra) dir.write(path, text);
    SceneLibrary lib(dir.folder());
    try {
      lib.load("Case");
      ADD_FAILURE() << c.what << ": loaded without an error";
    } catch (const SceneDataError& e) {
      EXPECT_EQ(e.what(), c.message) << c.what;
    }
  }
}

// Prefabs that copy each other ten times a level: Fan0 is one object, FanN one more and ten
// copies of Fan(N-1). Eight levels are 10^8 objects; the loader stops at its bound, in the
// prefab file where the bound is crossed.
TEST_F(SceneLoader, AScenesObjectsAreBoundedPrefabCopiesIncluded) {
  TempScenes dir("fanout");
  dir.write("prefabs/Fan0.json", R"({"objects": [{"name": "Leaf"}]})");
  for (int level = 1; level <= 8; ++level) {
    std::string copies;
    for (int i = 0; i < 10; ++i)
      copies += std::string(i ? ", " : "") + "{\"prefab\": \"Fan" + std::to_string(level - 1) + "\"}";
    dir.write("prefabs/Fan" + std::to_string(level) + ".json",
              R"({"objects": [{"name": "F", "children": [)" + copies + "]}]}");
  }
  dir.write("Case.json", R"({"objects": [{"name": "Top", "children": [{"prefab": "Fan8"}]}]})");
  try {
    SceneLibrary(dir.folder()).load("Case");
    ADD_FAILURE() << "loaded without an error";
  } catch (const SceneDataError& e) {
    std::string m = e.what();
    EXPECT_EQ(
        m,
        "error: scenes/prefabs/Fan0.json: objects[0]: the scene builds more than 20000 objects, "
        "prefab copies included (in copies of \"Fan8\" -> \"Fan7\" -> \"Fan6\" -> \"Fan5\" -> \"Fan4\" -> "
        "\"Fan3\" -> \"Fan2\" -> \"Fan1\" -> \"Fan0\")\n  while loading scenes/Case.json");
  }
  // Four levels, 11111 objects and one more, are within the bound.
  dir.write("Case.json", R"({"objects": [{"name": "Top", "children": [{"prefab": "Fan4"}]}]})");
  std::unique_ptr<Scene> scene = SceneLibrary(dir.folder()).load("Case");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(allPaths(*scene).size(), 11112u);
}

// The engine doesn't catch the error: a scene that is asked for by name and can't be read ends the
// frame with the exception, and whoever runs the frames has to handle it.
TEST_F(SceneLoader, BadFileMetAtRunTimeThrowsOutOfTheFrame) {
  TempScenes dir("runtime");
  dir.write("Broken.json", R"({"objects": [{"name": "A", "colr": 1}]})");
  // The library is a temporary and is gone after this statement, so the calls below run on what
  // the factory itself holds.
  SceneFactory factory = SceneLibrary(dir.folder()).factory();  // outlives its library
  // A scene that is not there gives null, while one that is there but faulty throws.
  EXPECT_EQ(factory("Missing"), nullptr);
  test::TestEngine t;
  t.engine.setSceneFactory(factory);
  // Only asks for the scene. It sits outside the try block because the file is read, and the error
  // thrown, during the next frame.
  t.engine.loadScene("Broken");
  try {
    t.frames(1);
    ADD_FAILURE() << "the bad file was loaded";
  } catch (const SceneDataError& e) {
    // No hint follows here, unlike for "positon" above, as no known key is offered for "colr".
    EXPECT_STREQ(e.what(), "error: scenes/Broken.json: object \"A\": key \"colr\": unknown key");
  }
}

// Objects nested through "children", `depth` levels below the root "L".
std::string nestedScene(int depth) {
  // Depth 0 gives a lone root, and depth 1 gives {"name": "L", "children": [{"name": "L"}]}. In
  // general there are depth + 1 objects and 2 * depth + 3 levels of brackets, counting the outer
  // object and its list.
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += R"({"name": "L", "children": [)";
    close += "]}";
  }
  return R"({"objects": [)" + open + R"({"name": "L"})" + close + "]}";
}

TEST_F(SceneLoader, HostileFilesAreRejectedInFewStepsWithShortMessages) {
  test::TestEngine t;  // every type of the game: the did-you-mean search has them all to try
  const std::string huge(10 << 20, 'x');  // 10 MB
  struct Case {
    const char* what;
    std::string scene;
    std::string message;  // the start of the message
  } cases[] = {
      {"a number beyond a double", R"({"objects": [{"name": "A", "position": [1e999, 0]}]})",
       "error: scenes/Case.json:1:41: number out of range: \"1e999\""},
      {"a negative one",
       "{\"objects\": [{\"name\": \"A\",\n \"components\": [{\"type\": \"Gadget\", \"speed\": -1e400}]}]}",
       "error: scenes/Case.json:2:45: number out of range: \"-1e400\""},
      {"JSON nested 100000 deep",
       R"({"objects": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "error: scenes/Case.json:1:"},
      {"children nested 5000 deep", nestedScene(5000), "error: scenes/Case.json:1:"},
      {"children nested 45 deep", nestedScene(45), "error: scenes/Case.json: object \"L/L/L/L/L/L"},
      {"a 10 MB key", R"({"objects": [{"name": "A", ")" + huge + R"(": 1}]})",
       "error: scenes/Case.json: object \"A\": key \"xxxxxxxx"},
      {"a 10 MB type", R"({"objects": [{"name": "A", "components": [{"type": ")" + huge + R"("}]}]})",
       "error: scenes/Case.json: object \"A\": component \"xxxx"},
      {"a 10 MB sprite",
       R"({"objects": [{"name": "A", "components": [{"type": "SpriteRenderer", "sprite": ")" + huge +
           R"("}]}]})",
       "error: scenes/Case.json: object \"A\": field \"sprite\": unknown sprite \"xxxx"},
      {"a 10 MB sound",
       R"({"objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": ")" + huge + R"("}]}]})",
       "error: scenes/Case.json: object \"A\": field \"clip\": "},
      {"a 10 MB binding",
       R"({"objects": [{"name": "A", "components": [{"type": "TestButton", "onClick": [{"type": ")" + huge +
           R"(", "op": "Say"}]}]}]})",
       "error: scenes/Case.json: object \"A\": field \"onClick\": item 0: binding: unknown type \"xxxx"},
      {"a 10 MB reference",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "target": "@)" + huge + R"("}]}]})",
       "error: scenes/Case.json: object \"A\": field \"target\": no object \"@xxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempScenes dir("hostile");
    dir.write("Case.json", c.scene);
    size_t steps = closestNameStepsTaken();
    try {
      SceneLibrary(dir.folder()).load("Case");
      ADD_FAILURE() << "loaded without an error";
    } catch (const SceneDataError& e) {
      std::string m = e.what();
      EXPECT_EQ(m.substr(0, c.message.size()), c.message) << m.substr(0, 300);
      EXPECT_LT(m.size(), 400u) << m.substr(0, 300);
      // Nothing of the game's is near a huge name, so none is offered, and the search
      // (which costs the product of the lengths) does not even start on one.
      EXPECT_EQ(m.find("did you mean"), std::string::npos) << m.substr(0, 300);
    }
    EXPECT_EQ(closestNameStepsTaken() - steps, 0u);
  }
  // The deepest nesting allowed loads.
  TempScenes dir("deep");
  dir.write("Deep.json", nestedScene(39));
  EXPECT_NO_THROW(SceneLibrary(dir.folder()).load("Deep"));
}
