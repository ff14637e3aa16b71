/*
 * Plays the same round for three parts as a chain of tween callbacks. The chain halts twice per
 * part, once for the pliers and once for the machine, and LaptopScene4Drag::reached restarts it by
 * calling PlayerSet or MachineSet. Counter is the shared state: steps use it to find their objects
 * by name and their row in kParts, so it changes only between rounds. MachineBack raises it, then
 * starts the next round or ends with MotherboardSet.
 */
#include "laptop/laptop_scene4.h"

#include "audio/sound_manager.h"
#include "platform/effects/particles.h"
#include "platform/render/sprite.h"
#include "platform/tween/tween.h"
#include "stage/moves.h"

namespace gc {

namespace {

// Per part n (index n - 1): where its pliers work, where the part rests on the board,
// and the five corners of the machine's round.
struct PartPlace {
  Vec3 pliersSpot;
  Vec3 rest;
  // Visited in index order. The third round ends exactly where it began, at (-2.98, 0.39); the
  // first ends slightly off, at (2.02, 1.75) after starting at (1.951, 1.677).
  Vec2 corners[5];
};
const PartPlace kParts[3] = {
    {{1.81f, 1.05f, 0},
     {2.54f, 1.286f, 0},
     {{1.951f, 1.677f}, {1.919f, 0.846f}, {2.938f, 0.813f}, {2.962f, 1.701f}, {2.02f, 1.75f}}},
    {{-2.92f, 1.22f, 0},
     {-2.03f, 1.78f, 0},
     {{-2.335f, 2.016f}, {-2.26f, 1.41f}, {-1.68f, 1.61f}, {-1.72f, 1.98f}, {-2.03f, 2.17f}}},
    {{-3.2f, -2.1f, 0},
     {-2.66f, -1.44f, 0},
     {{-2.98f, 0.39f}, {-3, -3.29f}, {-2.42f, -3.29f}, {-2.35f, 0.39f}, {-2.98f, 0.39f}}},
};
constexpr Vec3 kPliersRest{-4.87f, -2.18f, 0};
constexpr Vec2 kPliersArrow{-5.26f, -1.13f};
constexpr Vec3 kPliersExit{-12.91f, -1.07f, 0};
constexpr Vec3 kMachineRest{-3.28f, -2.57f, 0};
constexpr Vec2 kMachineArrow{-5.36f, -2.14f};
constexpr Vec3 kMachineExit{-12.36f, -4.72f, 0};

// Where the arrow shows part n while its pliers or its machine is carried, and the areas
// that take them (the first machine's is the first pliers' area).
constexpr Vec2 kPartArrow[3] = {{2.5f, 2.21f}, {-2.02f, 2.56f}, {-2.61f, -0.33f}};
// Rect takes x min, x max, y min, y max, so this one spans x 0.54 to 3.38 and y -0.24 to 2.05.
constexpr Rect kPliersAt1[] = {{0.54f, 3.38f, -0.24f, 2.05f}};
constexpr Rect kPliersAt2[] = {{-4.35f, -0.55f, -0.2f, 3.03f}};
constexpr Rect kPliersAt3[] = {{-4.01f, -1.03f, -3.26f, -0.03f}};
constexpr Rect kMachineAt2[] = {{-3.25f, -0.82f, 0.63f, 2.68f}};
constexpr Rect kMachineAt3[] = {{-2.97f, -2.34f, -3.35f, 0.49f}};

// n is the part number from 1 to 3; for n = 2 the arrow comes from kPartArrow[1], (-2.02, 2.56).
constexpr ToolRow pliers(const char* name, int n, std::span<const Rect> area) {
  return {.tool = ToolMatch::name(name),
          .pressArrow = ArrowStep::at(kPartArrow[n - 1]),
          .releaseArrow = ArrowStep::at(kPliersArrow),
          .targets = area};
}
constexpr ToolRow machine(const char* name, int n, std::span<const Rect> area) {
  return {.tool = ToolMatch::name(name),
          .pressArrow = ArrowStep::at(kPartArrow[n - 1]),
          .releaseArrow = ArrowStep::at(kMachineArrow),
          .targets = area};
}
const ToolRow kTools[] = {
    pliers("Plyer1", 1, kPliersAt1),     pliers("Plyer2", 2, kPliersAt2),
    pliers("Plyer3", 3, kPliersAt3),     machine("Machine1", 1, kPliersAt1),
    machine("Machine2", 2, kMachineAt2), machine("Machine3", 3, kMachineAt3),
};

// Valid only while Counter is 1 to 3. MachineBack raises it to 4 after the last part, so nothing
// may call this from then on.
const PartPlace& currentPart() {
  return kParts[LaptopScene4::Counter - 1];
}

LaptopScene4& controller() {
  return StageController::current<LaptopScene4>();
}

void setSortingOrder(SceneObject& o, int order) {
  if (auto* s = o.get<SpriteRenderer>()) s->sortingOrder = order;
}

}  // namespace

// ---- the stage ----

void LaptopScene4::stageStart() {
  // Counter is static and outlives the stage object, so it must be reset before pliersIn looks up
  // the first pliers.
  Counter = 1;
  pliersIn();
}

// The current pliers fly in with their part and wait to be dragged.
void LaptopScene4::pliersIn() {
  flyIn(named("Plyer", Counter), kPliersRest).onComplete([] {
    downArrow(kPliersArrow.x, kPliersArrow.y);
    // Added only after landing, so a drag cannot compete with the fly-in for the pliers' position.
    named("Plyer", Counter).add<LaptopScene4Drag>();
  });
}

void LaptopScene4::PlayerSet() {
  Positions = currentPart().pliersSpot;
  SceneObject& pliers = named("Plyer", Counter);
  tweens().move(pliers, Positions, 1).onComplete([this, &pliers] {
    Positions = currentPart().rest;
    taskCelebration();
    tweens().rotate(*pliers.children()[0], {0, 0, 0}, 0.1f);
    SceneObject& part = named("Item", Counter);
    // The part must leave the pliers before flyOut, or it would be carried off the board with
    // them.
    part.setParent(nullptr, true);
    tweens().move(part, Positions, 0.5f);
    tweens().scale(part, {1, 1, 1}, 0.2f);
    setSortingOrder(part, 3);
    // The 0.2 second delay outlasts the jaw's 0.1 second turn, so the jaw has finished moving
    // before the pliers leave.
    flyOut(pliers, kPliersExit).delay(0.2f).onComplete([] {
      SceneObject& machine = named("Machine", Counter);
      flyIn(machine, kMachineRest).onComplete([&machine] {
        downArrow(kMachineArrow.x, kMachineArrow.y);
        machine.add<LaptopScene4Drag>();
      });
    });
  });
}

void LaptopScene4::runTo(int corner, float seconds, std::function<void()> next) {
  MachinePositions = currentPart().corners[corner];
  tweens()
      .move(named("Machine", Counter), {MachinePositions.x, MachinePositions.y, 0}, seconds)
      .onComplete(next);
}

void LaptopScene4::MachineSet() {
  if (Counter == 2) {
    setSortingOrder(named("Machine2"), 4);
    setSortingOrder(named("Item2"), 3);
  }
  // Sparks and sound wait for corner 0, so the approach to the part is silent.
  runTo(0, 0.3f, [this] {
    named("Flare", Counter).get<ParticleSystem>()->play();
    sounds().PlayLoop1(sounds().SparkSound);
    runTo(1, 1, [this] { Machine2Set(); });
  });
}

// Each leg starts in the previous leg's callback because a tween call returns at once. With the
// leg to corner 1, the sparks run for about 1 + 0.5 + 1 + 1 = 3.5 seconds.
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
    // Raised only once the machine is gone and the flare stopped, since both are looked up through
    // Counter. After part 3 it becomes 4 and the rounds end.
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
  // PlayerSet detached the parts, so they are attached to the board before it flies in; otherwise
  // they would stay behind.
  for (int n = 1; n <= 3; ++n) named("Item", n).setParent(&board, true);
  flyIn(board, {0, 0, 0}).onComplete([this] {
    finalCelebration();
    NextBtn->setActive(true);
  });
}

// ---- the pliers and the machines ----

std::span<const ToolRow> LaptopScene4Drag::tools() const {
  return kTools;
}

void LaptopScene4Drag::reached(const ToolRow&, size_t) {
  LaptopScene4& stage = controller();
  LaptopScene4::hideArrow();
  finish();
  // The name is read after finish(), so this relies on tool() still answering then. A tool whose
  // name does not start with "Plyer" is treated as a machine.
  if (tool().starts_with("Plyer"))
    stage.PlayerSet();
  else
    stage.MachineSet();
}

void registerLaptopScene4Types(TypeRegistry& registry) {
  // NextBtn is required because MotherboardSet uses it without a null check.
  registry.add<LaptopScene4>("LaptopScene4")
      .base<StageController>()
      .required("NextBtn")
      .field("Positions", &LaptopScene4::Positions)
      .field("MachinePositions", &LaptopScene4::MachinePositions);
  registry.add<LaptopScene4Drag>("LaptopScene4Drag").base<ToolDrag>();
}

}  // namespace gc
