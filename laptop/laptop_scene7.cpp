#include "laptop/laptop_scene7.h"

#include <string>

#include "audio/sound_manager.h"
#include "platform/data/scene_loader.h"
#include "platform/effects/animation.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite.h"
#include "platform/services/settings.h"
#include "platform/tween/tween.h"
#include "platform/ui/elements.h"
#include "stage/frame_buttons.h"
#include "stage/moves.h"
#include "stage/tool_arrival.h"

namespace gc {

namespace {

// The brush waits off the left edge, works from the laptop's left, and leaves the same way.
constexpr Vec3 kBrushAway{-14.34f, -1.65f, 0};
constexpr Vec3 kBrushPlace{-5.29f, -1.86f, 0};
// Where the arrow points: at the waiting brush, at the laptop while the brush is held.
constexpr Vec2 kBrushArrow{-4.76f, 0.67f};
constexpr Vec2 kLaptopArrow{-0.19f, -0.74f};
// The brush over the laptop paints; each paint step fades the old look this much.
constexpr Rect kLaptop[] = {{-3.77f, 3.47f, -3.31f, 2.38f}};
constexpr float kFadeStep = 0.01f;
// Painted pixels (fill-bar painting) that fill the bar.
constexpr int kPaintPixels = 500;
constexpr Vec3 kPressedScale{0.8000001f, 0.8000001f, 0.8000001f};

// "PaintBrush" is the fill-bar path's brush, which paints through the paint mask.
const ToolRow kTools[] = {
    {.tool = ToolMatch::name("PaintBrush")},
    {.tool = ToolMatch::name("PaintBrushD"),
     .pressArrow = ArrowStep::at(kLaptopArrow),
     .releaseArrow = ArrowStep::at(kBrushArrow),
     .targets = kLaptop},
};

// "LaptopProcess/Scene6/wallpprs/" + 2; a number the art does not have is a scene-data error.
const Sprite& numberedSprite(const char* folder, int n) {
  return spriteByPath(folder + std::to_string(n));
}

void setSprite(SceneObject& o, const Sprite& s) {
  o.get<SpriteRenderer>()->sprite = &s;
}

// A colour or wallpaper button that can be pressed pulses; the one in use stands still.
void setLive(SceneObject& button, bool live) {
  button.get<Button>()->interactable = live;
  if (auto* a = button.get<Animation>()) a->setEnabled(live);
}

// The button of the shown sprite's number ("1", "2", "3") goes still, the other two live.
// Returns the number, or 0 when the name is none of them.
int markShown(const SpriteRenderer& shown, std::string_view buttons) {
  const std::string& name = shown.sprite ? shown.sprite->name : std::string();
  int k = (name == "1") ? 1 : (name == "2") ? 2 : (name == "3") ? 3 : 0;
  if (k == 0) return 0;
  for (int n = 1; n <= 3; ++n) setLive(named(buttons, n), n != k);
  return k;
}

}  // namespace

// ---- the stage ----

void LaptopScene7::stageStart() {
  if (SceneObject* brush = Engine::current().find("PaintBrushD"))
    if (auto* box = brush->get<BoxCollider2D>()) brushBox = {box->size, box->offset};
  for (SceneObject* o : {RateBtn, HomeBtn, ReplayBtn}) o->setActive(false);
  // The end screen's Home and Replay are all that is left to do: they leave at once.
  for (SceneObject* o : {HomeBtn, ReplayBtn}) ConfirmExit::leaveAtOnce(*o);
  Deco1 = false;
  Deco2 = false;
  DecoAll = false;
  DoneShow = false;
  PaintCounter = 0;
  DoneBtn->setActive(false);
  FillinObject->setActive(false);
  ScreenDecoBtns->setActive(true);
  Paints->setActive(true);
}

void LaptopScene7::PaintBtn(int PaintNum) {
  sounds().PlayEffect(sounds().buttonClick);
  LaptopColor = PaintNum;
  // The pressed button stands still, smaller; a press from elsewhere (a test) has none.
  if (SceneObject* pressed = input().selectedUI()) {
    if (auto* a = pressed->get<Animation>()) a->setEnabled(false);
    pressed->setLocalScale(kPressedScale);
    if (auto* b = pressed->get<Button>()) b->interactable = false;
  }
  for (SceneObject* o : {Paints, ScreenDecoBtns, DoneBtn}) o->setActive(false);
  setSprite(named("Laptop2"), numberedSprite("LaptopProcess/Scene6/laptop colors/", PaintNum));
  SceneObject& brush = named("PaintBrushD");
  brush.setPosition(kBrushAway);
  setSprite(brush, numberedSprite("LaptopProcess/Scene6/", PaintNum));
  // A finished painting took the brush's collider; a brush that comes back needs one, or
  // the child could never pick it up and the stage would stand still with every button gone.
  if (!brush.get<BoxCollider2D>()) {
    auto& box = brush.add<BoxCollider2D>();
    box.size = brushBox.size;
    box.offset = brushBox.offset;
  }
  toolArrives<LaptopScene7Drag>(brush, kBrushPlace, kBrushArrow);
}

void LaptopScene7::PaintBrushBack() {
  SceneObject& laptop = named("Laptop");
  laptop.setPosition({0, -0.7f, 0});
  laptop.setLocalScale({0.8f, 0.8f, 0.8f});
  setSprite(laptop, numberedSprite("LaptopProcess/Scene6/laptop colors/", LaptopColor));
  setColor(laptop, {1, 1, 1, 1});
  taskCelebration();
  flyOut(named("PaintBrushD"), kBrushAway).onComplete([this] {
    Deco1 = true;
    Paints->setActive(true);
    ScreenDecoBtns->setActive(true);
    markShown(*named("Laptop").get<SpriteRenderer>(), "ColorBrushBtn");
    if (DoneShow) DoneBtn->setActive(true);
  });
}

void LaptopScene7::ScreenDecoButtonPress(int WallpaperNum) {
  gameLog(std::to_string(WallpaperNum));
  taskCelebration();
  SceneObject& wallpaper = named("Wallpaper");
  setColor(wallpaper, {1, 1, 1, 1});
  setSprite(wallpaper, numberedSprite("LaptopProcess/Scene6/wallpprs/", WallpaperNum));
  Deco2 = true;
  if (DoneShow) DoneBtn->setActive(true);
  if (int k = markShown(*wallpaper.get<SpriteRenderer>(), "WallpaperBtn"))
    named("WallpaperBtn", k).setLocalScale(kPressedScale);
}

void LaptopScene7::PaintCheking() {
  if (!brushComplete) return;
  totalTime = kPaintPixels;
  setFill(float(PaintCounter) / float(totalTime));
}

void LaptopScene7::onUpdate() {
  if (input().pointerHeld() && brushComplete && fill() >= 1) {
    FillinObject->setActive(false);
    SceneObject& brush = named("PaintBrush");
    if (auto* drag = brush.get<LaptopScene7Drag>()) brush.removeComponent(*drag);
    if (auto* box = brush.get<BoxCollider2D>()) brush.removeComponent(*box);
    brushComplete = false;
  }
  if (!DecoAll && Deco1 && Deco2) {
    DoneShow = true;
    DoneBtn->setActive(true);
    DecoAll = true;
  }
}

void LaptopScene7::DoneButton() {
  settings().setInt("Select", 1);
  finalCelebration();
  for (SceneObject* o : {DoneBtn, Paints, SettingBtn}) o->setActive(false);
  for (SceneObject* o : {HomeBtn, ReplayBtn, RateBtn}) o->setActive(true);
  ScreenDecoBtns->setActive(false);
}

// ---- the brushes ----

std::span<const ToolRow> LaptopScene7Drag::tools() const {
  return kTools;
}

// A still brush does not paint: flag2 (painted since the brush last moved) is cleared
// only when the brush stands elsewhere than at the last look.
void LaptopScene7Drag::beforeMove(const ToolRow&) {
  if (flag1 == 0) {
    myPos = object().localPosition();
    flag1 = 1;
  }
  if (!nearlyEqual(myPos, object().localPosition())) {
    flag1 = 0;
    flag2 = 0;
  }
}

// A paint step: the old look fades a little, until it is gone.
void LaptopScene7Drag::reached(const ToolRow&, size_t) {
  if (flag2 != 0) return;
  flag2 = 1;
  SceneObject& laptop = named("Laptop");
  Color c = colorOf(laptop);
  if (c.a > 0) {
    setColor(laptop, {1, 1, 1, c.a - kFadeStep});
    sounds().PlayEffectDrag(sounds().PaintBrush);
    return;
  }
  LaptopScene7::hideArrow();
  finish();
  StageController::current<LaptopScene7>().PaintBrushBack();
}

void registerLaptopScene7Types(TypeRegistry& registry) {
  addProgressRoute({Counted::Painted, "", &PaintCounter, "LaptopScene7"});
  registry.add<LaptopScene7>("LaptopScene7")
      .base<StageController>()
      .field("Paints", &LaptopScene7::Paints)
      .required()
      .field("ScreenDecoBtns", &LaptopScene7::ScreenDecoBtns)
      .required()
      .field("brushComplete", &LaptopScene7::brushComplete)
      .field("totalTime", &LaptopScene7::totalTime)
      .field("FillinObject", &LaptopScene7::FillinObject)
      .required()
      .field("DoneBtn", &LaptopScene7::DoneBtn)
      .required()
      .field("Deco1", &LaptopScene7::Deco1)
      .field("Deco2", &LaptopScene7::Deco2)
      .field("DecoAll", &LaptopScene7::DecoAll)
      .field("DoneShow", &LaptopScene7::DoneShow)
      .field("SettingBtn", &LaptopScene7::SettingBtn)
      .required()
      .field("HomeBtn", &LaptopScene7::HomeBtn)
      .required()
      .field("ReplayBtn", &LaptopScene7::ReplayBtn)
      .required()
      .field("RateBtn", &LaptopScene7::RateBtn)
      .required()
      .field("LaptopColor", &LaptopScene7::LaptopColor)
      .op("PaintBtn", &LaptopScene7::PaintBtn)
      .op("ScreenDecoButtonPress", &LaptopScene7::ScreenDecoButtonPress)
      .op("DoneButton", &LaptopScene7::DoneButton);
  registry.add<LaptopScene7Drag>("LaptopScene7Drag")
      .base<ToolDrag>()
      .field("myPos", &LaptopScene7Drag::myPos)
      .field("flag1", &LaptopScene7Drag::flag1)
      .field("flag2", &LaptopScene7Drag::flag2);
}

}  // namespace gc
