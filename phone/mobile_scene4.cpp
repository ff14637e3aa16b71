#include "phone/mobile_scene4.h"

#include "platform/tween/tween.h"
#include "stage/moves.h"
#include "stage/tool_arrival.h"

namespace gc {

namespace {

constexpr Vec2 kGunArrow{4.63f, 0.47f};
constexpr Vec2 kPliersArrow{5.57f, 0.13f};
constexpr Vec2 kFrameArrow{-0.12f, 0.69f};
// A Rect reads min x, max x, min y, max y. The pliers' clamp shows it: they land at (5.39, -1.56),
// its right and lower limits.
constexpr Rect kGunTarget[] = {{-2.55f, 2.42f, -3.94f, 3.26f}};
constexpr Rect kPliersTarget[] = {{1.53f, 2.85f, -0.4f, 1.2f}};

// The pliers keep their sorting order throughout and stay in their box.
const ToolRow kTools[] = {
    {.tool = ToolMatch::name("GlueGun"),
     .pressArrow = ArrowStep::at(kFrameArrow),
     .releaseArrow = ArrowStep::at(kGunArrow),
     .targets = kGunTarget},
    {.tool = ToolMatch::name("Plyer1"),
     .pressArrow = ArrowStep::at(kFrameArrow),
     .releaseArrow = ArrowStep::at(kPliersArrow),
     .pickUpOrder = std::nullopt,
     .restoreOrder = false,
     .clamp = Rect{-2.43f, 5.39f, -1.56f, 1.86f},
     .targets = kPliersTarget},
};

// The gun's run round the frame: up the left side, across the top, down the right side
// and back along the bottom, each strip growing behind it.
constexpr GlueSide kRun[4] = {{3.69713f, {-2.225f, 3.108f, 0}},
                              {2.438368f, {2.26f, 3.108f, 0}},
                              {3.697628f, {2.217f, -3.715f, 0}},
                              {2.438368f, {-2.23f, -3.781f, 0}}};
constexpr ScreenPlace kScreen{.sortingOrder = 7,
                              .place = {0, -0.3269f, 1},
                              .scale = {1, 1.005702f, 0},
                              .seconds = 0.5f,
                              .pliersGone = {16.81f, -1.56f, 0}};

}  // namespace

// ---- the stage ----

void MobileScene4::stageStart() {
  toolArrives<MobileScene4Drag>(named("GlueGun"), {3.22f, -1.22f, 0}, kGunArrow);
}

void MobileScene4::GluSet() {
  startSequence(*this, glueAndPliers());
}

// The gun runs round the frame and flies off; the pliers bring the screen.
Sequence MobileScene4::glueAndPliers() {
  co_await glueRun(named("GlueGun"), kRun, {12.63f, -2.05f, 0});
  toolArrives<MobileScene4Drag>(named("Plyer1"), {5.39f, -1.56f, 0}, kPliersArrow);
}

void MobileScene4::ScreenSet() {
  startSequence(*this, screenDown());
}

Sequence MobileScene4::screenDown() {
  co_await screenSet(kScreen);
  gameLog("Next Button");
  NextBtn->setActive(true);
}

// ---- the glue gun and the pliers ----

std::span<const ToolRow> MobileScene4Drag::tools() const {
  return kTools;
}

void MobileScene4Drag::reached(const ToolRow&, size_t) {
  MobileScene4::hideArrow();
  finish();
  if (tool() == "GlueGun") {
    object().setLocalPosition({-2.225f, -3.697f, 0});
    StageController::current<MobileScene4>().GluSet();
  } else {
    StageController::current<MobileScene4>().ScreenSet();
  }
}

void registerMobileScene4Types(TypeRegistry& registry) {
  registry.add<MobileScene4>("MobileScene4").base<StageController>().required("NextBtn");
  registry.add<MobileScene4Drag>("MobileScene4Drag").base<ToolDrag>();
}

}  // namespace gc
