#include "phone/mobile_scene4.h"

#include "platform/physics/collider.h"
#include "platform/render/sprite.h"
#include "platform/tween/tween.h"

namespace gc {

namespace {

struct Area {
  float minX, maxX, minY, maxY;
  bool holds(Vec3 p) const { return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY; }
};

constexpr Vec2 kGunArrow{4.63f, 0.47f};
constexpr Vec2 kPliersArrow{5.57f, 0.13f};
constexpr Vec2 kFrameArrow{-0.12f, 0.69f};
constexpr Area kGunTarget{-2.55f, 2.42f, -3.94f, 3.26f};
constexpr Area kPliersTarget{1.53f, 2.85f, -0.4f, 1.2f};

MobileScene4& controller() {
  return StageController::on<MobileScene4>("MobileProcessScene4");
}

}  // namespace

// ---- the stage ----

void MobileScene4::stageStart() {
  tweens()
      .localMove(named("GlueGun"), {3.22f, -1.22f, 0}, 1)
      .ease(Ease::OutElastic, 0.5f, 0.5f)
      .onComplete([] {
        downArrow(kGunArrow.x, kGunArrow.y);
        named("GlueGun").add<MobileScene4Drag>();
      });
}

// The gun's run round the frame: up the left side, across the top, down the right side
// and back along the bottom, each strip growing behind it.
void MobileScene4::GluSet() {
  tweens().scale(named("GLuLayer1"), {1, 3.69713f, 1}, 1);
  tweens().localMove(named("GlueGun"), {-2.225f, 3.108f, 0}, 1).onComplete([this] { Glu2Set(); });
}

void MobileScene4::Glu2Set() {
  tweens().scale(named("GLuLayer2"), {1, 2.438368f, 1}, 1);
  tweens().localMove(named("GlueGun"), {2.26f, 3.108f, 0}, 1).onComplete([this] {
    tweens().scale(named("GLuLayer3"), {1, 3.697628f, 1}, 1);
    tweens().localMove(named("GlueGun"), {2.217f, -3.715f, 0}, 1).onComplete([this] { Glu3Set(); });
  });
}

void MobileScene4::Glu3Set() {
  tweens().scale(named("GLuLayer4"), {1, 2.438368f, 1}, 1);
  tweens().localMove(named("GlueGun"), {-2.23f, -3.781f, 0}, 1).onComplete([this] {
    taskCelebration();
    tweens()
        .localMove(named("GlueGun"), {12.63f, -2.05f, 0}, 1)
        .ease(Ease::InElastic, 0.5f, 0.5f)
        .onComplete([this] { ScreenMove(); });
  });
}

void MobileScene4::ScreenMove() {
  tweens()
      .localMove(named("Plyer1"), {5.39f, -1.56f, 0}, 1)
      .ease(Ease::OutElastic, 0.5f, 0.5f)
      .onComplete([] {
        downArrow(kPliersArrow.x, kPliersArrow.y);
        named("Plyer1").add<MobileScene4Drag>();
      });
}

void MobileScene4::ScreenSet() {
  SceneObject& screen = named("Screen");
  tweens().rotate(named("Plyer2"), {0, 0, -28.33f}, 0.2f);
  screen.get<SpriteRenderer>()->sortingOrder = 7;
  screen.setParent(nullptr);
  tweens().localMove(named("Plyer1"), {16.81f, -1.56f, 0}, 1).ease(Ease::InElastic, 0.5f, 0.5f);
  tweens().scale(screen, {1, 1.005702f, 0}, 0.5f);
  tweens().localMove(screen, {0, -0.3269f, 1}, 0.5f).onComplete([this] {
    for (int n = 1; n <= 4; ++n) setColor(named("GLuLayer", n), {1, 1, 1, 0});
    finalCelebration();
    gameLog("Next Button");
    NextBtn->setActive(true);
  });
}

// ---- the glue gun and the pliers ----

std::span<const ToolDrag::Bounds> MobileScene4Drag::bounds() const {
  static constexpr Bounds kBounds[] = {{"Plyer1", -2.43f, 5.39f, -1.56f, 1.86f}};
  return kBounds;
}

void MobileScene4Drag::pressed() {
  if (tool() == "GlueGun") {
    MobileScene4::downArrow(kFrameArrow.x, kFrameArrow.y);
    setSortingOrder(50);
  } else if (tool() == "Plyer1") {
    MobileScene4::downArrow(kFrameArrow.x, kFrameArrow.y);
  }
}

void MobileScene4Drag::dragged() {
  Vec3 p = object().position();
  if (tool() == "GlueGun") {
    if (!kGunTarget.holds(p)) return;
    MobileScene4::hideArrow();
    finish();
    object().setLocalPosition({-2.225f, -3.697f, 0});
    controller().GluSet();
  } else if (tool() == "Plyer1") {
    if (!kPliersTarget.holds(p)) return;
    MobileScene4::hideArrow();
    finish();
    controller().ScreenSet();
  }
}

void MobileScene4Drag::released() {
  if (tool() == "GlueGun") {
    MobileScene4::downArrow(kGunArrow.x, kGunArrow.y);
    restore();
  } else if (tool() == "Plyer1") {
    MobileScene4::downArrow(kPliersArrow.x, kPliersArrow.y);
    object().setLocalPosition(Pos);
  }
}

void registerMobileScene4Types(TypeRegistry& registry) {
  registry.add<MobileScene4>("MobileScene4")
      .field("NextBtn", &MobileScene4::NextBtn)
      .op("NextScene", &MobileScene4::NextScene)
      .op("HomeBtn", &MobileScene4::HomeBtn)
      .op("ReplayBtn", &MobileScene4::ReplayBtn);
  registry.add<MobileScene4Drag>("MobileScene4Drag")
      .field("offset", &MobileScene4Drag::offset)
      .field("Sort", &MobileScene4Drag::Sort)
      .field("Pos", &MobileScene4Drag::Pos);
}

}  // namespace gc
