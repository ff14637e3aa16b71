// Dragging a tool: where it goes under the finger, where it returns, its limits, and
// the events a drag raises (whose registration other threads may make).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "stage/stage_controller.h"
#include "stage/tool_drag.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

// A stage's tool component in small: "Brush" picks up at order 50 and ends its task
// when it reaches x > 3; "Clamped" is held in a box.
constexpr Rect kFarRight[] = {{3, 100, -100, 100}};
const ToolRow kRows[] = {
    {.tool = ToolMatch::name("Brush"), .targets = kFarRight},
    {.tool = ToolMatch::name("Clamped"), .clamp = Rect{-1, 1, -2, 0.5f}},
};
struct TestDrag : ToolDrag {
  std::span<const ToolRow> tools() const override { return kRows; }
  void reached(const ToolRow&, size_t) override { finish(); }
};

struct Drag : test::StageFixture {
  SceneObject* tool = nullptr;
  TestDrag* drag = nullptr;
  explicit Drag(const char* name = "Brush") {
    tool = &sprite(name, {0, 0, 0}, 5, {1, 1});
    tool->setLocalPosition({0.5f, -1, 0.3f});  // the working place, where the stage put it
    drag = &tool->add<TestDrag>();
    t.frames(1);
  }
};

}  // namespace

TEST(ToolDrag, PressAndReleaseWithoutMovingLeavesTheToolAtItsPlace) {
  Drag d;
  d.press({0.5f, -1});
  EXPECT_EQ(d.tool->get<SpriteRenderer>()->sortingOrder, 50);
  d.release();
  EXPECT_EQ(d.tool->localPosition(), (Vec3{0.5f, -1, 0.3f}));
  EXPECT_EQ(d.tool->get<SpriteRenderer>()->sortingOrder, 5);
  EXPECT_EQ(d.drag->Sort, 5);
}

TEST(ToolDrag, OffCentrePressKeepsTheOffsetAndTheDepthBecomesZero) {
  // The finger's world point is where it is on the plane z = 0, through either camera.
  for (bool orthographic : {true, false}) {
    SCOPED_TRACE(orthographic);
    Drag d;
    camera().orthographic = orthographic;
    d.press({0.8f, -0.6f});  // 0.3 right of and 0.4 above the tool's centre
    d.dragTo({-2, 1.5f}, 5);
    Vec3 p = d.tool->position();
    EXPECT_NEAR(p.x, -2.3f, 1e-4f);
    EXPECT_NEAR(p.y, 1.1f, 1e-4f);
    EXPECT_EQ(p.z, 0);
    d.release();
    EXPECT_EQ(d.tool->localPosition(), d.drag->Pos);
  }
}

TEST(ToolDrag, BoundsHoldOneAxisWhileTheOtherFollows) {
  Drag d("Clamped");
  d.press({0.5f, -1});
  d.dragTo({4, -1.5f}, 4);
  EXPECT_FLOAT_EQ(d.tool->position().x, 1);
  EXPECT_NEAR(d.tool->position().y, -1.5f, 1e-4f);
  d.dragTo({0, 3}, 4);
  EXPECT_NEAR(d.tool->position().x, 0, 1e-4f);
  EXPECT_FLOAT_EQ(d.tool->position().y, 0.5f);
}

TEST(ToolDrag, AToolWhoseTaskEndsWhileHeldIsNeverReleased) {
  Drag d;
  int ups = 0;
  d.drag->ActionUpEvent.add([&] { ++ups; });
  d.press({0.5f, -1});
  d.dragTo({4, -1}, 4);  // the task ends on the frame that carries it past x = 3
  float ended = d.tool->position().x;
  EXPECT_GT(ended, 3);
  EXPECT_EQ(d.tool->get<ToolDrag>(), nullptr);
  d.dragTo({5, -1}, 2);
  d.release();
  EXPECT_EQ(ups, 0);
  EXPECT_FLOAT_EQ(d.tool->position().x, ended);  // it stays where its task ended
  EXPECT_EQ(d.tool->get<SpriteRenderer>()->sortingOrder, 50);
}

TEST(ToolDrag, EventsRaiseAtTheEndOfPressDragAndRelease) {
  Drag d;
  std::vector<std::string> heard;
  d.drag->ActionDownEvent.add(
      [&] { heard.push_back("down@" + std::to_string(d.tool->get<SpriteRenderer>()->sortingOrder)); });
  d.drag->ActionMoveEvent.add([&] { heard.push_back("move"); });
  int up = d.drag->ActionUpEvent.add([&] { heard.push_back("up"); });
  d.press({0.5f, -1});
  d.dragTo({1, -1}, 2);
  d.release();
  d.drag->ActionUpEvent.remove(up);
  d.press({0.5f, -1});
  d.release();
  EXPECT_EQ(heard, (std::vector<std::string>{"down@50", "move", "move", "up", "down@50"}));
}

