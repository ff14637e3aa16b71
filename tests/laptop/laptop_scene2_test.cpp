// Laptop stage 2 played as a child plays it: the screw button, the screwdriver carried
// to each screw and turned, the pliers' pick, the keyboard tap.
#include <gtest/gtest.h>

#include <cmath>

#include "laptop/laptop_scene2.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

// Plays the stage through presses, drags and clock steps, then checks what the scene's objects
// show: components, positions, sorting orders, colours and sounds. Stage2 loads the scene and its
// helpers build on one another: startScrewdriver brings the tool in, and screwOut carries it to a
// screw, turns it and waits for its return. Screws must be taken from 1 to 4, since the
// screwdriver seats only on the current one. The pliers and then the keyboard come into play only
// after the fourth.
struct Stage2 : test::StageFixture {
  LaptopScene2* stage;
  SceneObject *button, *next, *driver;

  Stage2()
      : test::StageFixture("LaptopScene2"),
        stage(obj("LaptopScene2").get<LaptopScene2>()),
        button(&obj("ScrewBtn")),
        next(&obj("NextBtn")),
        driver(&obj("ScrerwDriver")) {}

  Vec2 screw(int n) { return at("Screw" + std::to_string(n)); }
  // Must run before carryTo: until the button is tapped and the 1.1 seconds have passed, the
  // screwdriver is not yet at its resting place.
  void startScrewdriver() {
    t.seconds(0.5);
    tap(*button);
    t.seconds(1.1);
  }
  // Carries the free screwdriver from where it rests to screw n and lets go.
  void carryTo(int n) {
    press(at(*driver));
    dragTo(screw(n), 10);
    release();
  }
  // One frame of turning the finger around screw n by `degrees`, half a unit from its
  // centre (the seated screwdriver takes presses within 0.75).
  float angle = 0;
  // The angle adds up across calls, so the finger follows a continuous circle: at 15 degrees a
  // call, 24 calls make one full turn. The finger must already be down.
  void turn(int n, float degrees) {
    angle += degrees * kDegToRad;
    dragTo(at("ScrerwDriverSet" + std::to_string(n)) + Vec2{std::cos(angle), std::sin(angle)} * 0.5f, 1);
  }
  // Presses the seated screwdriver of screw n and turns it until it lets go.
  void turnOut(int n) {
    SceneObject& seated = obj("ScrerwDriverSet" + std::to_string(n));
    // Zero matches the press point half a unit to the right; an angle left from the previous screw
    // would make the finger jump on the first turn.
    angle = 0;
    press(at(seated) + Vec2{0.5f, 0});
    // The loop ends when the last step removes DragRotation, normally after 204 frames; the cap
    // keeps a broken stage from hanging the test.
    for (int i = 0; i < 1000 && seated.get<DragRotation>(); ++i) turn(n, 15);
    release();
  }
  void screwOut(int n) {
    carryTo(n);
    turnOut(n);
    t.seconds(1.1);  // the screw flies off, the screwdriver comes back
  }
};

}  // namespace

TEST(LaptopScene2, ScrewButtonShowsAfterHalfASecondAndThenStaysHidden) {
  Stage2 s;
  EXPECT_EQ(LaptopScene2::ScrewCounter.value, 1);
  EXPECT_TRUE(LaptopScene2::Screw1.value);
  EXPECT_FALSE(s.next->activeSelf());
  s.t.seconds(0.45);
  EXPECT_FALSE(s.button->activeSelf());
  s.t.seconds(0.1);
  EXPECT_TRUE(s.button->activeSelf());
  s.tap(*s.button);
  EXPECT_FALSE(s.button->activeSelf());
  EXPECT_EQ(s.played(s.sound().buttonClick), 1);
  s.t.seconds(1.1);
  EXPECT_NEAR(s.driver->position().x, -4.69f, 1e-4f);
  EXPECT_NE(s.driver->get<LaptopScene2Drag>(), nullptr);
  EXPECT_TRUE(s.arrowAt({-4.45f, -0.08f}));
  s.t.seconds(10);
  EXPECT_FALSE(s.button->activeSelf());
}

TEST(LaptopScene2, TheScrewdriverOnAnotherScrewDoesNothingAndGoesBackOnRelease) {
  Stage2 s;
  s.startScrewdriver();
  Vec3 rest = s.driver->localPosition();
  s.press(s.at(*s.driver));
  EXPECT_TRUE(s.arrowAt({-3.24f, 3.12f}));  // at screw 1
  EXPECT_EQ(s.driver->get<SpriteRenderer>()->sortingOrder, 50);
  s.dragTo(s.screw(3), 10);
  s.hold(5);
  EXPECT_NE(s.driver->get<LaptopScene2Drag>(), nullptr);
  EXPECT_EQ(s.obj("ScrerwDriverSet3").get<DragRotation>(), nullptr);
  s.release();
  EXPECT_EQ(s.driver->localPosition(), rest);
  EXPECT_EQ(s.driver->get<SpriteRenderer>()->sortingOrder, 20);
  EXPECT_TRUE(s.arrowAt({-4.45f, -0.08f}));
}

