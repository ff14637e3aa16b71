// Dragging a tool: where it goes under the finger, where it returns, its limits, and
// the events a drag raises (whose registration other threads may make).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/sprite.h"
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
  input().cursorVisible = false;
  d.press({0.5f, -1});
  EXPECT_EQ(d.tool->get<SpriteRenderer>()->sortingOrder, 50);
  d.release();
  EXPECT_EQ(d.tool->localPosition(), (Vec3{0.5f, -1, 0.3f}));
  EXPECT_EQ(d.tool->get<SpriteRenderer>()->sortingOrder, 5);
  EXPECT_TRUE(input().cursorVisible);
  EXPECT_EQ(d.drag->Sort, 5);
}

TEST(ToolDrag, OffCentrePressKeepsTheOffsetAndTheDepthBecomesZero) {
  Drag d;
  d.press({0.8f, -0.6f});  // 0.3 right of and 0.4 above the tool's centre
  d.dragTo({-2, 1.5f}, 5);
  Vec3 p = d.tool->position();
  EXPECT_NEAR(p.x, -2.3f, 1e-4f);
  EXPECT_NEAR(p.y, 1.1f, 1e-4f);
  EXPECT_EQ(p.z, 0);
  d.release();
  EXPECT_EQ(d.tool->localPosition(), d.drag->Pos);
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
