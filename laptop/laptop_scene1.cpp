#include "laptop/laptop_scene1.h"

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

// Every tool flies in springily from its button and out, with a wind-up, to the right.
constexpr Vec3 kBrushPlace{4.94f, -2.05f, 0};
constexpr Vec3 kSprayPlace{4.92f, -0.28f, 0};
constexpr Vec3 kClothPlace{5.56f, -2.3f, 0};
constexpr Vec3 kGone{12.8f, -2.4f, 0};
// Where the arrow points: at the brush and the spray waiting, at the screen while
// spraying, at the cloth waiting.
constexpr Vec2 kToolArrow{5.44f, 0.64f};
constexpr Vec2 kScreenArrow{-0.33f, 1.37f};
constexpr Vec2 kClothArrow{5.44f, -1.14f};
// Counted pixels that fill the bar.
constexpr int kBrushPixels = 600;
constexpr int kClothPixels = 1500;
// The spray works over the screen; each frame there the drops gain this much alpha.
constexpr Rect kScreen[] = {{-3.42f, 2.86f, -2.12f, 1.91f}};
// From fully clear, a drop needs about 125 frames of spraying to become opaque (1 / 0.008).
constexpr float kDropGain = 0.008f;

const ToolRow kTools[] = {
    {.tool = ToolMatch::name("Brush"),
     .pressArrow = ArrowStep::hide(),
     .releaseArrow = ArrowStep::at(kToolArrow),
     .loop = &SoundManager::BrushSound},
    {.tool = ToolMatch::name("Spray"),
     .pressArrow = ArrowStep::at(kScreenArrow),
     .releaseArrow = ArrowStep::at(kToolArrow),
     .loop = &SoundManager::SpraySound,
     .targets = kScreen},
    {.tool = ToolMatch::name("Cloth"),
     .pressArrow = ArrowStep::hide(),
     .releaseArrow = ArrowStep::at(kClothArrow),
     .loop = &SoundManager::BrushSound},
};

// The particles sit on the spray's first child, so that child has to exist; the result may be
// null, and callers test it.
ParticleSystem* mist(SceneObject& spray) {
  return spray.children()[0]->get<ParticleSystem>();
}

}  // namespace

// ---- the stage ----

void LaptopScene1::stageStart() {
  // The buttons and the bar are hidden before the sequence starts, since each is shown again by a
  // later step of the chain.
  totalTime = 0;
  LaptopScene1CleanCounter = 0;
  brushComplete = false;
  ClothComplete = false;
  for (SceneObject* o : {SprayBtn, BrushBtn, ClothBtn, FillingObject}) o->setActive(false);
  startSequence(*this, BrushBtnAL());
}

Sequence LaptopScene1::BrushBtnAL() {
  co_await wait(0.5f);
  BrushBtn->setActive(true);
}

void LaptopScene1::BrushBtnPress() {
  // The callback runs on arrival. Despite its name, brushComplete means that the brush is in play:
  // it picks the bar's target and is cleared when the wiping is done.
  bringTool<LaptopScene1Drag>(*BrushBtn, named("Brush"), kBrushPlace, kToolArrow, [this] {
    brushComplete = true;
    dustInPlay(*DustBrush);
  });
}

// A wiping tool has arrived: its dust counts from nothing, shimmers and takes wiping.
void LaptopScene1::dustInPlay(SceneObject& dust) {
  // Without this reset the cloth would start with the brush's count: 600 pixels left over would
  // already fill 600 / 1500 = 0.4 of its bar.
  LaptopScene1CleanCounter = 0;
  FillingObject->setActive(true);
  if (auto* mask = dust.get<PaintMask>()) mask->setEnabled(true);
  runAnimation(dust, true);
}

void LaptopScene1::BrushBack() {
  taskCelebration();
  // The spray's button waits for the end of the flight, so the brush is gone before the next tool
  // can be called.
  flyOut(named("Brush"), kGone).onComplete([this] { SprayBtn->setActive(true); });
}

void LaptopScene1::SprayBtnPress() {
  // No arrival callback here: the spray has no dust to arm, and its progress is kept in the drops'
  // alpha instead of the bar.
  bringTool<LaptopScene1Drag>(*SprayBtn, named("Spray"), kSprayPlace, kToolArrow);
}

void LaptopScene1::SprayBackMove() {
  taskCelebration();
  flyOut(named("Spray"), kGone).onComplete([this] { ClothBtn->setActive(true); });
}

void LaptopScene1::ClothBtnPress() {
  bringTool<LaptopScene1Drag>(*ClothBtn, named("Cloth"), kClothPlace, kClothArrow, [this] {
    ClothComplete = true;
    dustInPlay(*DustCloth);
  });
}

void LaptopScene1::ClothBack() {
  taskCelebration();
  flyOut(named("Cloth"), kGone).onComplete([this] {
    finalCelebration();
    NextBtn->setActive(true);
  });
}

