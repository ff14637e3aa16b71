#include "laptop/laptop_scene6.h"

#include "platform/tween/tween.h"
#include "stage/moves.h"
#include "stage/tool_arrival.h"

namespace gc {

namespace {

// Local places (the stage's objects are top-level, so these are world places too, and
// the shared fly-in and fly-out moves serve).
constexpr Vec3 kKeyboardSet{0, -2.15f, 0};
constexpr Vec3 kHandAtKeyboard{0.37f, -1.14f, 0};
constexpr Vec3 kHandAway{20, -1.14f, 0};
constexpr Vec3 kTubeRest{-3.98f, -0.71f, 0};
constexpr Vec3 kTubeGone{-12.64f, -0.17f, 0};
constexpr Vec3 kPliersRest{4.2f, -1.23f, 0};
constexpr Vec3 kPliersGone{15.44f, 1.47f, 0};
constexpr Vec3 kScreenPlace{-0.04f, 0.66f, 1};
constexpr Vec3 kScreenScale{0.9138817f, 0.9138817f, 0};
// The tube's run round the frame: from the bottom left corner up, across, down and back
// along the bottom to where it started.
constexpr Vec3 kRunStart{-3.39f, -1.08f, 0};
constexpr Vec3 kRunTopLeft{-3.29f, 2.41f, 0};
constexpr Vec3 kRunTopRight{3.25f, 2.41f, 0};
constexpr Vec3 kRunBottomRight{3.4f, -1.05f, 0};
// Where the arrow points: at the waiting tube, at the frame while a tool is carried, at
// the waiting pliers.
constexpr Vec2 kTubeArrow{-5.51f, -0.69f};
constexpr Vec2 kFrameArrow{-0.04f, 1.02f};
constexpr Vec2 kPliersArrow{4.53f, 0.47f};
// The tube's nozzle anywhere inside the frame; the pliers where the screen covers the
// frame's opening. The pliers cannot leave their box, whose top is the target's: pinned
// there, they do not count.
constexpr Rect kFrame[] = {{-3.41f, 3.42f, -1.239761f, 2.38f}};
constexpr Rect kPliersTarget[] = {{0.1259262f, 2.193828f, 1.979877f, 2.96f}};
constexpr Rect kPliersBox{-2.68f, 4.2f, -1.23f, 2.96f};

const ToolRow kTools[] = {
    {.tool = ToolMatch::name("GlueTube"),
     .pressArrow = ArrowStep::at(kFrameArrow),
     .releaseArrow = ArrowStep::at(kTubeArrow),
     .targets = kFrame},
    {.tool = ToolMatch::name("Plyer1"),
     .pressArrow = ArrowStep::at(kFrameArrow),
     .releaseArrow = ArrowStep::at(kPliersArrow),
     .pickUpOrder = std::nullopt,
     .restoreOrder = false,
     .clamp = kPliersBox,
     .targets = kPliersTarget},
};

constexpr GlueSide kRun[4] = {
    {1.921262f, kRunTopLeft}, {3.516051f, kRunTopRight}, {1.921262f, kRunBottomRight}, {3.68544f, kRunStart}};
constexpr ScreenPlace kScreen{
    .sortingOrder = 4, .place = kScreenPlace, .scale = kScreenScale, .seconds = 1, .pliersGone = kPliersGone};

}  // namespace

// ---- the stage ----

void LaptopScene6::stageStart() {
  startSequence(*this, KeyboardBtnAl());
}

Sequence LaptopScene6::KeyboardBtnAl() {
  co_await wait(0.5f);
  named("Hand1Anim").setLocalPosition(kHandAtKeyboard);
  named("keyboard").add<LaptopScene6Btn>();
}

void LaptopScene6::KeyboardSet() {
  startSequence(*this, keyboardSet());
}

// The keyboard slides into place, and the glue tube comes.
Sequence LaptopScene6::keyboardSet() {
  co_await tweens().localMove(named("keyboard"), kKeyboardSet, 1);
  taskCelebration();
  toolArrives<LaptopScene6Drag>(named("GlueTube"), kTubeRest, kTubeArrow);
}

void LaptopScene6::GluSet() {
  startSequence(*this, glueAndPliers());
}

// The tube runs round the frame, leaving glue, and flies off; the pliers bring the screen.
Sequence LaptopScene6::glueAndPliers() {
  co_await glueRun(named("GlueTube"), kRun, kTubeGone);
  toolArrives<LaptopScene6Drag>(named("Plyer1"), kPliersRest, kPliersArrow);
}

void LaptopScene6::ScreenSet() {
  startSequence(*this, screenDown());
}

Sequence LaptopScene6::screenDown() {
  co_await screenSet(kScreen);
  NextBtn->setActive(true);
  gameLog("Next Button");
}

// ---- the glue tube and the pliers ----

std::span<const ToolRow> LaptopScene6Drag::tools() const {
  return kTools;
}

void LaptopScene6Drag::reached(const ToolRow&, size_t) {
  LaptopScene6::hideArrow();
  finish();
  if (tool() == "GlueTube") {
    object().setLocalPosition(kRunStart);
    StageController::current<LaptopScene6>().GluSet();
  } else {
    StageController::current<LaptopScene6>().ScreenSet();
  }
}

// ---- the keyboard ----

void LaptopScene6Btn::onTap() {
  if (object().name() != "keyboard") return;
  named("Hand1Anim").setLocalPosition(kHandAway);
  finishTouch(*this, &LaptopScene6::KeyboardSet);
}

void registerLaptopScene6Types(TypeRegistry& registry) {
  registry.add<LaptopScene6>("LaptopScene6").base<StageController>().required("NextBtn");
  registry.add<LaptopScene6Drag>("LaptopScene6Drag").base<ToolDrag>();
  registry.add<LaptopScene6Btn>("LaptopScene6Btn");
}

}  // namespace gc
