#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/statics.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

// Records every hook it receives, in order, into a shared journal.
struct Recorder : Behaviour {
  // Not owned, and it has to outlive the component, which still writes on destruction. While it is
  // null, hooks are dropped silently.
  std::vector<std::string>* journal = nullptr;
  std::string id;
  std::function<void(Recorder&)> onUpdateDo;
  void note(const char* what) {
    if (journal) journal->push_back(id + ":" + what);
  }
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void onStart() override { note("start"); }
  void onUpdate() override {
    note("update");
    // Runs after the note, so the journal shows the update before anything the callback causes.
    if (onUpdateDo) onUpdateDo(*this);
  }
  void onDestroy() override { note("destroy"); }
};

// Fills in journal and id before attaching, because attaching to an active object runs onCreate
// and onEnable at once. Set afterwards, they would miss both entries.
Recorder& record(SceneObject& o, std::vector<std::string>& j, std::string id) {
  auto r = std::make_unique<Recorder>();
  r->journal = &j;
  r->id = std::move(id);
  return static_cast<Recorder&>(o.addComponent(std::move(r)));
}

constexpr float kEps = 1e-4f;
void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
  EXPECT_NEAR(a.z, b.z, kEps);
}

}  // namespace

TEST(Transform, WorldAndLocalRoundTripUnderRotatedScaledParent) {
  test::TestEngine t;
  auto& parent = t.scene().create("Parent");
  parent.setLocalPosition({2, 1, 0});
  parent.setLocalEulerAngles({0, 0, 90});
  parent.setLocalScale({2, 2, 1});
  auto& child = parent.addChild(std::make_unique<SceneObject>("Child"));
  child.setLocalPosition({1, 0, 0});
  expectNear(child.position(), {2, 3, 0});  // (1,0) scaled by 2, turned 90 degrees, moved
  child.setPosition({0, 0, 0});
  // Backwards through the parent: the origin minus (2, 1) is (-2, -1), turned back by 90 degrees
  // (-1, 2), and halved (-0.5, 1).
  expectNear(child.localPosition(), {-0.5f, 1, 0});
  child.setEulerAngles({0, 0, 45});
  // 45 in the world less the parent's 90 is -45, which reads back as 315 because angles are given
  // from 0 to 360.
  EXPECT_NEAR(child.localEulerAngles().z, 315, kEps);
  EXPECT_NEAR(child.eulerAngles().z, 45, kEps);
  // Reparenting keeps the world pose.
  child.setParent(nullptr);
  expectNear(child.position(), {0, 0, 0});
  EXPECT_NEAR(child.eulerAngles().z, 45, kEps);
  // Without a parent the child has to carry the former parent's scale itself to look the same.
  expectNear(child.localScale(), {2, 2, 1});
}

