/*
 * Runs the stage as a chain in which each step starts from the completion callback of the one
 * before. stageStart() and ScreenMove() fly a tool in and give it a MobileScene4Drag on landing;
 * that drag's reached() hands control back to the stage, to GluSet() for the gun and ScreenSet()
 * for the pliers. kTools describes both tools to the one drag class.
 */
#include "phone/mobile_scene4.h"

#include "platform/render/sprite.h"
#include "platform/tween/tween.h"
#include "stage/moves.h"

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

// The drag sits on the tool, so it reaches the stage through the stage object's name.
MobileScene4& controller() {
  return StageController::on<MobileScene4>("MobileProcessScene4");
}

}  // namespace

// ---- the stage ----

void MobileScene4::stageStart() {
  flyIn(named("GlueGun"), {3.22f, -1.22f, 0}).onComplete([] {
    downArrow(kGunArrow.x, kGunArrow.y);
    named("GlueGun").add<MobileScene4Drag>();
  });
}

// The gun's run round the frame: up the left side, across the top, down the right side
// and back along the bottom, each strip growing behind it.
void MobileScene4::GluSet() {
  // Strip and gun both take 1 second, so the strip's end keeps pace with the gun; change the two
  // durations together.
  tweens().scale(named("GLuLayer1"), {1, 3.69713f, 1}, 1);
  tweens().localMove(named("GlueGun"), {-2.225f, 3.108f, 0}, 1).onComplete([this] { Glu2Set(); });
}

void MobileScene4::Glu2Set() {
  tweens().scale(named("GLuLayer2"), {1, 2.438368f, 1}, 1);
  // The third strip is laid in this callback, so Glu3Set() lays the fourth.
  tweens().localMove(named("GlueGun"), {2.26f, 3.108f, 0}, 1).onComplete([this] {
    tweens().scale(named("GLuLayer3"), {1, 3.697628f, 1}, 1);
    tweens().localMove(named("GlueGun"), {2.217f, -3.715f, 0}, 1).onComplete([this] { Glu3Set(); });
  });
}

void MobileScene4::Glu3Set() {
  tweens().scale(named("GLuLayer4"), {1, 2.438368f, 1}, 1);
  tweens().localMove(named("GlueGun"), {-2.23f, -3.781f, 0}, 1).onComplete([this] {
    taskCelebration();
    flyOut(named("GlueGun"), {12.63f, -2.05f, 0}).onComplete([this] { ScreenMove(); });
  });
}

void MobileScene4::ScreenMove() {
  flyIn(named("Plyer1"), {5.39f, -1.56f, 0}).onComplete([] {
    downArrow(kPliersArrow.x, kPliersArrow.y);
    named("Plyer1").add<MobileScene4Drag>();
  });
}

void MobileScene4::ScreenSet() {
  SceneObject& screen = named("Screen");
  tweens().rotate(named("Plyer2"), {0, 0, -28.33f}, 0.2f);
  screen.get<SpriteRenderer>()->sortingOrder = 7;
  // Detached before the pliers fly out, or the screen, their child, would leave with them.
  screen.setParent(nullptr);
  flyOut(named("Plyer1"), {16.81f, -1.56f, 0});
  tweens().scale(screen, {1, 1.005702f, 0}, 0.5f);
  tweens().localMove(screen, {0, -0.3269f, 1}, 0.5f).onComplete([this] {
    for (int n = 1; n <= 4; ++n) setColor(named("GLuLayer", n), {1, 1, 1, 0});
    finalCelebration();
    gameLog("Next Button");
    NextBtn->setActive(true);
  });
}

// ---- the glue gun and the pliers ----

std::span<const ToolRow> MobileScene4Drag::tools() const {
  return kTools;
}

// Every tool other than the gun ends in ScreenSet(), so a third row in kTools would need its own
// branch.
void MobileScene4Drag::reached(const ToolRow&, size_t) {
  MobileScene4::hideArrow();
  finish();
  if (tool() == "GlueGun") {
    // Snaps the gun to the lower left corner, at the x of the first leg's end, so that leg runs
    // straight up from -3.697 to 3.108.
    object().setLocalPosition({-2.225f, -3.697f, 0});
    controller().GluSet();
  } else {
    controller().ScreenSet();
  }
}

void registerMobileScene4Types(TypeRegistry& registry) {
  registry.add<MobileScene4>("MobileScene4").base<StageController>().required("NextBtn");
  registry.add<MobileScene4Drag>("MobileScene4Drag").base<ToolDrag>();
}

}  // namespace gc
