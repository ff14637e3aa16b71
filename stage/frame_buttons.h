// The stage frame's buttons from a child's side: one stray touch must not throw a stage
// away, and a finger still on a button that has just done its work must not press the
// button that comes up under it.
//
//   ConfirmExit  on Home and Replay: the first tap does not leave, it asks. The button
//                grows and wobbles and its tick (`tick`, an object beside it, shown only
//                meanwhile) comes up; a tap on the tick within `window` seconds leaves
//                through the button's own bindings, anything else (a press anywhere else,
//                the button again, the back key, time running out) lets it shrink back.
//                The button's bindings move to the component at its first press; the
//                tick's Button calls Leave. An end screen, where leaving is what is left
//                to do, calls leaveAtOnce: its Home and Replay go at the first tap.
//   TapGuard     on Next (and the other frame buttons): each time its object is shown, the
//                buttons on it and below it take taps only once it has been seen for
//                `delay` seconds and the finger that was down meanwhile is lifted.
//
// Both count unscaled time, so the settings panel's pause does not hold them:
//   {"type": "ConfirmExit", "tick": "@HomeTick"}
//   {"type": "TapGuard"}
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/data/binding.h"

namespace gc {

class Button;

class ConfirmExit : public Behaviour {
 public:
  SceneObject* tick = nullptr;
  float window = 3;   // seconds the question stands
  float grow = 1.3f;  // the asking button's scale
  bool ask = true;    // false: the first tap leaves

  // Bound to the tick: leaves through the button's bindings.
  void Leave();
  bool asking() const { return asking_; }

  // The button leaves at its first tap from now on (an end screen's Home and Replay).
  static void leaveAtOnce(SceneObject& button);

  void onPointerDown() override;
  void onTap() override;
  void onUpdate() override;
  void onDisable() override;

 private:
  Button* button();
  void takeExits();
  void askNow();
  void settle(bool atOnce);

  std::vector<Binding> exits_;
  bool taken_ = false, asking_ = false, swallow_ = false;
  float left_ = 0;
};

class TapGuard : public Behaviour {
 public:
  float delay = 0.4f;  // seconds

  bool ready() const { return held_.empty(); }

  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  void release();

  std::vector<ObjectHandle> held_;  // the objects whose buttons it holds
  float seen_ = 0;
};

void registerFrameButtonTypes(TypeRegistry& registry);

}  // namespace gc