TEST(Transform, EulerRoundTripsThroughQuaternions) {
  for (Vec3 e : {Vec3{0, 0, 30}, Vec3{10, 20, 30}, Vec3{0, 180, 0}, Vec3{350, 5, 270}}) {
    Vec3 back = Quat::fromEuler(e).toEuler();
    Quat a = Quat::fromEuler(e), b = Quat::fromEuler(back);
    // Compares rotations and not angles, since different Euler triples can mean the same turn. A
    // quaternion and its negative are also the same rotation, hence the absolute value: 1 means
    // equal.
    float d = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    EXPECT_NEAR(d, 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Lifecycle, HooksRunInOrderAcrossFrames) {
  std::vector<std::string> j;  // outlives the engine, whose teardown still writes to it
  test::TestEngine t;
  auto& o = t.scene().create("A");
  record(o, j, "a");
  // Both hooks have run before any frame; start waits for the first frame and comes just ahead of
  // its update.
  EXPECT_EQ(j, (std::vector<std::string>{"a:create", "a:enable"}));
  t.frames(2);
  EXPECT_EQ(j, (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:update", "a:update"}));
}

TEST(Lifecycle, InactiveObjectCreatesOnFirstActivation) {
  std::vector<std::string> j;  // outlives the engine, whose teardown still writes to it
  test::TestEngine t;
  auto& o = t.scene().create("A");
  // Deactivated before the recorder is attached, which is what holds back even its create.
  o.setActive(false);
  auto& r = record(o, j, "a");
  t.frames(1);
  EXPECT_TRUE(j.empty());
  o.setActive(true);
  t.frames(1);
  o.setActive(false);
  t.frames(1);
  // Switched off while the object is inactive, so nothing is noted. Activating the object then
  // changes nothing for it, and only enabling the component brings the second enable, with no new
  // create or start.
  r.setEnabled(false);
  o.setActive(true);  // disabled component: no enable
  r.setEnabled(true);
  EXPECT_EQ(
      j, (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:update", "a:disable", "a:enable"}));
}

TEST(Lifecycle, RemovalTakesEffectAtEndOfFrameAndHandlerRunsToItsEnd) {
  std::vector<std::string> j;  // outlives the engine, whose teardown still writes to it
  test::TestEngine t;
  auto& o = t.scene().create("A");
  auto& a = record(o, j, "a");
  record(o, j, "b");
  t.frames(1);
  j.clear();
  bool ranToEnd = false;
  a.onUpdateDo = [&](Recorder& self) {
    // The component removes itself from inside its own update. The callback is stored in that
    // component, so destroying it on the spot would pull the running code's captures away.
    self.object().removeComponent(self);
    ranToEnd = true;
  };
  t.frames(2);
  EXPECT_TRUE(ranToEnd);
  // The first frame still updates b before a is disabled and destroyed at its end; the second
  // updates b alone.
  EXPECT_EQ(j, (std::vector<std::string>{"a:update", "b:update", "a:disable", "a:destroy", "b:update"}));
  EXPECT_EQ(o.get<Recorder>()->id, "b");
  EXPECT_EQ(o.components().size(), 1u);
}

TEST(Lifecycle, DestroyedObjectTakesChildrenAndIsNoLongerFound) {
  std::vector<std::string> j;  // outlives the engine, whose teardown still writes to it
  test::TestEngine t;
  auto& p = t.scene().create("P");
  auto& c = p.addChild(std::make_unique<SceneObject>("C"));
  record(c, j, "c");
  t.frames(1);
  p.destroy();
  // The child is out of reach by name as soon as its parent is destroyed, although both go away
  // only with the next frame.
  EXPECT_EQ(t.engine.find("C"), nullptr);
  t.frames(1);
  EXPECT_TRUE(t.scene().roots().empty());
  EXPECT_EQ(j.back(), "c:destroy");
}

TEST(Find, ActiveFirstThenAnyAndNoStaleEntries) {
  test::TestEngine t;
  auto& a = t.scene().create("Twin");
  auto& b = t.scene().create("Twin");
  EXPECT_EQ(t.engine.find("Twin"), &a);
  a.setActive(false);
  // With the first twin inactive, the lookup has to move on to the other one and not stop at the
  // first match.
  EXPECT_EQ(t.engine.find("Twin"), &b);
  b.setActive(false);
  EXPECT_EQ(t.engine.find("Twin"), nullptr);
  EXPECT_EQ(t.engine.findAny("Twin"), &a);
  // Renamed while inactive, so the name index has to follow even for objects that find would not
  // return at that moment.
  b.setName("Other");
  b.setActive(true);
  EXPECT_EQ(t.engine.find("Other"), &b);
  // The first twin still has this name but is inactive; an answer here would be the renamed object
  // under its old name.
  EXPECT_EQ(t.engine.find("Twin"), nullptr);
}

// Of many objects of one name, the one created first is found, whatever order they came
// into the scene in, and the index follows destroys and renames.
TEST(Find, TheFirstCreatedOfManyOfOneName) {
  test::TestEngine t;
  constexpr int kMany = 20000;
  std::vector<std::unique_ptr<SceneObject>> made;
  for (int i = 0; i < kMany; ++i) made.push_back(std::make_unique<SceneObject>("Many"));
  std::vector<SceneObject*> byAge;
  for (auto& o : made) byAge.push_back(o.get());
  for (int i = kMany - 1; i >= 0; --i) t.scene().addRoot(std::move(made[size_t(i)]));  // the newest first
  EXPECT_EQ(t.engine.find("Many"), byAge[0]);
  byAge[0]->setActive(false);
  EXPECT_EQ(t.engine.find("Many"), byAge[1]);
  EXPECT_EQ(t.engine.findAny("Many"), byAge[1]);
  byAge[1]->setName("Renamed");
  EXPECT_EQ(t.engine.find("Many"), byAge[2]);
  EXPECT_EQ(t.engine.find("Renamed"), byAge[1]);
  for (int i = 2; i < kMany - 1; ++i) byAge[size_t(i)]->destroy();
  t.frames(1);
  EXPECT_EQ(t.engine.find("Many"), byAge[kMany - 1]);
  byAge[kMany - 1]->destroy();
  t.frames(1);
  EXPECT_EQ(t.engine.find("Many"), nullptr);
  EXPECT_EQ(t.engine.findAny("Many"), byAge[0]) << "the inactive one is all that is left";
}

TEST(Scenes, LoadAtNextFrameKeepsSurvivorsAndNamesActiveScene) {
  std::vector<std::string> j;  // outlives the engine, whose teardown still writes to it
  test::TestEngine t;
  t.engine.setSceneFactory([](std::string_view name) -> std::unique_ptr<Scene> {
    if (name != "Next") return nullptr;
    auto s = std::make_unique<Scene>(std::string(name));
    s->create("InNext");
    return s;
  });
  auto& keeper = t.scene().create("Keeper");
  record(keeper, j, "k");
  t.engine.keepAcrossLoads(keeper);
  auto& gone = t.scene().create("Gone");
  record(gone, j, "g");
  t.frames(1);
  t.engine.loadScene("Next");
  // The request alone changes nothing: the old scene stays active until the next frame.
  EXPECT_EQ(t.engine.activeSceneName(), "Test");
  t.frames(1);
  EXPECT_EQ(t.engine.activeSceneName(), "Next");
  EXPECT_NE(t.engine.find("InNext"), nullptr);
  EXPECT_NE(t.engine.find("Keeper"), nullptr);
  EXPECT_EQ(t.engine.find("Gone"), nullptr);
  EXPECT_NE(std::find(j.begin(), j.end(), "g:destroy"), j.end());
  EXPECT_EQ(std::find(j.begin(), j.end(), "k:destroy"), j.end());
}

TEST(Scenes, ObjectsKeptAcrossLoadsFromOnCreateWhileTheirSceneIsAdded) {
  // The usual way for a process-wide object: it keeps itself from onCreate.
  struct Keeper : Behaviour {
    // Moves the object to the persistent scene while the engine is still bringing this scene's
    // roots to life, so the list of roots shrinks during that pass.
    void onCreate() override { Engine::current().keepAcrossLoads(object()); }
  };
  std::vector<std::string> j;
  test::TestEngine t;
  auto scene = std::make_unique<Scene>("WithKeepers");
  // Keepers and plain objects alternate, so a pass that skipped the root after a moved one would
  // miss Plain or Plain2.
  for (const char* name : {"A", "Plain", "B", "Plain2"}) {
    auto o = std::make_unique<SceneObject>(name);
    if (name[0] != 'P') o->add<Keeper>();
    scene->addRoot(std::move(o));
  }
  // The scene is not in the engine yet, so the recorders stay quiet until addScene creates them.
  for (auto& r : scene->roots()) record(*r, j, r->name());
  Scene& added = t.engine.addScene(std::move(scene));
  ASSERT_EQ(added.roots().size(), 2u);
  EXPECT_EQ(added.roots()[0]->name(), "Plain");
  EXPECT_EQ(added.roots()[1]->name(), "Plain2");
  EXPECT_EQ(t.engine.find("A")->scene(), &t.engine.persistentScene());
  EXPECT_EQ(t.engine.find("B")->scene(), &t.engine.persistentScene());
  // Every root came to life once, those that moved and those that did not.
  for (const char* name : {"A", "Plain", "B", "Plain2"})
    EXPECT_EQ(std::count(j.begin(), j.end(), std::string(name) + ":create"), 1) << name;
  t.frames(1);
}

TEST(Time, ScaleAffectsGameTimeOnly) {
  test::TestEngine t;
  t.frames(10, 0.1f);
  t.engine.time.timeScale = 0;
  t.frames(10, 0.1f);
  // Ten frames of 0.1 seconds count 1.0; the ten at scale 0 add nothing here but still bring the
  // unscaled time to 2.0 and the frame count to 20.
  EXPECT_NEAR(t.engine.time.time, 1.0, 1e-5);
  EXPECT_NEAR(t.engine.time.unscaledTime, 2.0, 1e-5);
  EXPECT_EQ(t.engine.time.frameCount, 20);
}

TEST(Random, RangesAndSeeding) {
  Random a, b;
  a.seed(7);
  b.seed(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    // The upper bound is left out for integers, so this gives 1, 2 or 3; the float range below may
    // include its end.
    int n = a.range(1, 4);
    EXPECT_EQ(n, b.range(1, 4));
    EXPECT_GE(n, 1);
    EXPECT_LT(n, 4);
    float f = a.range(0.5f, 1.5f);
    // Drawn only to keep b in step; without it the two sequences would part after the first round.
    b.range(0.5f, 1.5f);
    EXPECT_GE(f, 0.5f);
    EXPECT_LE(f, 1.5f);
    sawLow |= n == 1;
    sawHigh |= n == 3;
  }
  EXPECT_TRUE(sawLow && sawHigh);
}

namespace {
// Registers itself under this name for the whole process, with 3 as the value that a reset returns
// to.
ClassValue<int> gCounter{"Test.Counter", 3};
}

TEST(Statics, ListedByNameAndReset) {
  gCounter = 9;
  EXPECT_EQ(statics().dump()["Test.Counter"], 9);
  statics().resetAll();
  EXPECT_EQ(gCounter.value, 3);
}

TEST(Statics, SetByNameOnlyToAValueOfTheirType) {
  ClassValue<std::string> label{"Test.label", "a"};
  ClassValue<ObjectHandle> handle{"Test.handle", ObjectHandle{}};
  EXPECT_TRUE(statics().set("Test.Counter", 2));
  EXPECT_EQ(gCounter.value, 2);
  EXPECT_TRUE(statics().set("Test.label", "b"));
  EXPECT_EQ(label.value, "b");
  // A value of the wrong type is refused and the old one kept, as the check for 2 further down
  // shows.
  EXPECT_FALSE(statics().set("Test.Counter", "two"));
  EXPECT_FALSE(statics().set("Test.label", 2));
  EXPECT_FALSE(statics().set("Test.handle", "Arrow"));  // a handle is the game's to set
  EXPECT_FALSE(statics().set("Test.Nothing", 1));
  EXPECT_EQ(gCounter.value, 2);
  // Puts the shared counter back to 3, so the order in which tests run does not matter.
  statics().resetAll();
}

TEST(Log, LinesKeptAndListenedInOrder) {
  test::TestEngine t;
  std::vector<std::string> heard;
  int id = t.engine.log.listen([&](std::string_view l) { heard.emplace_back(l); });
  gameLog("Ads Number 2");
  // Ends the listening only; the log goes on keeping lines, as the last check shows.
  t.engine.log.unlisten(id);
  gameLog("after");
  EXPECT_EQ(heard, std::vector<std::string>{"Ads Number 2"});
  EXPECT_EQ(t.engine.log.lines().back(), "after");
}

TEST(ObjectHandle, ExpiresWithItsObject) {
  test::TestEngine t;
  ClassValue<ObjectHandle> arrow{"Test.arrow", ObjectHandle{}};
  auto& o = t.scene().create("Arrow");
  arrow = &o;
  EXPECT_EQ(statics().dump()["Test.arrow"], "Arrow");
  EXPECT_EQ(arrow->name(), "Arrow");  // -> reaches through the handle
  o.destroy();
  // The handle is empty as soon as the object is destroyed, before any frame has run.
  EXPECT_EQ(arrow.value.get(), nullptr);
  t.frames(1);
  EXPECT_TRUE(statics().dump()["Test.arrow"].is_null());
}

TEST(Transform, ChildOfAParentFlattenedInDepthCanStillBePlaced) {
  test::TestEngine t;
  auto& parent = t.scene().create("Pulse");
  // A depth scale of 0 leaves the parent's transform without an inverse, and plain division by it
  // would give no finite number. Placing the child has to solve x and y all the same.
  parent.setLocalScale({1.05f, 1.05f, 0});
  parent.setLocalEulerAngles({0, 0, 90});
  auto& child = parent.addChild(std::make_unique<SceneObject>("Child"));
  child.setPosition({1, 1, 0});
  expectNear(child.position(), {1, 1, 0});
}

TEST(ClosestName, FindsASlipAndStaysWithinItsStepsOverAnyCandidates) {
  EXPECT_EQ(closestName("Gadjet", {"Widget", "Gadget", "Gizmo"}), "Gadget");
  EXPECT_EQ(closestName("Sprocket", {"Widget", "Gadget"}), "");
  // Thousands of long candidates, each of the name's length and none near: the search
  // gives up at its step bound instead of comparing them all.
  const std::string name(200, 'a');
  std::vector<std::string> far(5000, std::string(200, 'b'));
  size_t before = closestNameStepsTaken();
  EXPECT_EQ(closestName(name, far), "");
  size_t taken = closestNameStepsTaken() - before;
  EXPECT_GT(taken, 0u);
  EXPECT_LE(taken, kClosestNameSteps);
}
