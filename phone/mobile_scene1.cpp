#include "phone/mobile_scene1.h"

#include "audio/sound_manager.h"
#include "platform/effects/animation.h"
#include "platform/effects/particles.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween.h"
#include "stage/paint_mask.h"

namespace gc {

namespace {

// Where each tool waits beside the phone, and where it leaves to, off the right edge.
constexpr Vec3 kSprayPlace{4.87f, -1.74f, 0};
constexpr Vec3 kClothPlace{4.72f, -2.71f, 0};
constexpr Vec3 kDryerPlace{5.05f, -1.07f, 0};
constexpr Vec3 kSprayGone{14.02f, -0.69f, 0};
constexpr Vec3 kClothGone{14.18f, -2.8f, 0};
constexpr Vec3 kDryerGone{14.38f, -2.04f, 0};
// Where the arrow points: above the spray and the dryer waiting, above the cloth waiting,
// at the phone while a tool is carried, and away (off the screen) while the cloth wipes.
constexpr Vec2 kToolArrow{4.84f, 0.67f};
constexpr Vec2 kClothArrow{4.81f, -0.81f};
constexpr Vec2 kPhoneArrow{-0.02f, 0.8f};
constexpr Vec2 kAwayArrow{20, 0.8f};
// The spray works over the phone; each frame there the drops gain this much alpha.
constexpr float kSprayMinX = -0.07f, kSprayMaxX = 2.84f, kSprayMinY = -2.65f, kSprayMaxY = 1.38f;
constexpr float kDropGain = 0.008f;
constexpr int kDrops = 14;
// The dryer starts blowing once it is over the phone.
constexpr float kDryMinX = -1.33f, kDryMaxX = 2.21f, kDryMinY = -3.09f, kDryMaxY = 2.87f;
// Counted dust pixels that fill the bar.
constexpr int kClothPixels = 8000;

Tween flyIn(SceneObject& tool, Vec3 place) {
  return tweens().move(tool, place, 1).ease(Ease::OutElastic, 0.5f, 0.5f);
}

Tween flyOut(SceneObject& tool, Vec3 gone) {
  return tweens().move(tool, gone, 1).delay(0).ease(Ease::InElastic, 0.5f, 0.5f);
}

void runAnimation(SceneObject& o, bool on) {
  if (auto* a = o.get<Animation>()) {
    a->setEnabled(on);
    if (!on) a->reset();
  }
}

void runParticles(SceneObject& o, bool on) {
  if (auto* p = o.get<ParticleSystem>()) on ? p->play() : p->stop();
}

void endTool(SceneObject& tool) {
  if (auto* drag = tool.get<MobileScene1Drag>()) tool.removeComponent(*drag);
  if (auto* box = tool.get<BoxCollider2D>()) tool.removeComponent(*box);
}

MobileScene1& controller() {
  return StageController::on<MobileScene1>("MobileProcessScene1");
}

}  // namespace

// ---- the stage ----

void MobileScene1::stageStart() {
  for (SceneObject* o : {SprayBtn, ClothBtn, DryerBtn, FillingObject}) o->setActive(false);
  ClothComplete = false;
  MobileScene1CleanCounter = 0;
  DustCloth->setActive(true);
  startSequence(*this, SprayBtnShow());
}

Sequence MobileScene1::SprayBtnShow() {
  co_await wait(0.5f);
  SprayBtn->setActive(true);
}

void MobileScene1::SprayBtnPress() {
  sounds().PlayEffect(sounds().buttonClick);
  SprayBtn->setActive(false);
  flyIn(named("Spray"), kSprayPlace).onComplete([] {
    downArrow(kToolArrow.x, kToolArrow.y);
    named("Spray").add<MobileScene1Drag>();
  });
}

void MobileScene1::SprayBackMove() {
  flyOut(named("Spray"), kSprayGone).onComplete([this] { ClothBtn->setActive(true); });
}

void MobileScene1::ClothBtnPress() {
  sounds().PlayEffect(sounds().buttonClick);
  ClothBtn->setActive(false);
  flyIn(named("Cloth"), kClothPlace).onComplete([this] {
    ClothComplete = true;
    MobileScene1CleanCounter = 0;
    FillingObject->setActive(true);
    // The dust wipes only from now on, so nothing rubbed off before the cloth came is lost.
    if (auto* mask = DustCloth->get<PaintMask>()) mask->setEnabled(true);
    downArrow(kClothArrow.x, kClothArrow.y);
    named("Cloth").add<MobileScene1Drag>();
  });
}

void MobileScene1::CleaningCheking() {
  if (!ClothComplete) return;
  totalTime = kClothPixels;
  setFill(float(MobileScene1CleanCounter) / float(totalTime));
}

void MobileScene1::onUpdate() {
  if (!input().pointerHeld() || !ClothComplete || fill() < 1) return;
  sounds().StopLoop1();
  endTool(named("Cloth"));
  setFill(0);
  DustCloth->setActive(false);
  FillingObject->setActive(false);
  ClothComplete = false;
  ClothBack();
}

void MobileScene1::ClothBack() {
  taskCelebration();
  flyOut(named("Cloth"), kClothGone).onComplete([this] { DryerBtn->setActive(true); });
}

void MobileScene1::DryerBtnPress() {
  sounds().PlayEffect(sounds().buttonClick);
  DryerBtn->setActive(false);
  flyIn(named("Dryer"), kDryerPlace).onComplete([] {
    downArrow(kToolArrow.x, kToolArrow.y);
    named("Dryer").add<MobileScene1Drag>();
  });
}

// The dryer sweeps up the phone, down to its foot and back to the middle, blowing.
void MobileScene1::DryerBackMove() {
  runParticles(named("SmokeP"), true);
  sounds().PlayLoop1(sounds().MachineSound);
  SceneObject& dryer = named("Dryer");
  tweens().move(dryer, {3.44f, 2.28f, 0}, 1).onComplete([this] {
    tweens().move(named("Dryer"), {3.44f, -3.49f, 0}, 1).onComplete([this] {
      tweens().move(named("Dryer"), {3.44f, 0.56f, 0}, 1).onComplete([this] {
        runParticles(named("SmokeP"), false);
        sounds().StopLoop1();
        taskCelebration();
        DryerBack();
      });
    });
  });
}

void MobileScene1::DryerBack() {
  tweens().move(named("Dryer"), kDryerGone, 1).ease(Ease::InElastic, 0.5f, 0.5f).onComplete([this] {
    finalCelebration();
    NextBtn->setActive(true);
    gameLog("Next Button");
  });
}

// ---- the spray, the cloth and the dryer ----

void MobileScene1Drag::pressed() {
  if (tool() == "Spray") {
    sounds().PlayLoop1(sounds().SpraySound);
    MobileScene1::downArrow(kPhoneArrow.x, kPhoneArrow.y);
    setSortingOrder(50);
    runParticles(*object().children()[0], true);
  } else if (tool() == "Cloth") {
    sounds().PlayLoop1(sounds().BrushSound);
    runAnimation(named("Dust"), true);
    MobileScene1::downArrow(kAwayArrow.x, kAwayArrow.y);
    setSortingOrder(50);
  } else if (tool() == "Dryer") {
    MobileScene1::downArrow(kPhoneArrow.x, kPhoneArrow.y);
    setSortingOrder(50);
  }
}

void MobileScene1Drag::dragged() {
  if (tool() == "Spray")
    spray();
  else if (tool() == "Dryer")
    dry();
}

void MobileScene1Drag::spray() {
  Vec3 p = object().position();
  if (!(p.x > kSprayMinX && p.y > kSprayMinY && p.x < kSprayMaxX && p.y < kSprayMaxY)) return;
  if (colorOf(named("Drop1")).a < 1) {
    for (int i = 1; i <= kDrops; ++i) {
      SceneObject& drop = named("Drop", i);
      setColor(drop, {1, 1, 1, colorOf(drop).a + kDropGain});
    }
    return;
  }
  sounds().StopLoop1();
  MobileScene1::hideArrow();
  runParticles(*object().children()[0], false);
  finish();
  controller().SprayBackMove();
}

void MobileScene1Drag::dry() {
  Vec3 p = object().position();
  if (!(p.x > kDryMinX && p.y > kDryMinY && p.x < kDryMaxX && p.y < kDryMaxY)) return;
  MobileScene1::hideArrow();
  finish();
  controller().DryerBackMove();
}

void MobileScene1Drag::released() {
  if (tool() == "Spray") {
    sounds().StopLoop1();
    MobileScene1::downArrow(kToolArrow.x, kToolArrow.y);
    runParticles(*object().children()[0], false);
  } else if (tool() == "Cloth") {
    sounds().StopLoop1();
    runAnimation(named("Dust"), false);
    MobileScene1::downArrow(kClothArrow.x, kClothArrow.y);
  } else if (tool() == "Dryer") {
    MobileScene1::downArrow(kToolArrow.x, kToolArrow.y);
  }
  restore();
}

void MobileCollision::onTriggerEnter(SceneObject& other) {
  if (other.name() != "Cloth" || object().tag != "Drops") return;
  if (auto* box = object().get<BoxCollider2D>()) object().removeComponent(*box);
  tweens().color(object(), {1, 1, 1, 0}, 0.3f);
}

void registerMobileScene1Types(TypeRegistry& registry) {
  registry.add<MobileScene1>("MobileScene1")
      .field("SprayBtn", &MobileScene1::SprayBtn)
      .field("ClothBtn", &MobileScene1::ClothBtn)
      .field("DryerBtn", &MobileScene1::DryerBtn)
      .field("DustCloth", &MobileScene1::DustCloth)
      .field("ClothComplete", &MobileScene1::ClothComplete)
      .field("totalTime", &MobileScene1::totalTime)
      .field("FillingObject", &MobileScene1::FillingObject)
      .field("NextBtn", &MobileScene1::NextBtn)
      .op("SprayBtnPress", &MobileScene1::SprayBtnPress)
      .op("ClothBtnPress", &MobileScene1::ClothBtnPress)
      .op("DryerBtnPress", &MobileScene1::DryerBtnPress)
      .op("NextScene", &MobileScene1::NextScene)
      .op("HomeBtn", &MobileScene1::HomeBtn)
      .op("ReplayBtn", &MobileScene1::ReplayBtn);
  registry.add<MobileScene1Drag>("MobileScene1Drag")
      .field("offset", &MobileScene1Drag::offset)
      .field("Sort", &MobileScene1Drag::Sort)
      .field("Pos", &MobileScene1Drag::Pos);
  registry.add<MobileCollision>("MobileCollision");
}

}  // namespace gc
