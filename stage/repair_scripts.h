// The runs of steps that more than one stage plays, each with its own objects and
// numbers: a stage whose script has one derives from RepairStage and awaits it.
//
//   Sequence LaptopScene4::fitPart() {
//     co_await pliersSetPart(named("Plyer", Counter), named("Item", Counter), places, Positions);
//     toolArrives<LaptopScene4Drag>(named("Machine", Counter), kMachineRest, kMachineArrow);
//   }
//
// Each is a step (platform/sequence/sequence.h): it runs as part of the stage's script,
// in the frames its tweens complete, and ends with it.
#pragma once

#include <span>

#include "platform/core/math.h"
#include "platform/sequence/sequence.h"
#include "stage/stage_controller.h"

namespace gc {

// Where the pliers set a part: their working spot, the part's place on the board and
// where the pliers fly off to.
struct PartPlaces {
  Vec3 pliersSpot, partRest, pliersGone;
};

// The repair machine's run round a new part: five points, the seconds to each, and the
// sparks, which burn from the first point to the last.
struct MachineRun {
  std::span<const Vec2, 5> points;
  std::span<const float, 5> seconds;
};

// One side of a glue run: the strip's grown length and where the tool goes meanwhile.
struct GlueSide {
  float length;
  Vec3 toolTo;
};

// The new screen let go by the pliers: its sorting order, its place and scale, the
// seconds it takes to settle and where the pliers fly off to.
struct ScreenPlace {
  int sortingOrder;
  Vec3 place, scale;
  float seconds;
  Vec3 pliersGone;
};

// A quarter of a second into the pliers' hop onto a loose piece, the piece goes between
// their back (`pliers`) and their front jaw (`jaw`) for the grip.
Sequence gripOrders(SceneObject& pliers, SceneObject& piece, SceneObject& jaw);

class RepairStage : public StageController {
 protected:
  // The pliers move onto their spot (`at` follows their target, then the part's), a task
  // is done, the jaw (child 0) opens, the part leaves them for its place, growing to its
  // size, and the pliers fly off.
  Sequence pliersSetPart(SceneObject& pliers, SceneObject& part, PartPlaces places, Vec3& at);
  // The machine runs to each point (`at` follows the point it goes to), the sparks
  // `flare` and their loop sound from the first to the last; then a task is done.
  Sequence machineRuns(SceneObject& machine, SceneObject& flare, MachineRun run, Vec2& at);
  // The glue `tool` runs the four sides ("GLuLayer" 1 to 4 grow behind it), a task is
  // done and the tool flies off to `gone`.
  Sequence glueRun(SceneObject& tool, std::span<const GlueSide, 4> sides, Vec3 gone);
  // The pliers "Plyer1" open their jaw "Plyer2" and fly off; "Screen" settles in its
  // place, the glue strips fade and the stage's final celebration plays.
  Sequence screenSet(ScreenPlace place);
};

}  // namespace gc
