#include "laptop/laptop_scene2.h"

#include <cmath>

#include "audio/sound_manager.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/tween/tween.h"

namespace gc {

namespace {

struct Area {
  float minX, maxX, minY, maxY;
  bool holds(Vec3 p) const { return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY; }
};

// Per screw n (index n - 1): where the arrow points while the screwdriver is carried,
// the area that takes it, and where the screw flies off to (local).
struct ScrewPlace {
  Vec2 arrow;
  Area area;
  Vec3 exit;
  ClassValue<bool>* flag;
};
const ScrewPlace kScrews[4] = {
    {{-3.24f, 3.12f}, {-4.49f, -1.73f, 0.94f, 3.43f}, {-12.87f, 2.64f, 0}, &LaptopScene2::Screw1},
    {{3.1f, 3.12f}, {2.12f, 4.32f, 1.13f, 3.17f}, {12.64f, -1.05f, 0}, &LaptopScene2::Screw2},
    {{3.3f, -0.5f}, {2.54f, 4.74f, -2.12f, -0.4f}, {12.64f, -0.64f, 0}, &LaptopScene2::Screw3},
    {{-3.46f, -0.5f}, {-4.21f, -2.08f, -2.25f, -0.56f}, {-12.91f, -1.05f, 0}, &LaptopScene2::Screw4},
};
constexpr Vec2 kScrewdriverArrow{-4.95f, -0.08f};
constexpr Vec2 kPliersArrow{5.21f, 0.4f};
constexpr Vec2 kBrokenPartArrow{0.07f, 1.16f};
constexpr Area kBrokenPart{-2.97f, 2.5f, -0.96f, 1.76f};

LaptopScene2& controller() {
  return StageController::on<LaptopScene2>("LaptopScene2");
}

}  // namespace

// ---- the stage ----

void LaptopScene2::stageStart() {
  ScrewButton->setActive(false);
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
  ScrewButton->setActive(false);
  sounds().PlayEffect(sounds().buttonClick);
  tweens()
      .move(named("ScrerwDriver"), {-5.19f, -1.12f, 0}, 1)
      .ease(Ease::OutElastic, 0.5f, 0.5f)
      .onComplete([this] { screwdriverReady(); });
}

void LaptopScene2::screwdriverReady() {
  downArrow(kScrewdriverArrow.x, kScrewdriverArrow.y);
  named("ScrerwDriver").add<LaptopScene2Drag>();
}

void LaptopScene2::Screw1Set() {
  int n = ScrewCounter;
  SceneObject& seated = named("ScrerwDriverSet", n);
  seated.add<DragRotation>();
  if (auto* circle = seated.get<CircleCollider2D>()) circle->radius = 0.75f;
  SceneObject& barBg = named("ScrewFillBg", n);
  for (SceneObject* o : {&seated, seated.children()[0].get(), &barBg, barBg.children()[0].get()})
    setColor(*o, {1, 1, 1, 1});
}

void LaptopScene2::ScrewDriverFinalback() {
  int n = ScrewCounter;
  SceneObject& seated = named("ScrerwDriverSet", n);
  SceneObject& barBg = named("ScrewFillBg", n);
  setColor(seated, {1, 1, 0, 0});
  for (SceneObject* o : {seated.children()[0].get(), &barBg, barBg.children()[0].get()})
    setColor(*o, {1, 1, 1, 0});
  ScrewPos = kScrews[n - 1].exit;
  tweens().localMove(named("Screw", n), ScrewPos, 0.5f).ease(Ease::InElastic, 0.25f, 0.25f);
  setColor(named("ScrerwDriver"), {1, 1, 1, 1});
  ScrewCounter = ScrewCounter + 1;
  if (ScrewCounter > 4) {
    taskCelebration();
    ScewDriverBackMove();
    return;
  }
  tweens()
      .move(named("ScrerwDriver"), {-5.27f, -1.29f, 0}, 1)
      .ease(Ease::InElastic, 0.5f, 0.5f)
      .onComplete([this] {
        *kScrews[ScrewCounter - 1].flag = true;
        screwdriverReady();
      });
}

void LaptopScene2::ScewDriverBackMove() {
  tweens()
      .move(named("ScrerwDriver"), {-13.34f, -1.07f, 0}, 1)
      .ease(Ease::InElastic, 0.5f, 0.5f)
      .onComplete([] {
        tweens()
            .move(named("Plyer1"), {5.08f, -1.39f, 0}, 1)
            .ease(Ease::OutElastic, 0.5f, 0.5f)
            .onComplete([] {
              downArrow(kPliersArrow.x, kPliersArrow.y);
              named("Plyer1").add<LaptopScene2Drag>();
            });
      });
}

void LaptopScene2::PlyerPick() {
  tweens().jump(named("Plyer1"), {0.3f, 2.69f, 0}, 1.5f, 1, 0.5f).onComplete([this] {
    SceneObject& pliers = named("Plyer1");
    named("BrokenScreen").setParent(&pliers);
    tweens().move(pliers, {16.78f, 2.69f, 0}, 1).ease(Ease::InElastic, 0.5f, 0.5f).onComplete([this] {
      taskCelebration();
      named("Hand1Anim").setLocalPosition({0.24f, -2.05f, 0});
      named("keyboard").add<KeyBoardBtn>();
    });
  });
  startSequence(*this, PlyerSortingOrders());
}

Sequence LaptopScene2::PlyerSortingOrders() {
  co_await wait(0.25f);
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

void LaptopScene2Drag::pressed() {
  if (tool() == "ScrerwDriver") {
    Vec2 a = kScrews[LaptopScene2::ScrewCounter - 1].arrow;
    LaptopScene2::downArrow(a.x, a.y);
    setSortingOrder(50);
  } else if (tool() == "Plyer1") {
    LaptopScene2::downArrow(kBrokenPartArrow.x, kBrokenPartArrow.y);
    setSortingOrder(50);
  }
}

void LaptopScene2Drag::dragged() {
  Vec3 p = object().position();
  if (tool() == "ScrerwDriver") {
    for (const ScrewPlace& screw : kScrews) {
      if (!screw.area.holds(p) || !*screw.flag) continue;
      LaptopScene2::hideArrow();
      finish();
      setColor(object(), {1, 1, 1, 0});
      controller().Screw1Set();
      *screw.flag = false;
      return;
    }
  } else if (tool() == "Plyer1") {
    if (!kBrokenPart.holds(p)) return;
    LaptopScene2::hideArrow();
    finish();
    controller().PlyerPick();
  }
}

void LaptopScene2Drag::released() {
  if (tool() == "ScrerwDriver")
    LaptopScene2::downArrow(kScrewdriverArrow.x, kScrewdriverArrow.y);
  else if (tool() == "Plyer1")
    LaptopScene2::downArrow(kPliersArrow.x, kPliersArrow.y);
  restore();
}

// ---- turning a screw ----

// Degrees per radian, as the game has always turned by.
constexpr float kRad2Deg = 57.29578f;

float DragRotation::pointerAngle() const {
  Vec3 centre = camera().worldToScreen(object().position());
  Vec2 d = input().pointerPosition() - Vec2{centre.x, centre.y};
  return std::atan2(d.y, d.x) * kRad2Deg;
}

void DragRotation::onPointerDown() {
  Vec3 right = object().rotation().rotate({1, 0, 0});
  float own = std::atan2(right.y, right.x) * kRad2Deg;
  baseAngle = pointerAngle() - own;
  stop = false;
  ActionDownEvent.raise();
}

void DragRotation::onDrag() {
  if (stop) return;
  float a = pointerAngle();
  if (flag1 == 0) {
    vpos = object().eulerAngles();
    flag1 = 1;
  }
  if (!nearlyEqual(object().eulerAngles(), vpos)) {
    SceneObject& bar = named("ScrewFill", LaptopScene2::ScrewCounter);
    Vec3 s = bar.localScale();
    if (s.x <= 1) {
      bar.setLocalScale({s.x + 0.01f, 1, 1});
      sounds().PlayEffectDrag(sounds().ScrewSound);
    } else {
      setColor(*object().children()[0], {1, 1, 1, 0});
      object().setLocalEulerAngles({0, 0, 0});
      if (auto* circle = object().get<CircleCollider2D>()) object().removeComponent(*circle);
      object().removeComponent(*this);
      controller().ScrewDriverFinalback();
    }
    flag1 = 0;
    flag2 = 0;
  }
  object().setEulerAngles({0, 0, a - baseAngle});
  ActionMoveEvent.raise();
}

void DragRotation::onPointerUp() {
  input().cursorVisible = true;
  stop = true;
  ActionUpEvent.raise();
}

// ---- the keyboard ----

void KeyBoardBtn::onTap() {
  if (object().name() != "keyboard") return;
  named("Hand1Anim").setLocalPosition({-17.90555f, -2.05f, 0});
  if (auto* box = object().get<BoxCollider2D>()) object().removeComponent(*box);
  object().removeComponent(*this);
  controller().KeyBoardOpen();
}

void registerLaptopScene2Types(TypeRegistry& registry) {
  registry.add<LaptopScene2>("LaptopScene2")
      .field("ScrewButton", &LaptopScene2::ScrewButton)
      .field("ScrewPos", &LaptopScene2::ScrewPos)
      .field("NextBtn", &LaptopScene2::NextBtn)
      .op("scew_DriverButton", &LaptopScene2::scew_DriverButton)
      .op("NextScene", &LaptopScene2::NextScene)
      .op("HomeBtn", &LaptopScene2::HomeBtn)
      .op("ReplayBtn", &LaptopScene2::ReplayBtn);
  registry.add<LaptopScene2Drag>("LaptopScene2Drag")
      .field("offset", &LaptopScene2Drag::offset)
      .field("Sort", &LaptopScene2Drag::Sort)
      .field("Pos", &LaptopScene2Drag::Pos);
  registry.add<DragRotation>("DragRotation")
      .field("baseAngle", &DragRotation::baseAngle)
      .field("flag1", &DragRotation::flag1)
      .field("vpos", &DragRotation::vpos)
      .field("stop", &DragRotation::stop);
  registry.add<KeyBoardBtn>("KeyBoardBtn");
}

}  // namespace gc
