// Ambient effects: small behaviours that give a scene life without touching play. Each
// starts its tweens when its object starts and has no per-frame step; the tweens run on
// game time, so they stand still while the game is paused (time scale 0).
//
//   BirdsMovement   flies its object to x = 15 at `speed` units per second after a random
//                   delay of 0.2 to 1.5 s, puts it back at x = -15 and flies again, for ever,
//                   at the height it has
//   CloudsMovement  the same for clouds, with a delay of 1 to 8 s
//   ButtnEffect     a wobble: turns between 5 and -5 degrees about z, 0.2 s each way
//   ScaleEffect     a pulse: grows to 1.05 with a springy ease and back, 1 s each way
//
// The scene data attaches them and sets `speed` and the start positions:
//   {"type": "BirdsMovement", "speed": 2.5}
// A stage that takes a wobble off at run time stops the object's tweens itself
// (tweens().stopAll) and sets its rotation back.
#pragma once

#include "platform/core/component.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"

namespace gc {

class BirdsMovement : public Behaviour {
 public:
  float speed = 1;      // world units per second
  float timeDelay = 0;  // the delay before the crossing under way, drawn afresh each time
  void onStart() override;
  void onDestroy() override { crossing_.stop(); }

 private:
  void Move();
  Tween crossing_;
};

class CloudsMovement : public Behaviour {
 public:
  float speed = 1;
  float timeDelay = 0;
  void onStart() override;
  void onDestroy() override { crossing_.stop(); }

 private:
  void Move();
  Tween crossing_;
};

class ButtnEffect : public Behaviour {
 public:
  void onStart() override;
};

class ScaleEffect : public Behaviour {
 public:
  void onStart() override;
};

void registerAmbientTypes(TypeRegistry& registry);

}  // namespace gc
