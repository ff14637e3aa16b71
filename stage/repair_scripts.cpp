#include "stage/repair_scripts.h"

#include "audio/sound_manager.h"
#include "platform/tween/tween.h"
#include "stage/moves.h"
#include "stage/object_steps.h"

namespace gc {

Sequence gripOrders(SceneObject& pliers, SceneObject& piece, SceneObject& jaw) {
  co_await wait(0.25f);
  setSorting(pliers, 10);
  setSorting(piece, 11);
  setSorting(jaw, 12);
}

Sequence RepairStage::pliersSetPart(SceneObject& pliers, SceneObject& part, PartPlaces places, Vec3& at) {
  at = places.pliersSpot;
  co_await tweens().move(pliers, at, 1);
  at = places.partRest;
  taskCelebration();
  tweens().rotate(*pliers.children()[0], {0, 0, 0}, 0.1f);
  part.setParent(nullptr, true);
  tweens().move(part, at, 0.5f);
  tweens().scale(part, {1, 1, 1}, 0.2f);
  setSorting(part, 3);
  co_await flyOut(pliers, places.pliersGone).delay(0.2f);
}

Sequence RepairStage::machineRuns(SceneObject& machine, SceneObject& flare, MachineRun run, Vec2& at) {
  for (size_t i = 0; i < run.points.size(); ++i) {
    at = run.points[i];
    co_await tweens().move(machine, {at.x, at.y, 0}, run.seconds[i]);
    if (i == 0) {
      runParticles(flare, true);
      sounds().PlayLoop1(sounds().SparkSound);
    }
  }
  runParticles(flare, false);
  sounds().StopLoop1();
  taskCelebration();
}

Sequence RepairStage::glueRun(SceneObject& tool, std::span<const GlueSide, 4> sides, Vec3 gone) {
  for (int n = 1; n <= 4; ++n) {
    const GlueSide& side = sides[size_t(n - 1)];
    tweens().scale(named("GLuLayer", n), {1, side.length, 1}, 1);
    co_await tweens().localMove(tool, side.toolTo, 1);
  }
  taskCelebration();
  co_await flyOut(tool, gone);
}

Sequence RepairStage::screenSet(ScreenPlace place) {
  SceneObject& screen = named("Screen");
  tweens().rotate(named("Plyer2"), {0, 0, -28.33f}, 0.2f);
  setSorting(screen, place.sortingOrder);
  screen.setParent(nullptr);
  flyOut(named("Plyer1"), place.pliersGone);
  tweens().scale(screen, place.scale, place.seconds);
  co_await tweens().localMove(screen, place.place, place.seconds);
  for (int n = 1; n <= 4; ++n) setColor(named("GLuLayer", n), {1, 1, 1, 0});
  finalCelebration();
}

}  // namespace gc