void LaptopScene1::CleaningCheking() {
  // totalTime holds a number of pixels, not a time. With neither tool in play the method returns
  // early, which also keeps the division below from using the zero set at the start.
  if (brushComplete)
    totalTime = kBrushPixels;
  else if (ClothComplete)
    totalTime = kClothPixels;
  else
    return;
  // The casts keep the fraction: 300 pixels of the brush's 600 give 0.5, where integer division
  // would give 0 until the bar was full.
  setFill(float(LaptopScene1CleanCounter) / float(totalTime));
}

// While the finger is held, a full bar ends the brush or the cloth.
void LaptopScene1::onUpdate() {
  // If the finger lifts just as the bar fills, the tool stays in play until a finger is held
  // again.
  if (!input().pointerHeld() || !(brushComplete || ClothComplete) || fill() < 1) return;
  if (brushComplete) {
    dustDone(named("Brush"), *DustBrush);
    // Cleared at once so that the next frame does not end the brush a second time while it flies
    // out.
    brushComplete = false;
    BrushBack();
  } else if (ClothComplete) {
    // Takes away whatever drops the cloth did not touch, as the full bar counts dust pixels and
    // not drops.
    Drops->setActive(false);
    dustDone(named("Cloth"), *DustCloth);
    ClothComplete = false;
    ClothBack();
  }
}

void LaptopScene1::dustDone(SceneObject& tool, SceneObject& dust) {
  // The finger is still down at this point, so no release has stopped the wiping loop; it has to
  // be stopped here.
  sounds().StopLoop1();
  if (auto* drag = tool.get<LaptopScene1Drag>()) removeTouch(*drag);
  // Emptied after the caller has seen it full, so the next wiping tool starts from an empty bar.
  setFill(0);
  dust.setActive(false);
  FillingObject->setActive(false);
}

// ---- the brush, the spray and the cloth ----

std::span<const ToolRow> LaptopScene1Drag::tools() const {
  return kTools;
}

// The dust shimmers while its tool is held; released() undoes what is started here.
void LaptopScene1Drag::pressed(const ToolRow&) {
  if (tool() == "Brush") runAnimation(named("BrushDust"), true);
  if (tool() == "Cloth") runAnimation(named("ClothDust"), true);
  if (tool() == "Spray")
    if (auto* m = mist(object())) m->play();
}

// The spray over the screen: the drops grow until the first is opaque.
void LaptopScene1Drag::reached(const ToolRow&, size_t) {
  // The first drop stands for all eight, which gain alpha in step. The call that finds it opaque
  // adds nothing more and falls through to the ending below.
  if (colorOf(named("WDrop1")).a < 1) {
    for (int i = 1; i <= 8; ++i) {
      SceneObject& drop = named("WDrop", i);
      setColor(drop, {1, 1, 1, colorOf(drop).a + kDropGain});
    }
    return;
  }
  sounds().StopLoop1();
  LaptopScene1::hideArrow();
  if (auto* m = mist(object())) m->stop();
  // The drag is ended before the controller sends the spray away, so the finger and the flight do
  // not both move it.
  finish();
  StageController::current<LaptopScene1>().SprayBackMove();
}

void LaptopScene1Drag::released(const ToolRow&) {
  if (tool() == "Brush") runAnimation(named("BrushDust"), false);
  if (tool() == "Cloth") runAnimation(named("ClothDust"), false);
  if (tool() == "Spray")
    if (auto* m = mist(object())) m->stop();
}

// Both tests are needed: the object must itself be a drop, and what entered it must be the cloth,
// so the brush and the spray leave drops alone.
void Collision::onTriggerEnter(SceneObject& other) {
  if (object().tag == "Drops" && other.name() == "Cloth") object().destroy();
}

void registerLaptopScene1Types(TypeRegistry& registry) {
  addProgressRoute({Counted::Wiped, "LaptopScene1", &LaptopScene1CleanCounter, "LaptopScene1"});
  registry.add<LaptopScene1>("LaptopScene1")
      .base<StageController>()
      .required("NextBtn")
      .field("SprayBtn", &LaptopScene1::SprayBtn)
      .required()
      .field("BrushBtn", &LaptopScene1::BrushBtn)
      .required()
      .field("ClothBtn", &LaptopScene1::ClothBtn)
      .required()
      .field("brushComplete", &LaptopScene1::brushComplete)
      .field("ClothComplete", &LaptopScene1::ClothComplete)
      .field("totalTime", &LaptopScene1::totalTime)
      .field("DustBrush", &LaptopScene1::DustBrush)
      .required()
      .field("DustCloth", &LaptopScene1::DustCloth)
      .required()
      .field("FillingObject", &LaptopScene1::FillingObject)
      .required()
      .field("Drops", &LaptopScene1::Drops)
      .required()
      .op("BrushBtnPress", &LaptopScene1::BrushBtnPress)
      .op("SprayBtnPress", &LaptopScene1::SprayBtnPress)
      .op("ClothBtnPress", &LaptopScene1::ClothBtnPress);
  registry.add<LaptopScene1Drag>("LaptopScene1Drag").base<ToolDrag>();
  registry.add<Collision>("Collision");
}

}  // namespace gc
