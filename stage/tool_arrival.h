// A tool arrives: it flies in to its working place, and once there the arrow points where
// the child is to take it and the tool takes the stage's drag class. What the child does
// with it next is an event (the drag reaching its target), not a step to await.
//
//   toolArrives<LaptopScene4Drag>(named("Machine", Counter), kMachineRest, kMachineArrow);
//   co_await flyOut(screwdriver, kRest);  toolReady<LaptopScene2Drag>(screwdriver, kArrow);
#pragma once

#include <functional>

#include "platform/core/object.h"
#include "platform/tween/tween.h"
#include "stage/moves.h"
#include "stage/stage_controller.h"

namespace gc {

// The tool is ready where it stands: the arrow at `arrow`, the drag class added.
template <class Drag>
void toolReady(SceneObject& tool, Vec2 arrow) {
  StageController::downArrow(arrow);
  tool.add<Drag>();
}

// flyIn, then toolReady on arrival. Returns the flight.
template <class Drag>
Tween toolArrives(SceneObject& tool, Vec3 place, Vec2 arrow) {
  return flyIn(tool, place).onComplete([&tool, arrow] { toolReady<Drag>(tool, arrow); });
}

}  // namespace gc
