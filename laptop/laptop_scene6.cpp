#include "laptop/laptop_scene6.h"

#include "platform/physics/collider.h"
#include "platform/render/sprite.h"
#include "platform/tween/tween.h"

namespace gc {

namespace {

struct Area {
  float minX, maxX, minY, maxY;
  bool holds(Vec3 p) const { return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY; }
};

// Local places (the stage's objects are top-level, so these are world places too).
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
// The tube's nozzle anywhere inside the frame; the pliers with the screen's top edge
// under the frame's top.
constexpr Area kFrame{-3.41f, 3.42f, -1.239761f, 2.38f};
constexpr Area kPliersTarget{0.1259262f, 2.193828f, 1.979877f, 2.96f};

LaptopScene6& controller() {
  return StageController::on<LaptopScene6>("LaptopScene6");
}

Tween flyIn(SceneObject& tool, Vec3 place) {
  return tweens().localMove(tool, place, 1).ease(Ease::OutElastic, 0.5f, 0.5f);
}

Tween flyOut(SceneObject& tool, Vec3 place) {
  return tweens().localMove(tool, place, 1).ease(Ease::InElastic, 0.5f, 0.5f);
}

// One side of the run: the strip grows to its length while the tube travels along it.
Tween layStrip(int n, float length, Vec3 tubeTo) {
  tweens().scale(named("GLuLayer", n), {1, length, 1}, 1);
  return tweens().localMove(named("GlueTube"), tubeTo, 1);
}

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
  tweens().localMove(named("keyboard"), kKeyboardSet, 1).onComplete([this] {
    taskCelebration();
    flyIn(named("GlueTube"), kTubeRest).onComplete([] {
      downArrow(kTubeArrow.x, kTubeArrow.y);
      named("GlueTube").add<LaptopScene6Drag>();
    });
  });
}

void LaptopScene6::GluSet() {
  layStrip(1, 1.921262f, kRunTopLeft).onComplete([this] { Glu2Set(); });
}

void LaptopScene6::Glu2Set() {
  layStrip(2, 3.516051f, kRunTopRight).onComplete([this] {
    layStrip(3, 1.921262f, kRunBottomRight).onComplete([this] { Glu3Set(); });
  });
}

void LaptopScene6::Glu3Set() {
  layStrip(4, 3.68544f, kRunStart).onComplete([this] {
    taskCelebration();
    flyOut(named("GlueTube"), kTubeGone).onComplete([this] { ScreenMove(); });
  });
}

void LaptopScene6::ScreenMove() {
  flyIn(named("Plyer1"), kPliersRest).onComplete([] {
    downArrow(kPliersArrow.x, kPliersArrow.y);
    named("Plyer1").add<LaptopScene6Drag>();
  });
}

void LaptopScene6::ScreenSet() {
  tweens().rotate(named("Plyer2"), {0, 0, -28.33f}, 0.2f);
  SceneObject& screen = named("Screen");
  screen.get<SpriteRenderer>()->sortingOrder = 4;
  screen.setParent(nullptr);
  flyOut(named("Plyer1"), kPliersGone);
  tweens().scale(screen, kScreenScale, 1);
  tweens().localMove(screen, kScreenPlace, 1).onComplete([this] {
    for (int n = 1; n <= 4; ++n) setColor(named("GLuLayer", n), {1, 1, 1, 0});
    finalCelebration();
    NextBtn->setActive(true);
    gameLog("Next Button");
  });
}

// ---- the glue tube and the pliers ----

std::span<const ToolDrag::Bounds> LaptopScene6Drag::bounds() const {
  static constexpr Bounds kPliers[] = {{"Plyer1", -2.68f, 4.2f, -1.23f, 2.96f}};
  return kPliers;
}

void LaptopScene6Drag::pressed() {
  LaptopScene6::downArrow(kFrameArrow.x, kFrameArrow.y);
  if (tool() == "GlueTube") setSortingOrder(50);
}

void LaptopScene6Drag::dragged() {
  Vec3 p = object().position();
  if (tool() == "GlueTube") {
    if (!kFrame.holds(p)) return;
    LaptopScene6::hideArrow();
    finish();
    object().setLocalPosition(kRunStart);
    controller().GluSet();
  } else if (tool() == "Plyer1") {
    if (!kPliersTarget.holds(p)) return;
    LaptopScene6::hideArrow();
    finish();
    controller().ScreenSet();
  }
}

void LaptopScene6Drag::released() {
  if (tool() == "GlueTube") {
    LaptopScene6::downArrow(kTubeArrow.x, kTubeArrow.y);
    restore();
  } else if (tool() == "Plyer1") {
    LaptopScene6::downArrow(kPliersArrow.x, kPliersArrow.y);
    object().setLocalPosition(Pos);  // the pliers keep their sorting order throughout
  }
}

// ---- the keyboard ----

void LaptopScene6Btn::onTap() {
  if (object().name() != "keyboard") return;
  named("Hand1Anim").setLocalPosition(kHandAway);
  if (auto* box = object().get<BoxCollider2D>()) object().removeComponent(*box);
  object().removeComponent(*this);
  controller().KeyboardSet();
}

void registerLaptopScene6Types(TypeRegistry& registry) {
  registry.add<LaptopScene6>("LaptopScene6")
      .field("NextBtn", &LaptopScene6::NextBtn)
      .op("NextScene", &LaptopScene6::NextScene)
      .op("HomeBtn", &LaptopScene6::HomeBtn)
      .op("ReplayBtn", &LaptopScene6::ReplayBtn);
  registry.add<LaptopScene6Drag>("LaptopScene6Drag")
      .field("offset", &LaptopScene6Drag::offset)
      .field("Sort", &LaptopScene6Drag::Sort)
      .field("Pos", &LaptopScene6Drag::Pos);
  registry.add<LaptopScene6Btn>("LaptopScene6Btn");
}

}  // namespace gc
