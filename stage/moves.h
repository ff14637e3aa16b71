// Moves every stage shares: the springy fly-in and fly-out of a tool, the rectangles a
// stage tests places against, and the end of a tap or a turn.
//
//   bringTool<LaptopScene1Drag>(*BrushBtn, named("Brush"), {4.94f, -2.05f, 0}, {5.44f, 0.64f},
//                               [this] { ... });   // a tool button pressed
//   flyIn(named("Brush"), {4.94f, -2.05f, 0}).onComplete([this] { ... });
//   flyOut(named("Brush"), {12.8f, -2.4f, 0});
//   constexpr Rect kScreen{-3.42f, 2.86f, -2.12f, 1.91f};   // minX, maxX, minY, maxY
//   if (kScreen.contains(object().position())) ...
//   finishTouch(*this, &LaptopScene2::KeyBoardOpen);       // in a tap's onTap
#pragma once

#include <algorithm>
#include <functional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/tween/tween.h"
#include "stage/stage_controller.h"

namespace gc {

// An axis-aligned area in world units.
struct Rect {
  float minX = 0, maxX = 0, minY = 0, maxY = 0;

  // Strictly inside: a point on the edge is outside.
  constexpr bool contains(Vec3 p) const { return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY; }
  constexpr bool contains(Vec2 p) const { return contains(Vec3{p.x, p.y, 0}); }
  // The nearest point inside or on the edge; z is kept.
  constexpr Vec3 clamp(Vec3 p) const {
    return {std::clamp(p.x, minX, maxX), std::clamp(p.y, minY, maxY), p.z};
  }
};

// A tool flies to its working place in `seconds`, overshooting and settling.
Tween flyIn(SceneObject& tool, Vec3 place, float seconds = 1);
// A tool winds up and flies off to `to` in `seconds`.
Tween flyOut(SceneObject& tool, Vec3 to, float seconds = 1);

// The button click of the sound manager, and the button hidden.
void clickAndHide(SceneObject& button);

// A tool button pressed: the click, the button hidden, the tool flown in to `place`. On
// arrival `arrived` runs (the stage's own first steps with the tool), the arrow points at
// `arrow` and the tool takes the stage's drag class.
template <class Drag>
Tween bringTool(SceneObject& button, SceneObject& tool, Vec3 place, Vec2 arrow,
                std::function<void()> arrived = {}) {
  clickAndHide(button);
  return flyIn(tool, place).onComplete([&tool, arrow, arrived = std::move(arrived)] {
    if (arrived) arrived();
    StageController::downArrow(arrow.x, arrow.y);
    tool.add<Drag>();
  });
}
// The end of a touch component's task: its object's first collider goes, then the
// component itself, so the finger finds nothing more there.
void removeTouch(Component& self);
// removeTouch, then the stage's next step: `step` of the running stage's controller.
template <class Stage>
void finishTouch(Component& self, void (Stage::*step)()) {
  removeTouch(self);
  (StageController::current<Stage>().*step)();
}

}  // namespace gc
