#include "laptop/laptop_scene4.h"

#include "audio/sound_manager.h"
#include "platform/effects/particles.h"
#include "platform/render/sprite.h"
#include "platform/tween/tween.h"

namespace gc {

namespace {

struct Area {
  float minX, maxX, minY, maxY;
  bool holds(Vec3 p) const { return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY; }
};

// Per part n (index n - 1): where its pliers work, where the part rests on the board,
// where the arrow points while a tool is carried to it, the areas that take its pliers
// and its machine, and the five corners of the machine's round.
struct PartPlace {
  Vec3 pliersSpot;
  Vec3 rest;
  Vec2 arrow;
  Area pliers;
  Area machine;
  Vec2 corners[5];
};
const PartPlace kParts[3] = {
    {{1.81f, 1.05f, 0},
     {2.54f, 1.286f, 0},
     {2.5f, 2.21f},
     {0.54f, 3.38f, -0.24f, 2.05f},
     {0.54f, 3.38f, -0.24f, 2.05f},
     {{1.951f, 1.677f}, {1.919f, 0.846f}, {2.938f, 0.813f}, {2.962f, 1.701f}, {2.02f, 1.75f}}},
    {{-2.92f, 1.22f, 0},
     {-2.03f, 1.78f, 0},
     {-2.02f, 2.56f},
     {-4.35f, -0.55f, -0.2f, 3.03f},
     {-3.25f, -0.82f, 0.63f, 2.68f},
     {{-2.335f, 2.016f}, {-2.26f, 1.41f}, {-1.68f, 1.61f}, {-1.72f, 1.98f}, {-2.03f, 2.17f}}},
    {{-3.2f, -2.1f, 0},
     {-2.66f, -1.44f, 0},
     {-2.61f, -0.33f},
     {-4.01f, -1.03f, -3.26f, -0.03f},
     {-2.97f, -2.34f, -3.35f, 0.49f},
     {{-2.98f, 0.39f}, {-3, -3.29f}, {-2.42f, -3.29f}, {-2.35f, 0.39f}, {-2.98f, 0.39f}}},
};
constexpr Vec3 kPliersRest{-4.87f, -2.18f, 0};
constexpr Vec2 kPliersArrow{-5.26f, -1.13f};
constexpr Vec3 kPliersExit{-12.91f, -1.07f, 0};
constexpr Vec3 kMachineRest{-3.28f, -2.57f, 0};
constexpr Vec2 kMachineArrow{-5.36f, -2.14f};
constexpr Vec3 kMachineExit{-12.36f, -4.72f, 0};

const PartPlace& current() {
  return kParts[LaptopScene4::Counter - 1];
}

LaptopScene4& controller() {
  return StageController::on<LaptopScene4>("LaptopScene4");
}

void setSortingOrder(SceneObject& o, int order) {
  if (auto* s = o.get<SpriteRenderer>()) s->sortingOrder = order;
}

}  // namespace

// ---- the stage ----

void LaptopScene4::stageStart() {
  Counter = 1;
  pliersIn();
}

// The current pliers fly in with their part and wait to be dragged.
void LaptopScene4::pliersIn() {
  tweens().move(named("Plyer", Counter), kPliersRest, 1).ease(Ease::OutElastic, 0.5f, 0.5f).onComplete([] {
    downArrow(kPliersArrow.x, kPliersArrow.y);
    named("Plyer", Counter).add<LaptopScene4Drag>();
  });
}

void LaptopScene4::PlayerSet() {
  Positions = current().pliersSpot;
  SceneObject& pliers = named("Plyer", Counter);
  tweens().move(pliers, Positions, 1).onComplete([this, &pliers] {
    Positions = current().rest;
    taskCelebration();
    tweens().rotate(*pliers.children()[0], {0, 0, 0}, 0.1f);
    SceneObject& part = named("Item", Counter);
    part.setParent(nullptr, true);
    tweens().move(part, Positions, 0.5f);
    tweens().scale(part, {1, 1, 1}, 0.2f);
    setSortingOrder(part, 3);
    tweens().move(pliers, kPliersExit, 1).delay(0.2f).ease(Ease::InElastic, 0.5f, 0.5f).onComplete([] {
      SceneObject& machine = named("Machine", Counter);
      tweens().move(machine, kMachineRest, 1).ease(Ease::OutElastic, 0.5f, 0.5f).onComplete([&machine] {
        downArrow(kMachineArrow.x, kMachineArrow.y);
        machine.add<LaptopScene4Drag>();
      });
    });
  });
}

void LaptopScene4::runTo(int corner, float seconds, std::function<void()> next) {
  MachinePositions = current().corners[corner];
  tweens()
      .move(named("Machine", Counter), {MachinePositions.x, MachinePositions.y, 0}, seconds)
      .onComplete(next);
}

void LaptopScene4::MachineSet() {
  if (Counter == 2) {
    setSortingOrder(named("Machine2"), 4);
    setSortingOrder(named("Item2"), 3);
  }
  runTo(0, 0.3f, [this] {
    named("Flare", Counter).get<ParticleSystem>()->play();
    sounds().PlayLoop1(sounds().SparkSound);
    runTo(1, 1, [this] { Machine2Set(); });
  });
}

void LaptopScene4::Machine2Set() {
  runTo(2, 0.5f, [this] {
    runTo(3, 1, [this] {
      runTo(4, 1, [this] {
        named("Flare", Counter).get<ParticleSystem>()->stop();
        sounds().StopLoop1();
        taskCelebration();
        MachineBack();
      });
    });
  });
}

void LaptopScene4::MachineBack() {
  tweens().move(named("Machine", Counter), kMachineExit, 0.5f).delay(0.2f).onComplete([this] {
    Counter = Counter + 1;
    if (Counter > 3) {
      taskCelebration();
      MotherboardSet();
      return;
    }
    pliersIn();
  });
}

void LaptopScene4::MotherboardSet() {
  SceneObject& board = named("Motherboard");
  for (int n = 1; n <= 3; ++n) named("Item", n).setParent(&board, true);
  tweens().move(board, {0, 0, 0}, 1).ease(Ease::OutElastic, 0.5f, 0.5f).onComplete([this] {
    finalCelebration();
    NextBtn->setActive(true);
  });
}

// ---- the pliers and the machines ----

namespace {

const char* const kPliers[3] = {"Plyer1", "Plyer2", "Plyer3"};
const char* const kMachines[3] = {"Machine1", "Machine2", "Machine3"};

}  // namespace

void LaptopScene4Drag::pressed() {
  int c = LaptopScene4::Counter;
  if (tool() != kPliers[c - 1] && tool() != kMachines[c - 1]) return;
  Vec2 a = current().arrow;
  LaptopScene4::downArrow(a.x, a.y);
  setSortingOrder(50);
}

void LaptopScene4Drag::dragged() {
  Vec3 p = object().position();
  for (int i = 0; i < 3; ++i) {
    if (tool() != kPliers[i] || !kParts[i].pliers.holds(p)) continue;
    LaptopScene4::hideArrow();
    finish();
    controller().PlayerSet();
    return;
  }
  for (int i = 0; i < 3; ++i) {
    if (tool() != kMachines[i] || !kParts[i].machine.holds(p)) continue;
    LaptopScene4::hideArrow();
    finish();
    controller().MachineSet();
    return;
  }
}

void LaptopScene4Drag::released() {
  int c = LaptopScene4::Counter;
  if (tool() == kPliers[c - 1])
    LaptopScene4::downArrow(kPliersArrow.x, kPliersArrow.y);
  else if (tool() == kMachines[c - 1])
    LaptopScene4::downArrow(kMachineArrow.x, kMachineArrow.y);
  else
    return;
  restore();
}

void registerLaptopScene4Types(TypeRegistry& registry) {
  registry.add<LaptopScene4>("LaptopScene4")
      .field("Positions", &LaptopScene4::Positions)
      .field("MachinePositions", &LaptopScene4::MachinePositions)
      .field("NextBtn", &LaptopScene4::NextBtn)
      .op("NextScene", &LaptopScene4::NextScene)
      .op("HomeBtn", &LaptopScene4::HomeBtn)
      .op("ReplayBtn", &LaptopScene4::ReplayBtn);
  registry.add<LaptopScene4Drag>("LaptopScene4Drag")
      .field("offset", &LaptopScene4Drag::offset)
      .field("Sort", &LaptopScene4Drag::Sort)
      .field("Pos", &LaptopScene4Drag::Pos);
}

}  // namespace gc