// The tool lands under a finger already down on it: the component added then takes
// that press (the press step once, the offset as it starts, so the tool does not jump)
// and the release that ends it; the next press is an ordinary one again.
TEST(ToolDrag, AComponentAddedDuringAPressTakesThatPress) {
  test::StageFixture f;
  SceneObject& tool = f.sprite("Brush", {0.5f, -1, 0}, 5, {1, 1});
  f.t.frames(1);
  f.press({0.7f, -0.9f});
  f.dragTo({0.8f, -0.9f}, 2);  // nothing follows yet
  ASSERT_EQ(input().pressedObject(), &tool);
  auto& drag = tool.add<TestDrag>();
  int downs = 0, ups = 0;
  drag.ActionDownEvent.add([&] { ++downs; });
  drag.ActionUpEvent.add([&] { ++ups; });
  f.hold();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(tool.get<SpriteRenderer>()->sortingOrder, 50);
  EXPECT_EQ(tool.position(), (Vec3{0.5f, -1, 0}));
  f.dragTo({-0.2f, 0.1f}, 4);
  EXPECT_NEAR(tool.position().x, -0.5f, 1e-4f);
  EXPECT_NEAR(tool.position().y, 0, 1e-4f);
  f.release();
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(tool.position(), (Vec3{0.5f, -1, 0}));
  EXPECT_EQ(tool.get<SpriteRenderer>()->sortingOrder, 5);
  f.press({0.5f, -1});
  f.dragTo({1, -1}, 2);
  EXPECT_EQ(downs, 2);
  EXPECT_NEAR(tool.position().x, 1, 1e-4f);
}

namespace {

// Rows told apart in each way a stage tells its tools apart; each records what the
// frame did with it.
constexpr Rect kOutsideTheClamp[] = {{2, 3, -10, 10}};
const ToolRow kKinds[] = {
    {.tool = ToolMatch::name("Brush"),
     .pressArrow = ArrowStep::hide(),
     .releaseArrow = ArrowStep::at({2, 1}),
     .loop = &SoundManager::BrushSound},
    {.tool = ToolMatch::numbered("Tool"), .pickUpOrder = std::nullopt, .restoreOrder = false},
    {.tool = ToolMatch::tag("PhoneTool"), .clamp = Rect{-1, 1, -1, 1}, .targets = kOutsideTheClamp},
};
struct KindsDrag : ToolDrag {
  int row = -2;  // index in kKinds, -1 for a tool no row names
  int number = -1;
  int reachedCount = 0;
  std::vector<Vec3> seenBeforeMove, seenAfterMove;
  std::span<const ToolRow> tools() const override { return kKinds; }
  void pressed(const ToolRow& r) override {
    row = &r >= kKinds && &r < kKinds + 3 ? int(&r - kKinds) : -1;
    number = toolNumber();
  }
  void beforeMove(const ToolRow&) override { seenBeforeMove.push_back(object().position()); }
  void moved(const ToolRow&) override { seenAfterMove.push_back(object().position()); }
  void reached(const ToolRow&, size_t) override { ++reachedCount; }
};

// Returns to its world place and leaves tools it does not list alone.
const ToolRow kBoxing[] = {{.tool = ToolMatch::name("Glove")}};
struct WorldDrag : ToolDrag {
  WorldDrag() {
    returnTo = Return::World;
    onlyListedTools = true;
  }
  std::span<const ToolRow> tools() const override { return kBoxing; }
};

}  // namespace

TEST(ToolDrag, ARowFindsItsToolByNameNumberedNameOrTag) {
  struct Case {
    const char* name;
    const char* tag;
    int row;
    int number;
  };
  const Case cases[] = {
      {"Brush", "", 0, 0},    {"Tool3", "", 1, 3},           {"Tool12", "", 1, 12}, {"Tool", "", -1, 0},
      {"Toolbox", "", -1, 0}, {"Screen", "PhoneTool", 2, 0}, {"Brush2", "", -1, 0},
  };
  for (const Case& c : cases) {
    test::StageFixture f;
    SceneObject& tool = f.sprite(c.name, {1, -1, 0}, 5, {1, 1});
    tool.tag = c.tag;
    auto& drag = tool.add<KindsDrag>();
    f.t.frames(1);
    f.press({1, -1});
    EXPECT_EQ(drag.row, c.row) << c.name;
    EXPECT_EQ(drag.number, c.number) << c.name;
    f.dragTo({0.5f, -0.5f}, 2);
    EXPECT_NEAR(tool.position().x, 0.5f, 1e-4f) << c.name << ": every tool of the class follows the finger";
  }
}