TEST(LaptopScene2, ReachingTheCurrentScrewSeatsTheScrewdriver) {
  Stage2 s;
  s.startScrewdriver();
  s.carryTo(1);
  EXPECT_EQ(s.driver->get<LaptopScene2Drag>(), nullptr);
  EXPECT_EQ(s.driver->getAll<BoxCollider2D>().size(), 3u);
  EXPECT_EQ(colorOf(*s.driver).a, 0);
  EXPECT_EQ(colorOf(s.obj("Arrow")).a, 0);
  EXPECT_FALSE(LaptopScene2::Screw1.value);
  SceneObject& seated = s.obj("ScrerwDriverSet1");
  EXPECT_NE(seated.get<DragRotation>(), nullptr);
  EXPECT_FLOAT_EQ(seated.get<CircleCollider2D>()->radius, 1);  // the seated handle, corners and all
  for (SceneObject* o : {&seated, seated.children()[0].get(), &s.obj("ScrewFillBg1")})
    EXPECT_EQ(colorOf(*o).a, 1) << o->name();
}

TEST(LaptopScene2, AScrewGrows101StepsAndComesOutOnThe102ndCountedStep) {
  Stage2 s;
  s.startScrewdriver();
  s.carryTo(1);
  // A tick shorter than a frame, so that every growth step starts a voice of its own.
  AudioClip tick;
  // One sample at 1000 per second lasts a millisecond, well under a frame.
  tick.sampleRate = 1000;
  tick.samples.assign(1, 0);
  s.sound().ScrewSound = &tick;
  SceneObject& seated = s.obj("ScrerwDriverSet1");
  SceneObject& bar = s.obj("ScrewFill1");
  s.press(s.at(seated) + Vec2{0.5f, 0});
  int growth = 0, ticks = 0, counted = 0, frames = 0;
  while (seated.get<DragRotation>() && frames++ < 1000) {
    // Bar and voice count are read before the frame, so each difference belongs to this one turn.
    float before = bar.localScale().x;
    int64_t voices = audio().mixer().startCount();
    s.turn(1, 15);
    ticks += int(audio().mixer().startCount() - voices);
    if (bar.localScale().x != before) ++growth;
    // The final step removes DragRotation without growing the bar, so it is caught by the second
    // condition: 101 growths and 1 removal make 102.
    if (bar.localScale().x != before || !seated.get<DragRotation>()) ++counted;
  }
  EXPECT_EQ(growth, 101);
  EXPECT_EQ(counted, 102);
  EXPECT_EQ(ticks, 101);
  EXPECT_EQ(frames, 204);  // every second drag frame counts
  // 101 steps of 0.01 summed in floats, hence slightly under 1.01.
  EXPECT_FLOAT_EQ(bar.localScale().x, 1.0099994f);
  EXPECT_EQ(LaptopScene2::ScrewCounter.value, 2);
  EXPECT_EQ(seated.get<CircleCollider2D>(), nullptr);
  EXPECT_EQ(colorOf(seated), (Color{1, 1, 0, 0}));
  EXPECT_EQ(colorOf(*s.driver).a, 1);
  // The finger is still down here: the screw flies off without waiting for the release.
  s.t.seconds(0.6);
  EXPECT_NEAR(s.obj("Screw1").localPosition().x, -12.87f, 1e-3f);
  s.release();
  s.t.seconds(0.5);
  EXPECT_TRUE(LaptopScene2::Screw2.value);
  EXPECT_NE(s.driver->get<LaptopScene2Drag>(), nullptr);
  // The screwdriver returns to a slightly different spot than its first arrival at -5.19.
  EXPECT_NEAR(s.driver->position().x, -5.27f, 1e-4f);
}

TEST(LaptopScene2, KeepingStillNeverTurnsAScrewOutAndAFreshPressDoesNotJump) {
  Stage2 s;
  s.startScrewdriver();
  s.carryTo(1);
  SceneObject& seated = s.obj("ScrerwDriverSet1");
  s.press(s.at(seated) + Vec2{0.35f, 0.35f});
  s.hold(600);
  s.turn(1, 0);  // straight out from the centre: no turn either
  EXPECT_EQ(s.obj("ScrewFill1").localScale().x, 0);
  // Lines the helper up with the press at 45 degrees, so the next two turns go to 75 and 105.
  s.angle = 45 * kDegToRad;
  s.turn(1, 30);
  s.turn(1, 30);
  float turned = seated.eulerAngles().z;
  s.release();
  for (int i = 0; i < 5; ++i) {
    s.press(s.at(seated) + Vec2{0, -0.5f});  // elsewhere on the circle
    s.hold(3);
    EXPECT_NEAR(seated.eulerAngles().z, turned, 1e-3f);
    s.release();
  }
  // Two turning frames can add at most two steps of 0.01; the five fresh presses must add none.
  EXPECT_LE(s.obj("ScrewFill1").localScale().x, 0.0200001f);
  EXPECT_NE(seated.get<DragRotation>(), nullptr);
}

