// Laptop stage 4 on its shipped scene: the wires to their sockets within the clamp box,
// the tap on the meter's switch, the display counting up and down, the motherboard in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "laptop/laptop_scene5.h"
#include "platform/render/sprite.h"
#include "platform/ui/elements.h"
#include "shell/loading_scene.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

constexpr Vec2 kWireArrow{-0.81f, -2.66f};

struct Stage4 : test::StageFixture {
  Stage4() : test::StageFixture("LaptopScene5") {
    t.seconds(3.1);  // the meter slides in, then the first wire
  }

  SceneObject& wire(int n) { return obj("Wire" + std::to_string(n)); }
  SceneObject& place(int n) { return obj("WireSet" + std::to_string(n)); }
  const std::string& display() { return obj("Numbers").get<Text>()->text; }
  int chimes() { return played(sound().TaskSound); }
  // Takes wire n where it rests and drags it to `to`, without letting go.
  void carry(int n, Vec2 to, int frames = 12) {
    press(xy(wire(n).position()));
    dragTo(to, frames);
  }
  void connect(int n) {
    carry(n, xy(place(n).position()));
    release();
    t.seconds(1.6);  // the next wire slides in
  }
};

}  // namespace

TEST(LaptopScene5, AHeldWireShowsItsPlaceFaintlyAndALetGoOutsideSendsItStraightBack) {
  Stage4 s;
  SceneObject& wire = s.wire(1);
  Vec3 rest = wire.localPosition();
  int order = wire.get<SpriteRenderer>()->sortingOrder;
  EXPECT_EQ(colorOf(s.place(1)).a, 0);
  s.carry(1, {3, -2});
  EXPECT_FLOAT_EQ(colorOf(s.place(1)).a, 0.3f);
  EXPECT_EQ(wire.get<SpriteRenderer>()->sortingOrder, 50);
  EXPECT_EQ(colorOf(s.obj("Arrow")).a, 0);
  s.release();
  EXPECT_EQ(colorOf(s.place(1)).a, 0);
  EXPECT_EQ(wire.localPosition(), rest);
  EXPECT_EQ(wire.get<SpriteRenderer>()->sortingOrder, order);
  EXPECT_TRUE(s.arrowAt(kWireArrow));
  EXPECT_EQ(LaptopScene5::WireCounter.value, 1);
}

TEST(LaptopScene5, AWireStaysInTheClampBoxAndConnectsOnlyWithinThreeTenthsOfItsPlace) {
  Stage4 s;
  // pinned at each edge while the other axis follows the finger
  struct Pin {
    Vec2 finger, expected;
  };
  for (Pin p : {Pin{{-9, -2}, {-5.46f, -2}}, Pin{{8, -2}, {5.59f, -2}}, Pin{{4, -6}, {4, -3.3f}},
                Pin{{4, 4}, {4, -0.81f}}}) {
    s.carry(1, p.finger);
    EXPECT_NEAR(s.wire(1).position().x, p.expected.x, 1e-3f) << p.finger.x << " " << p.finger.y;
    EXPECT_NEAR(s.wire(1).position().y, p.expected.y, 1e-3f) << p.finger.x << " " << p.finger.y;
    s.release();
  }
  // the wire held still at an offset from its place, which is moved about the wire
  SceneObject& place = s.place(1);
  s.carry(1, {1, -2});
  Vec3 w = s.wire(1).position();
  struct Offset {
    Vec2 d;
    bool connects;
  };
  for (Offset o : {Offset{{0.31f, 0}, false}, Offset{{-0.31f, 0}, false}, Offset{{0, 0.31f}, false},
                   Offset{{0, -0.31f}, false}, Offset{{0.29f, -0.29f}, true}}) {
    place.setPosition({w.x + o.d.x, w.y + o.d.y, 0});
    s.hold(1);
    EXPECT_EQ(s.wire(1).get<LaptopScene5Drag>() == nullptr, o.connects) << o.d.x << " " << o.d.y;
  }
  EXPECT_EQ(colorOf(place).a, 1);
  EXPECT_EQ(colorOf(s.wire(1)).a, 0);
  EXPECT_EQ(LaptopScene5::WireCounter.value, 2);
  s.release();

  // the sockets lie just above the clamp box: a wire pinned at its top edge still connects
  s.t.seconds(1.6);
  s.carry(2, {s.place(2).position().x, 3});
  EXPECT_EQ(s.wire(2).get<LaptopScene5Drag>(), nullptr);
}

TEST(LaptopScene5, TheSwitchAnswersOneTapOnceTheWiresAreInAndTheDisplayCountsUpAndDown) {
  Stage4 s;
  s.connect(1);
  s.tap(s.obj("Button"));  // too early: the switch takes no tap yet
  EXPECT_EQ(s.played(s.sound().ClickSound), 0);
  const Vec3 bursts[4] = {{-3.7f, -3.46f, 0}, {4.44f, -4.36f, 0}, {-3.7f, -3.46f, 0}, {0.31f, -4.4f, 0}};
  EXPECT_EQ(s.obj("TaskParit").localPosition(), bursts[0]);
  for (int n = 2; n <= 4; ++n) {
    s.connect(n);
    EXPECT_EQ(s.obj("TaskParit").localPosition(), bursts[n - 1]);
  }
  EXPECT_EQ(s.chimes(), 4);
  EXPECT_EQ(LaptopScene5::WireCounter.value, 5);
  EXPECT_NEAR(s.obj("Hand1Anim").localPosition().x, -4.25f, 1e-4f);

  s.tap(s.obj("Button"));
  s.tap(s.obj("Button"));  // a second tap does nothing more
  EXPECT_EQ(s.played(s.sound().ClickSound), 1);
  EXPECT_NEAR(s.obj("Hand1Anim").localPosition().x, 20, 1e-4f);

  // Every frame until the display is cleared: at most one change a frame.
  std::vector<std::string> shown;
  for (int frame = 0; frame < 600; ++frame) {
    s.hold(1);
    const std::string& now = s.display();
    if (shown.empty() ? !now.empty() : now != shown.back()) shown.push_back(now);
    if (!shown.empty() && now.empty()) break;
  }
  std::vector<std::string> expected;
  for (int v = 1; v <= 120; ++v) expected.push_back(std::to_string(v));
  for (int v = 119; v >= 0; --v) expected.push_back(std::to_string(v));
  expected.push_back("");
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(s.obj("TaskParit").localPosition(), (Vec3{-4.59f, -0.21f, 0}));
  EXPECT_EQ(s.chimes(), 5);

  s.t.seconds(3.1);  // the meter leaves, the motherboard slides in
  EXPECT_EQ(s.obj("Motherboard").localPosition(), (Vec3{0, 0, 0}));
  for (int n = 1; n <= 4; ++n) EXPECT_NEAR(s.place(n).position().y, -6.18f, 1e-4f);
  EXPECT_TRUE(s.obj("NextBtn").activeSelf());
  EXPECT_EQ(s.chimes(), 6);
  s.obj("NextBtn").get<Button>()->click();
  EXPECT_EQ(LoadingScene::SceneName.value, "LaptopScene6");
}