TEST(ToolDrag, TheRowsArrowOrderAndLoopSoundFollowPressAndRelease) {
  test::StageFixture f;
  SceneObject& brush = f.sprite("Brush", {1, -1, 0}, 5, {1, 1});
  SceneObject& tool = f.sprite("Tool1", {3, 0, 0}, 7, {1, 1});
  brush.add<KindsDrag>();
  tool.add<KindsDrag>();
  StageController::downArrow(4, 4);
  f.t.frames(1);
  SceneObject& arrow = *f.engine().find("Arrow");

  f.press({1, -1});
  EXPECT_EQ(colorOf(arrow).a, 0) << "hidden while the brush is held";
  EXPECT_EQ(brush.get<SpriteRenderer>()->sortingOrder, 50);
  EXPECT_EQ(f.toolLoop(), f.sound().BrushSound);
  f.dragTo({1, 1}, 3);
  f.release();
  EXPECT_EQ(f.toolLoop(), nullptr);
  EXPECT_EQ(colorOf(arrow).a, 1);
  EXPECT_FLOAT_EQ(arrow.position().x, 2);
  EXPECT_EQ(brush.get<SpriteRenderer>()->sortingOrder, 5);

  f.press({3, 0});  // a row that keeps its order and has no sound
  EXPECT_EQ(tool.get<SpriteRenderer>()->sortingOrder, 7);
  EXPECT_EQ(f.toolLoop(), nullptr);
  f.dragTo({4, 1}, 2);
  f.release();
  EXPECT_EQ(tool.get<SpriteRenderer>()->sortingOrder, 7);
  EXPECT_EQ(tool.localPosition(), (Vec3{3, 0, 0}));
}

TEST(ToolDrag, TheClampComesBeforeTheTargetAndTheHooksComeBeforeAndAfterTheMove) {
  test::StageFixture f;
  SceneObject& phoneTool = f.sprite("Screen", {0, -0.5f, 0}, 5, {1, 1});
  phoneTool.tag = "PhoneTool";
  auto& drag = phoneTool.add<KindsDrag>();
  f.t.frames(1);
  f.press({0, -0.5f});
  f.dragTo({2.5f, -0.5f}, 5);  // the finger over the target, the tool held at x = 1
  EXPECT_FLOAT_EQ(phoneTool.position().x, 1);
  EXPECT_EQ(drag.reachedCount, 0);
  ASSERT_EQ(drag.seenBeforeMove.size(), 5u);
  EXPECT_EQ(drag.seenBeforeMove[0], (Vec3{0, -0.5f, 0}));  // where the tool was, not where it goes
  EXPECT_NEAR(drag.seenBeforeMove[1].x, 0.5f, 1e-4f);
  ASSERT_EQ(drag.seenAfterMove.size(), 5u);
  EXPECT_NEAR(drag.seenAfterMove[0].x, 0.5f, 1e-4f);  // where the tool went
}

TEST(ToolDrag, AWorldReturningClassMovesOnlyItsToolsAndPutsThemBackInTheWorld) {
  test::StageFixture f;
  SceneObject& ring = f.scene().create("Ring");
  ring.setPosition({1, 0, 0});
  SceneObject& glove = f.sprite("Glove", {1, 1, 0}, 5, {1, 1}, &ring);  // world (2, 1)
  SceneObject& bell = f.sprite("Bell", {-3, 0, 0}, 5, {1, 1});
  glove.add<WorldDrag>();
  bell.add<WorldDrag>();
  f.t.frames(1);
  f.press({2, 1});
  f.dragTo({0, 0}, 3);
  ring.setPosition({5, 0, 0});  // the stage moves the holder meanwhile
  f.release();
  EXPECT_EQ(glove.position(), (Vec3{2, 1, 0}));
  f.press({-3, 0});
  f.dragTo({0, 2}, 3);
  EXPECT_EQ(bell.position(), (Vec3{-3, 0, 0}));
  f.release();
}

TEST(ActionEvent, RegistrationsFromManyThreadsAreAllKept) {
  ActionEvent event;
  constexpr int kThreads = 8, kEach = 200;
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&] {
      std::vector<int> mine;
      for (int k = 0; k < kEach; ++k) mine.push_back(event.add([&] { ++calls; }));
      for (int k = 0; k < kEach; k += 2) event.remove(mine[size_t(k)]);  // take half away again
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(event.size(), size_t(kThreads * kEach / 2));
  event.raise();
  EXPECT_EQ(calls.load(), kThreads * kEach / 2);
}
