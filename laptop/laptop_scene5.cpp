#include "laptop/laptop_scene5.h"

#include <cstdio>

#include "audio/sound_manager.h"
#include "platform/core/log.h"
#include "platform/tween/tween.h"
#include "platform/ui/elements.h"
#include "stage/moves.h"
#include "stage/tool_arrival.h"

namespace gc {

namespace {

const char* const kWires[4] = {"Wire1", "Wire2", "Wire3", "Wire4"};
// Where the celebration bursts are placed once each wire is connected (local).
const Vec3 kWireBurst[4] = {{-3.7f, -3.46f, 0}, {4.44f, -4.36f, 0}, {-3.7f, -3.46f, 0}, {0.31f, -4.4f, 0}};
// Where the connected wires slide away to after the measurement (local), one after another.
const Vec3 kWireAway[4] = {{-3.54f, -6.18f, 0}, {4.51f, -6.18f, 0}, {-3.77f, -6.18f, 0}, {0.59f, -6.18f, 0}};
constexpr Vec3 kWireRest{-0.79f, -3.3f, 0};
constexpr Vec2 kWireArrow{-0.81f, -2.66f};
// How near a wire must come to its place, on each axis, to connect.
constexpr float kReach = 0.3f;
constexpr int kTop = 120;

const ToolRow kWireRows[] = {
    {.tool = ToolMatch::numbered("Wire"),
     .pressArrow = ArrowStep::hide(),
     .releaseArrow = ArrowStep::at(kWireArrow),
     .clamp = Rect{-5.46f, 5.59f, -3.3f, -0.81f}},
};

constexpr Color kPlaceHidden{1, 1, 1, 0};
constexpr Color kPlaceFaint{1, 1, 1, 0.3f};
constexpr Color kOpaque{1, 1, 1, 1};

// The current wire's name, or null once all four are in.
const char* currentWire() {
  int w = LaptopScene5::WireCounter;
  return w >= 1 && w <= 4 ? kWires[w - 1] : nullptr;
}

}  // namespace

// ---- the stage ----

void LaptopScene5::stageStart() {
  WireCounter = 1;
  Number = 0;
  startSequence(*this, meterIn());
}

Sequence LaptopScene5::meterIn() {
  co_await tweens()
      .localMove(named("VoltageMeter"), {-4.76f, -0.8199999f, 0}, 1)
      .delay(0.5f)
      .ease(Ease::OutElastic, 0.5f, 0.5f);
  wireIn();
}

void LaptopScene5::wireIn() {
  startSequence(*this, wireSlidesIn());
}

// The current wire slides in and waits to be dragged.
Sequence LaptopScene5::wireSlidesIn() {
  SceneObject& wire = named("Wire", WireCounter);
  co_await tweens().localMove(wire, kWireRest, 1).delay(0.5f).ease(Ease::OutElastic, 0.5f, 0.5f);
  toolReady<LaptopScene5Drag>(wire, kWireArrow);
}

void LaptopScene5::NextWiresMove() {
  WireCounter = WireCounter + 1;
  if (WireCounter >= 5) {
    gameLog("Meter On Btn");
    named("Hand1Anim").setLocalPosition({-4.25f, -1.69f, 0});
    named("Button").add<LaptopScene5Btn>();
    return;
  }
  wireIn();
}

void LaptopScene5::MeterButton() {
  startSequence(*this, NumberCounting());
}

void LaptopScene5::showNumber(const char* text) {
  named("Numbers").get<Text>()->text = text;
}

// The display counts up to 120 a step a frame at most, rests a second, and counts back
// down while the switch turns off; the wires slide away once it is off.
Sequence LaptopScene5::NumberCounting() {
  char digits[12];
  co_await tweens().rotate(named("Button"), {0, 0, 0}, 1);  // the switch turns on
  co_await nextFrame();
  while (Number < kTop) {
    Number = Number + 1;
    std::snprintf(digits, sizeof digits, "%d", Number);
    showNumber(digits);
    co_await wait(0.01f);
  }
  co_await wait(1);
  tweens().rotate(named("Button"), {0, 0, 92}, 1).onComplete([] {
    for (int n = 1; n <= 4; ++n)
      tweens().localMove(named("WireSet", n), kWireAway[n - 1], 1).delay(0.1f * float(n));
  });
  while (Number > 0) {
    Number = Number - 1;
    std::snprintf(digits, sizeof digits, "%d", Number);
    showNumber(digits);
    co_await wait(0.001f);
  }
  showNumber("");
  named("TaskParit").setLocalPosition({-4.59f, -0.21f, 0});
  taskCelebration();
  // The meter leaves and the mended motherboard comes.
  co_await tweens()
      .localMove(named("VoltageMeter"), {-4.35f, -12.34f, 0}, 1)
      .delay(0.5f)
      .ease(Ease::InElastic, 0.5f, 0.5f);
  co_await tweens()
      .localMove(named("Motherboard"), {0, 0, 0}, 1)
      .delay(0.5f)
      .ease(Ease::OutElastic, 0.5f, 0.5f);
  named("TaskParit").setLocalPosition({0, 0, 0});
  finalCelebration();
  gameLog("Next Button");
  NextBtn->setActive(true);
}

// ---- the wires ----

std::span<const ToolRow> LaptopScene5Drag::tools() const {
  return kWireRows;
}

bool LaptopScene5Drag::isCurrentWire() const {
  const char* wire = currentWire();
  return wire && tool() == wire;
}

void LaptopScene5Drag::pressed(const ToolRow&) {
  if (isCurrentWire()) setColor(named("WireSet", LaptopScene5::WireCounter), kPlaceFaint);
}

// The wire connects within kReach of its place's current position on both axes.
void LaptopScene5Drag::moved(const ToolRow&) {
  if (!isCurrentWire()) return;
  int w = LaptopScene5::WireCounter;
  Vec3 s = named("WireSet", w).position();
  Rect around{s.x - kReach, s.x + kReach, s.y - kReach, s.y + kReach};
  if (!around.contains(object().position())) return;
  LaptopScene5::hideArrow();
  finish();
  named("TaskParit").setLocalPosition(kWireBurst[w - 1]);
  StageController::current<LaptopScene5>().taskCelebration();
  setColor(named("WireSet", w), kOpaque);
  setColor(object(), kPlaceHidden);
  StageController::current<LaptopScene5>().NextWiresMove();
}

void LaptopScene5Drag::released(const ToolRow&) {
  if (isCurrentWire()) setColor(named("WireSet", LaptopScene5::WireCounter), kPlaceHidden);
}

// ---- the switch ----

void LaptopScene5Btn::onTap() {
  if (object().name() != "Button") return;
  sounds().PlayEffect(sounds().ClickSound);
  named("Hand1Anim").setLocalPosition({20, -1.69f, 0});
  finishTouch(*this, &LaptopScene5::MeterButton);
}

void registerLaptopScene5Types(TypeRegistry& registry) {
  registry.add<LaptopScene5>("LaptopScene5")
      .base<StageController>()
      .required("NextBtn")
      .field("Number", &LaptopScene5::Number)
      .range(0, 999);  // the meter's display counts from it
  registry.add<LaptopScene5Drag>("LaptopScene5Drag").base<ToolDrag>();
  registry.add<LaptopScene5Btn>("LaptopScene5Btn");
}

}  // namespace gc
