#include "laptop/laptop_scene2.h"

#include <cmath>

#include "audio/sound_manager.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/tween/tween.h"
#include "stage/moves.h"

namespace gc {

namespace {

// Per screw n (index n - 1): where the arrow points while the screwdriver is carried,
// where the screw flies off to (local), and its flag; kScrewAreas[n - 1] takes the
// screwdriver.
struct ScrewPlace {
  Vec2 arrow;
  Vec3 exit;
  // A pointer to the class-level flag, so the constant table can still be used to switch a screw
  // on and off.
  ClassValue<bool>* flag;
};
const ScrewPlace kScrews[4] = {
    {{-3.24f, 3.12f}, {-12.87f, 2.64f, 0}, &LaptopScene2::Screw1},
    {{3.1f, 3.12f}, {12.64f, -1.05f, 0}, &LaptopScene2::Screw2},
    {{3.3f, -0.5f}, {12.64f, -0.64f, 0}, &LaptopScene2::Screw3},
    {{-3.46f, -0.5f}, {-12.91f, -1.05f, 0}, &LaptopScene2::Screw4},
};
constexpr Rect kScrewAreas[4] = {
    {-4.49f, -1.73f, 0.94f, 3.43f},
    {2.12f, 4.32f, 1.13f, 3.17f},
    {2.54f, 4.74f, -2.12f, -0.4f},
    {-4.21f, -2.08f, -2.25f, -0.56f},
};
constexpr Vec2 kScrewdriverArrow{-4.45f, -0.08f};
constexpr Vec2 kPliersArrow{5.21f, 0.4f};
constexpr Vec2 kBrokenPartArrow{0.07f, 1.16f};
constexpr Rect kBrokenPart[] = {{-2.97f, 2.5f, -0.96f, 1.76f}};

// The screwdriver's arrow on a press points at the current screw (pressed()).
const ToolRow kTools[] = {
    {.tool = ToolMatch::name("ScrerwDriver"),
     .releaseArrow = ArrowStep::at(kScrewdriverArrow),
     .targets = kScrewAreas},
    {.tool = ToolMatch::name("Plyer1"),
     .pressArrow = ArrowStep::at(kBrokenPartArrow),
     .releaseArrow = ArrowStep::at(kPliersArrow),
     .targets = kBrokenPart},
};

LaptopScene2& controller() {
  return StageController::current<LaptopScene2>();
}

}  // namespace

// ---- the stage ----

void LaptopScene2::stageStart() {
  ScrewButton->setActive(false);
  // These values are static and outlive the stage object, so a replay has to set them again. The
  // counter must be at least 1 before a press, since the tables are read at ScrewCounter - 1.
  ScrewCounter = 1;
  Screw1 = true;
  Screw2 = false;
  Screw3 = false;
  Screw4 = false;
  startSequence(*this, ScerwBtnShow());
}

Sequence LaptopScene2::ScerwBtnShow() {
  co_await wait(0.5f);
  ScrewButton->setActive(true);
}

void LaptopScene2::scew_DriverButton() {
  bringTool<LaptopScene2Drag>(*ScrewButton, named("ScrerwDriver"), {-4.69f, -1.12f, 0}, kScrewdriverArrow);
}

// Used for screws 2 to 4; the first arrival goes through bringTool instead. It puts back the arrow
// and the drag for the next carry.
void LaptopScene2::screwdriverReady() {
  downArrow(kScrewdriverArrow.x, kScrewdriverArrow.y);
  named("ScrerwDriver").add<LaptopScene2Drag>();
}

void LaptopScene2::Screw1Set() {
  int n = ScrewCounter;
  SceneObject& seated = named("ScrerwDriverSet", n);
  seated.add<DragRotation>();
  if (auto* circle = seated.get<CircleCollider2D>()) circle->radius = 1;  // the whole seated handle
  SceneObject& barBg = named("ScrewFillBg", n);
  for (SceneObject* o : {&seated, seated.children()[0].get(), &barBg, barBg.children()[0].get()})
    setColor(*o, {1, 1, 1, 1});
}

void LaptopScene2::ScrewDriverFinalback() {
  // Read before the counter moves on, so everything below still refers to the screw just finished.
  int n = ScrewCounter;
  SceneObject& seated = named("ScrerwDriverSet", n);
  SceneObject& barBg = named("ScrewFillBg", n);
  setColor(seated, {1, 1, 0, 0});
  for (SceneObject* o : {seated.children()[0].get(), &barBg, barBg.children()[0].get()})
    setColor(*o, {1, 1, 1, 0});
  ScrewPos = kScrews[n - 1].exit;
  tweens().localMove(named("Screw", n), ScrewPos, 0.5f).ease(Ease::InElastic, 0.25f, 0.25f);
  setColor(named("ScrerwDriver"), {1, 1, 1, 1});
  // After screw 4 this becomes 5, which has no row in kScrews; the branch below returns before the
  // table is read again.
  ScrewCounter = ScrewCounter + 1;
  if (ScrewCounter > 4) {
    taskCelebration();
    ScewDriverBackMove();
    return;
  }
  // The next flag is raised only when the flight ends. After screw 1 the counter is 2, so row 1 is
  // used and Screw2 is set.
  flyOut(named("ScrerwDriver"), {-5.27f, -1.29f, 0}).onComplete([this] {
    *kScrews[ScrewCounter - 1].flag = true;
    screwdriverReady();
  });
}

void LaptopScene2::ScewDriverBackMove() {
  // Each step is nested in the end of the one before: the screwdriver leaves, the pliers arrive,
  // and only then can they be dragged.
  flyOut(named("ScrerwDriver"), {-13.34f, -1.07f, 0}).onComplete([] {
    flyIn(named("Plyer1"), {5.08f, -1.39f, 0}).onComplete([] {
      downArrow(kPliersArrow.x, kPliersArrow.y);
      named("Plyer1").add<LaptopScene2Drag>();
    });
  });
}

void LaptopScene2::PlyerPick() {
  tweens().jump(named("Plyer1"), {0.3f, 2.69f, 0}, 1.5f, 1, 0.5f).onComplete([this] {
    SceneObject& pliers = named("Plyer1");
    // Made a child of the pliers once they have landed, so the flight that follows carries the
    // broken part along.
    named("BrokenScreen").setParent(&pliers);
    flyOut(pliers, {16.78f, 2.69f, 0}).onComplete([this] {
      taskCelebration();
      named("Hand1Anim").setLocalPosition({0.24f, -2.05f, 0});
      // Added only now, so a tap on the keyboard before the broken part is gone has no effect.
      named("keyboard").add<KeyBoardBtn>();
    });
  });
  // Runs alongside the jump, not after it: the sequence starts at once and changes the drawing
  // order 0.25 s later.
  startSequence(*this, PlyerSortingOrders());
}

Sequence LaptopScene2::PlyerSortingOrders() {
  co_await wait(0.25f);
  // The rising orders put the broken part between the two halves of the pliers, in front of Plyer1
  // and behind Plyer2, so it looks gripped.
  named("Plyer1").get<SpriteRenderer>()->sortingOrder = 10;
  named("BrokenScreen").get<SpriteRenderer>()->sortingOrder = 11;
  named("Plyer2").get<SpriteRenderer>()->sortingOrder = 12;
}

void LaptopScene2::KeyBoardOpen() {
  tweens().localMove(named("keyboard"), {0, -0.58f, 0}, 1).onComplete([this] {
    finalCelebration();
    gameLog("Next Scene");
    NextBtn->setActive(true);
  });
}

// ---- the screwdriver and the pliers ----

std::span<const ToolRow> LaptopScene2Drag::tools() const {
  return kTools;
}

void LaptopScene2Drag::pressed(const ToolRow&) {
  // The pliers need nothing here, as their arrow is fixed in their row of kTools.
  if (tool() != "ScrerwDriver") return;
  Vec2 a = kScrews[LaptopScene2::ScrewCounter - 1].arrow;
  LaptopScene2::downArrow(a.x, a.y);
}

void LaptopScene2Drag::reached(const ToolRow&, size_t target) {
  LaptopScene2& stage = controller();
  if (tool() == "Plyer1") {
    LaptopScene2::hideArrow();
    finish();
    stage.PlyerPick();
    return;
  }
  // Only the current screw's flag is set: the other areas do not take the screwdriver.
  ClassValue<bool>& flag = *kScrews[target].flag;
  if (!flag) return;
  LaptopScene2::hideArrow();
  finish();
  // The free screwdriver is made transparent, not deactivated; ScrewDriverFinalback makes the same
  // object opaque again.
  setColor(object(), {1, 1, 1, 0});
  stage.Screw1Set();
  flag = false;
}

// ---- turning a screw ----

// Degrees per radian, as the game has always turned by.
constexpr float kRad2Deg = 57.29578f;

// Angle in degrees of the finger around the object, from -180 to 180. The centre is converted to
// screen coordinates first so that both points are in the same space; an offset of (100, 100)
// gives 45.
float DragRotation::pointerAngle() const {
  Vec3 centre = camera().worldToScreen(object().position());
  Vec2 d = input().pointerPosition() - Vec2{centre.x, centre.y};
  return std::atan2(d.y, d.x) * kRad2Deg;
}

void DragRotation::onPointerDown() {
  Vec3 right = object().rotation().rotate({1, 0, 0});
  float own = std::atan2(right.y, right.x) * kRad2Deg;
  // Keeps the gap between finger and object so that the object does not jump to the finger. With
  // the finger at 70 and the object at 30 the gap is 40; moving the finger to 100 then turns the
  // object to 60.
  baseAngle = pointerAngle() - own;
  stop = false;
  ActionDownEvent.raise();
}

void DragRotation::onDrag() {
  if (stop) return;
  float a = pointerAngle();
  // Two-frame cycle: with flag1 at 0 the present angles are stored, so the comparison below finds
  // them equal; the next frame sees the turn made in between, counts it and sets flag1 back to 0.
  // A finger that rests adds nothing, and either direction counts.
  if (flag1 == 0) {
    vpos = object().eulerAngles();
    flag1 = 1;
  }
  if (!nearlyEqual(object().eulerAngles(), vpos)) {
    SceneObject& bar = named("ScrewFill", LaptopScene2::ScrewCounter);
    Vec3 s = bar.localScale();
    // From an empty bar this takes about a hundred counted turns of 0.01, so roughly twice as many
    // drag frames. The ending comes on the counted turn that finds the scale already above 1.
    if (s.x <= 1) {
      bar.setLocalScale({s.x + 0.01f, 1, 1});
      sounds().PlayEffectDrag(sounds().ScrewSound);
    } else {
      setColor(*object().children()[0], {1, 1, 1, 0});
      object().setLocalEulerAngles({0, 0, 0});
      finishTouch(*this, &LaptopScene2::ScrewDriverFinalback);
    }
    flag1 = 0;
    flag2 = 0;
  }
  object().setEulerAngles({0, 0, a - baseAngle});
  ActionMoveEvent.raise();
}

void DragRotation::onPointerUp() {
  input().cursorVisible = true;
  // Drag frames are ignored until the next press, which measures the gap afresh.
  stop = true;
  ActionUpEvent.raise();
}

// ---- the keyboard ----

void KeyBoardBtn::onTap() {
  if (object().name() != "keyboard") return;
  // Moves the pointing hand far off to the left before the keyboard slides into place.
  named("Hand1Anim").setLocalPosition({-17.90555f, -2.05f, 0});
  finishTouch(*this, &LaptopScene2::KeyBoardOpen);
}

// ScrewButton is marked required because stageStart uses it without a null check. The screw flags
// and the counter are not fields here: they are class-level values with names of their own.
void registerLaptopScene2Types(TypeRegistry& registry) {
  registry.add<LaptopScene2>("LaptopScene2")
      .base<StageController>()
      .required("NextBtn")
      .field("ScrewButton", &LaptopScene2::ScrewButton)
      .required()
      .field("ScrewPos", &LaptopScene2::ScrewPos)
      .op("scew_DriverButton", &LaptopScene2::scew_DriverButton);
  registry.add<LaptopScene2Drag>("LaptopScene2Drag").base<ToolDrag>();
  registry.add<DragRotation>("DragRotation")
      .field("baseAngle", &DragRotation::baseAngle)
      .field("flag1", &DragRotation::flag1)
      .field("vpos", &DragRotation::vpos)
      .field("stop", &DragRotation::stop);
  registry.add<KeyBoardBtn>("KeyBoardBtn");
}

}  // namespace gc
