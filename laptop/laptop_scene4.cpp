#include "laptop/laptop_scene4.h"

#include "platform/tween/tween.h"
#include "stage/moves.h"
#include "stage/object_steps.h"
#include "stage/tool_arrival.h"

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

constexpr float kRunSeconds[5] = {0.3f, 1, 0.5f, 1, 1};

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
  toolArrives<LaptopScene4Drag>(named("Plyer", Counter), kPliersRest, kPliersArrow);
}

void LaptopScene4::PlayerSet() {
  startSequence(*this, fitPart());
}

// The pliers set the part, then the machine comes for it.
Sequence LaptopScene4::fitPart() {
  const PartPlace& part = currentPart();
  co_await pliersSetPart(named("Plyer", Counter), named("Item", Counter),
                         {part.pliersSpot, part.rest, kPliersExit}, Positions);
  toolArrives<LaptopScene4Drag>(named("Machine", Counter), kMachineRest, kMachineArrow);
}

void LaptopScene4::MachineSet() {
  startSequence(*this, machineWorks());
}

// The machine runs round the part and leaves; the next pliers come, or after the third
// part the motherboard springs to the centre.
Sequence LaptopScene4::machineWorks() {
  if (Counter == 2) {
    setSorting(named("Machine2"), 4);
    setSorting(named("Item2"), 3);
  }
  SceneObject& machine = named("Machine", Counter);
  co_await machineRuns(machine, named("Flare", Counter), {currentPart().corners, kRunSeconds},
                       MachinePositions);
  co_await tweens().move(machine, kMachineExit, 0.5f).delay(0.2f);
  Counter = Counter + 1;
  if (Counter <= 3) {
    pliersIn();
    co_return;
  }
  taskCelebration();
  SceneObject& board = named("Motherboard");
  for (int n = 1; n <= 3; ++n) named("Item", n).setParent(&board, true);
  co_await flyIn(board, {0, 0, 0});
  finalCelebration();
  NextBtn->setActive(true);
}

// ---- the pliers and the machines ----

std::span<const ToolRow> LaptopScene4Drag::tools() const {
  return kTools;
}

void LaptopScene4Drag::reached(const ToolRow&, size_t) {
  LaptopScene4& stage = StageController::current<LaptopScene4>();
  LaptopScene4::hideArrow();
  finish();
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