TEST(LaptopScene2, AfterTheFourthScrewThePliersCarryTheBrokenPartAway) {
  Stage2 s;
  s.startScrewdriver();
  for (int n = 1; n <= 4; ++n) s.screwOut(n);
  // One past the last screw, which marks all four as done.
  EXPECT_EQ(LaptopScene2::ScrewCounter.value, 5);
  for (auto* flag :
       {&LaptopScene2::Screw1, &LaptopScene2::Screw2, &LaptopScene2::Screw3, &LaptopScene2::Screw4})
    EXPECT_FALSE(flag->value);
  s.t.seconds(1.2);
  EXPECT_NEAR(s.driver->position().x, -13.34f, 1e-3f);
  SceneObject& pliers = s.obj("Plyer1");
  EXPECT_NEAR(pliers.position().x, 5.08f, 1e-3f);
  EXPECT_TRUE(s.arrowAt({5.21f, 0.4f}));
  s.press(s.at(pliers));
  EXPECT_EQ(pliers.get<SpriteRenderer>()->sortingOrder, 50);
  // Stopping on the very frame of the pick lets the waits below be measured from it.
  for (int i = 0; i < 30 && pliers.get<LaptopScene2Drag>(); ++i) s.dragTo({0, 0.3f}, 1);  // until it picks
  EXPECT_EQ(pliers.get<LaptopScene2Drag>(), nullptr);
  s.release();
  // Still in front at 0.2 seconds and lowered by 0.3, which brackets the moment the order changes.
  s.t.seconds(0.2);
  EXPECT_EQ(pliers.get<SpriteRenderer>()->sortingOrder, 50);
  s.t.seconds(0.1);
  EXPECT_EQ(pliers.get<SpriteRenderer>()->sortingOrder, 10);
  // Orders 10, 11 and 12 put the broken part between the two halves of the pliers.
  EXPECT_EQ(s.obj("BrokenScreen").get<SpriteRenderer>()->sortingOrder, 11);
  EXPECT_EQ(s.obj("Plyer2").get<SpriteRenderer>()->sortingOrder, 12);
  s.t.seconds(0.3);
  // Once it is a child of the pliers, the part moves out with them.
  EXPECT_EQ(s.obj("BrokenScreen").parent(), &pliers);
  s.t.seconds(1.1);
  EXPECT_NEAR(pliers.position().x, 16.78f, 1e-3f);
  EXPECT_GT(s.obj("BrokenScreen").position().x, 12);
  EXPECT_EQ(s.xy(s.obj("Hand1Anim").localPosition()), (Vec2{0.24f, -2.05f}));
}

TEST(LaptopScene2, TheKeyboardTakesOneTapAndOnlyOnceTheHandShowsIt) {
  Stage2 s;
  SceneObject& keyboard = s.obj("keyboard");
  s.press(s.at(keyboard));
  s.release();
  // Long enough for a wrongly accepted tap to have moved the keyboard.
  s.t.seconds(2);
  EXPECT_FLOAT_EQ(keyboard.localPosition().y, -4.9f);
  s.startScrewdriver();
  for (int n = 1; n <= 4; ++n) s.screwOut(n);
  s.t.seconds(1.2);
  s.press(s.at("Plyer1"));
  s.dragTo({0, 0.3f}, 10);
  s.release();
  // The sum of the waits after the pick in the previous test: 0.2, 0.1, 0.3 and 1.1.
  s.t.seconds(1.7);
  ASSERT_NE(keyboard.get<KeyBoardBtn>(), nullptr);
  s.press(s.at(keyboard));
  s.release();
  EXPECT_EQ(keyboard.get<KeyBoardBtn>(), nullptr);
  EXPECT_FLOAT_EQ(s.obj("Hand1Anim").localPosition().x, -17.90555f);
  s.t.seconds(0.5);
  s.press(s.at(keyboard));  // a second tap while it slides: nothing
  s.release();
  s.t.seconds(0.6);
  EXPECT_EQ(s.xy(keyboard.localPosition()), (Vec2{0, -0.58f}));
  EXPECT_TRUE(s.next->activeSelf());
  // Just one log line shows that the second tap did not run the ending again.
  EXPECT_EQ(s.logged("Next Scene"), 1);
  EXPECT_EQ(s.played(s.sound().FrontSound), 1);
  EXPECT_EQ(s.played(s.sound().TaskSound), 3);
}
