#include "phone/mobile_scene1.h"

#include "audio/sound_manager.h"
#include "platform/effects/animation.h"
#include "platform/effects/particles.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween.h"
#include "stage/moves.h"
#include "stage/object_steps.h"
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
constexpr Rect kSprayArea[] = {{-0.07f, 2.84f, -2.65f, 1.38f}};
constexpr float kDropGain = 0.008f;
constexpr int kDrops = 14;
// The dryer starts blowing once it is over the phone.
constexpr Rect kDryArea[] = {{-1.33f, 2.21f, -3.09f, 2.87f}};
// Counted dust pixels that fill the bar.
constexpr int kClothPixels = 8000;

const ToolRow kTools[] = {
    {.tool = ToolMatch::name("Spray"),
     .pressArrow = ArrowStep::at(kPhoneArrow),
     .releaseArrow = ArrowStep::at(kToolArrow),
     .loop = &SoundManager::SpraySound,
     .targets = kSprayArea},
    {.tool = ToolMatch::name("Cloth"),
     .pressArrow = ArrowStep::at(kAwayArrow),
     .releaseArrow = ArrowStep::at(kClothArrow),
     .loop = &SoundManager::BrushSound},
    {.tool = ToolMatch::name("Dryer"),
     .pressArrow = ArrowStep::at(kPhoneArrow),
     .releaseArrow = ArrowStep::at(kToolArrow),
     .targets = kDryArea},
};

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
  bringTool<MobileScene1Drag>(*SprayBtn, named("Spray"), kSprayPlace, kToolArrow);
}

void MobileScene1::SprayBackMove() {
  flyOut(named("Spray"), kSprayGone).onComplete([this] { ClothBtn->setActive(true); });
}

void MobileScene1::ClothBtnPress() {
  bringTool<MobileScene1Drag>(*ClothBtn, named("Cloth"), kClothPlace, kClothArrow, [this] {
    ClothComplete = true;
    MobileScene1CleanCounter = 0;
    FillingObject->setActive(true);
    // The dust wipes only from now on, so nothing rubbed off before the cloth came is lost.
    if (auto* mask = DustCloth->get<PaintMask>()) mask->setEnabled(true);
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
  endTool<MobileScene1Drag>(named("Cloth"));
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
  bringTool<MobileScene1Drag>(*DryerBtn, named("Dryer"), kDryerPlace, kToolArrow);
}

// The dryer sweeps up the phone, down to its foot and back to the middle, blowing.
void MobileScene1::DryerBackMove() {
  startSequence(*this, dryerSweeps());
}

Sequence MobileScene1::dryerSweeps() {
  runParticles(named("SmokeP"), true);
  sounds().PlayLoop1(sounds().MachineSound);
  SceneObject& dryer = named("Dryer");
  for (Vec3 to : {Vec3{3.44f, 2.28f, 0}, Vec3{3.44f, -3.49f, 0}, Vec3{3.44f, 0.56f, 0}})
    co_await tweens().move(dryer, to, 1);
  runParticles(named("SmokeP"), false);
  sounds().StopLoop1();
  taskCelebration();
  co_await flyOut(dryer, kDryerGone);
  finalCelebration();
  NextBtn->setActive(true);
  gameLog("Next Button");
}

// ---- the spray, the cloth and the dryer ----

std::span<const ToolRow> MobileScene1Drag::tools() const {
  return kTools;
}

void MobileScene1Drag::pressed(const ToolRow&) {
  if (tool() == "Spray") runParticles(*object().children()[0], true);
  if (tool() == "Cloth") runAnimation(named("Dust"), true);
}

void MobileScene1Drag::reached(const ToolRow&, size_t) {
  if (tool() == "Spray")
    spray();
  else if (tool() == "Dryer")
    dry();
}

// Over the phone the drops grow until the first is opaque; the next frame ends it.
void MobileScene1Drag::spray() {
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
  StageController::current<MobileScene1>().SprayBackMove();
}

void MobileScene1Drag::dry() {
  MobileScene1::hideArrow();
  finish();
  StageController::current<MobileScene1>().DryerBackMove();
}

void MobileScene1Drag::released(const ToolRow&) {
  if (tool() == "Spray") runParticles(*object().children()[0], false);
  if (tool() == "Cloth") runAnimation(named("Dust"), false);
}

void MobileCollision::onTriggerEnter(SceneObject& other) {
  if (other.name() != "Cloth" || object().tag != "Drops") return;
  if (auto* box = object().get<BoxCollider2D>()) object().removeComponent(*box);
  tweens().color(object(), {1, 1, 1, 0}, 0.3f);
}

void registerMobileScene1Types(TypeRegistry& registry) {
  addProgressRoute({Counted::Wiped, "MobileProcessScene1", &MobileScene1CleanCounter, "MobileProcessScene1"});
  registry.add<MobileScene1>("MobileScene1")
      .base<StageController>()
      .required("NextBtn")
      .field("SprayBtn", &MobileScene1::SprayBtn)
      .required()
      .field("ClothBtn", &MobileScene1::ClothBtn)
      .required()
      .field("DryerBtn", &MobileScene1::DryerBtn)
      .required()
      .field("DustCloth", &MobileScene1::DustCloth)
      .required()
      .field("ClothComplete", &MobileScene1::ClothComplete)
      .field("totalTime", &MobileScene1::totalTime)
      .field("FillingObject", &MobileScene1::FillingObject)
      .required()
      .op("SprayBtnPress", &MobileScene1::SprayBtnPress)
      .op("ClothBtnPress", &MobileScene1::ClothBtnPress)
      .op("DryerBtnPress", &MobileScene1::DryerBtnPress);
  registry.add<MobileScene1Drag>("MobileScene1Drag").base<ToolDrag>();
  registry.add<MobileCollision>("MobileCollision");
}

}  // namespace gc
