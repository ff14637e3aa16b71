#include "phone/mobile_scene3.h"

#include "audio/sound_manager.h"
#include "platform/data/scene_loader.h"
#include "platform/render/sprite.h"
#include "platform/tween/tween.h"
#include "platform/ui/elements.h"
#include "stage/moves.h"
#include "stage/scene_path.h"
#include "stage/tool_arrival.h"

namespace gc {

namespace {

// Where a plug rests before it is taken, the arrow above it, and the board's area that
// takes it.
constexpr Vec3 kWireRest{-3.54f, -3.58f, 0};
constexpr Vec2 kWireArrow{-4.18f, -2.37f};
// A plug lands at x -3.54, left of this area's edge at -2.6, so it has to be dragged before it
// counts as plugged in.
constexpr Rect kBoard[] = {{-2.6f, 2.8f, -4.99f, -0.85f}};

// The plug in play ("WireSet" + WireCounter); its picture on the board ("Wire" + n)
// shows faintly while it is held (pressed(), released()).
const ToolRow kPlugs[] = {
    {.tool = ToolMatch::numbered("WireSet"),
     .pressArrow = ArrowStep::hide(),
     .releaseArrow = ArrowStep::at(kWireArrow),
     .targets = kBoard},
};

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlack{0, 0, 0, 1};

bool firstVisit() {
  return MobileCheking == 1;
}

// The meter's display.
Text& display() {
  SceneObject& numbers = named("Numbers");
  Text* text = numbers.get<Text>();
  if (!text) throw SceneDataError("error: object \"" + numbers.path() + "\" has no Text");
  return *text;
}

}  // namespace

// ---- the stage ----

void MobileScene3::stageStart() {
  WireCounter = 1;
  NextBtn1->setActive(false);
  SpriteRenderer* board = named("Motherboard").get<SpriteRenderer>();
  if (firstVisit()) {
    board->sprite = &spriteByPath("MobileProcess/Scene3/motherboard2");
    TotalVoltageNumber = 70;
  } else {
    TotalVoltageNumber = 120;
    board->sprite = &spriteByPath("MobileProcess/Scene3/motherboard");
  }
  startSequence(*this, meterIn());
}

Sequence MobileScene3::meterIn() {
  co_await flyIn(named("VoltageMeter"), {-4.35f, 0.02134335f, 0}).delay(0.5f);
  bringWire();
}

void MobileScene3::bringWire() {
  toolArrives<MobileScene3Drag>(named("WireSet", WireCounter), kWireRest, kWireArrow).delay(0.5f);
}

void MobileScene3::NextWiresMove() {
  named("TaskParit").setLocalPosition({0, 0, 0});
  taskCelebration();
  // After the first plug the counter goes from 1 to 2 and WireSet2 comes; after the second it is 3
  // and the switch is armed instead.
  WireCounter = WireCounter + 1;
  if (WireCounter > 2) {
    gameLog("Meter On Btn");
    named("Hand1Anim").setLocalPosition({-3.93f, -0.81f, 0});
    named("Button").add<MobileScene3Btn>();
    return;
  }
  bringWire();
}

void MobileScene3::MeterButton() {
  startSequence(*this, Counting());
}

Sequence MobileScene3::Counting() {
  co_await tweens().rotate(named("Button"), {0, 0, 0}, 1);  // the switch turns on
  co_await wait(0);
  while (Number < TotalVoltageNumber) {
    Number = Number + 1;
    display().text = std::to_string(Number);
    co_await wait(0.08f);
  }
  // The reading: red while the board is still broken.
  display().setColor(firstVisit() ? kRed : kBlack);
  co_await wait(1);
  tweens().rotate(named("Button"), {0, 0, 100}, 1).onComplete([] {
    tweens().localMove(named("Wire1"), {-0.63f, -10.85f, 0}, 1).delay(0.3f);
    tweens().localMove(named("Wire2"), {-0.63f, -10.85f, 0}, 1).delay(0.4f).onComplete([] {
      gameLog("Next Button");
    });
  });
  while (Number > 0) {
    display().setColor(kBlack);
    Number = Number - 1;
    display().text = std::to_string(Number);
    co_await wait(0.001f);
  }
  display().text = "";
  named("TaskParit").setLocalPosition({-4.59f, -0.21f, 0});
  taskCelebration();
  // The meter leaves and the motherboard comes back.
  co_await flyOut(named("VoltageMeter"), {-4.35f, -12.34f, 0}).delay(0.5f);
  co_await flyIn(named("Motherboard"), {0, 0, 0}).delay(0.5f);
  gameLog("Next Button");
  named("TaskParit").setLocalPosition({0, 0, 0});
  finalCelebration();
  NextBtn1->setActive(firstVisit());
  NextBtn->setActive(true);
}

void MobileScene3::NextScene(const std::string& NextSceneName) {
  if (MobileCheking == 1) MobileCheking = 2;
  StageController::NextScene(NextSceneName);
}

// ---- the wires ----

std::span<const ToolRow> MobileScene3Drag::tools() const {
  return kPlugs;
}

void MobileScene3Drag::pressed(const ToolRow&) {
  setColor(named("Wire", MobileScene3::WireCounter), {1, 1, 1, 0.3f});
}

void MobileScene3Drag::reached(const ToolRow&, size_t) {
  int n = MobileScene3::WireCounter;
  MobileScene3::hideArrow();
  finish();
  setColor(object(), {1, 1, 1, 0});
  setColor(named("Wire", n), {1, 1, 1, 1});
  StageController::current<MobileScene3>().NextWiresMove();
}

void MobileScene3Drag::released(const ToolRow&) {
  setColor(named("Wire", MobileScene3::WireCounter), {1, 1, 1, 0});
}

// ---- the switch ----

void MobileScene3Btn::onTap() {
  if (object().name() != "Button") return;
  sounds().PlayEffect(sounds().ClickSound);
  setColor(named("Hand1Anim"), {1, 1, 1, 0});
  finishTouch(*this, &MobileScene3::MeterButton);
}

void registerMobileScene3Types(TypeRegistry& registry) {
  registry.add<MobileScene3>("MobileScene3")
      .base<StageController>()
      .required("NextBtn")
      .field("Number", &MobileScene3::Number)
      .range(0, 999)  // the meter's display counts from it, a step a frame
      .field("NextBtn1", &MobileScene3::NextBtn1)
      .required()
      .field("TotalVoltageNumber", &MobileScene3::TotalVoltageNumber);
  registry.add<MobileScene3Drag>("MobileScene3Drag").base<ToolDrag>();
  registry.add<MobileScene3Btn>("MobileScene3Btn");
}

}  // namespace gc
