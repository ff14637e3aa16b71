// Pointer, touch and key state, fed by a backend (or the scenario runner) and latched
// once per frame in Phase::Input, then routed to components in Phase::Route.
//
// The game reads the state of this frame:
//   input().pointerPressed()   pressed this frame       input().pointerHeld()  held
//   input().pointerReleased()  released this frame      input().pointerPosition() pixels
//   input().pointerWorld()     the world point under it, on the plane z = 0
//   input().touchCount(), touch(i)                      input().backPressed()
// Screen pixels have their origin at the bottom left (as the camera's screen points).
//
// Feeding (backends, tests, scenarios) gives the device's events at any time between
// frames, in the order they came; the Input phases turn them into each frame's state:
//   input().feedPointer({x, y}, true);   // finger or mouse button down at x, y
//   input().feedBack(true);
// Each frame takes in at most one change of the pointer's button (with the moves before
// it, and at the position of the change) and of each key; the events after it wait for
// the next frames. So a press and a release given between the same two frames (a click
// quicker than a frame) are a press in one frame and a release in the next: a tap like
// any other. Of the moves between two changes only the last counts. Up to kMaxPending
// events wait; past that the newest takes the place of the last waiting one (the state
// stays true to the device; a burst of clicks loses some).
//
// The pointer is one pointer: a mouse, or the first touch. With touches enabled
// (feedPointer(..., asTouch = true)) it is also reported as touch 0.
//
// Routing (Phase::Route). A press goes to the UI element under the pointer that catches
// it (see platform/ui/ui.h), else to the topmost object with a 2D collider there (see
// platform/physics/physics.h). Every enabled component of that object then gets, each
// in its own frame:
//   onPointerDown   in the frame of the press
//   onDrag          every later frame while the pointer stays down, moving or not (not
//                   in the frame of the press, nor in the frame of the release)
//   onPointerUp     in the frame of the release, wherever the pointer is
//   onTap           right after onPointerUp, when the pointer came up over the same
//                   object (tested before onPointerUp runs, so moving the object away
//                   there does not undo the tap)
// The press belongs to the object, not to one component or collider: a component
// removed (or disabled) in between gets no further events, one added to the object
// after the press gets the rest of them, and removing the collider that was pressed
// ends later hits (no tap) but not the drag. A press on nothing reaches nobody.
// A press on UI also makes that object the selected UI object; a press anywhere else
// clears it. pointerOverUI() is tested every frame at the pointer, held or not.
//
// A modal card (beginModal(root, onBack)) pauses the engine (PauseReason::Modal), is
// drawn above all other UI, and alone takes the pointer: presses go only to UI elements
// under its root, routed in the Input phase of the paused frames (when nothing else
// pauses the engine too). A press of the back key calls onBack instead of reaching the
// game, which sees the key as not held until it is released. endModal() lets the game
// go on; a card whose root is destroyed ends by itself.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace gc {

struct Touch {
  int id = 0;
  Vec2 position;
  Vec2 deltaPosition;  // movement since the last frame
  enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input : public Service {
 public:
  // ---- raw device state, fed between frames ----
  void feedPointer(Vec2 screen, bool down, bool asTouch = false);
  // Extra fingers beyond the pointer (ids 1, 2 ...), for pinch gestures; empty: none.
  void feedExtraTouches(std::vector<Vec2> positions) { rawExtra_ = std::move(positions); }
  void feedBack(bool down) { feedSwitch(kBack, down); }
  // A letter key ('u' ...), for the few keys games read.
  void feedKey(char key, bool down);
  static constexpr size_t kMaxPending = 64;

  // ---- this frame's state ----
  Vec2 pointerPosition() const { return pointer_; }
  Vec2 pointerWorld() const;
  bool pointerPressed() const { return held_ && !wasHeld_; }
  bool pointerHeld() const { return held_; }
  bool pointerReleased() const { return !held_ && wasHeld_; }
  int touchCount() const { return int(touches_.size()); }
  const Touch& touch(int i) const { return touches_[size_t(i)]; }
  bool backPressed() const { return backHeld() && !wasBack_; }
  bool backHeld() const { return keys_[kBack] && !backTaken_; }
  bool keyPressed(char key) const;

  // With multi-touch off, only the first touch is reported.
  bool multiTouchEnabled = true;

  // ---- routing queries (filled in Phase::Route) ----
  bool pointerOverUI() const { return overUI_; }
  SceneObject* selectedUI() const { return selected_.get(); }
  // The object that the current press went to, while held.
  SceneObject* pressedObject() const { return pressed_.get(); }

  // ---- a modal card ----
  void beginModal(SceneObject& root, std::function<void()> onBack);
  void endModal();
  SceneObject* modal() const { return modal_.get(); }

  void onPhase(Phase phase) override;
  void dump(nlohmann::json& root) const override;

 private:
  // The back key is switch 0; letter keys are their character codes.
  static constexpr int kBack = 0;
  struct PointerEvent {
    Vec2 at;
    bool down = false, touch = false;
    bool change = false;  // the button went down or up here
  };
  struct SwitchEvent {
    int key = 0;
    bool down = false;
  };
  void feedSwitch(int key, bool down);
  void latch();
  void latchPointer();
  void latchSwitches();
  void route();
  void runModal();
  bool inModal(SceneObject* o) const;

  // raw: the last state taken in, and the changes still waiting, oldest first
  PointerEvent raw_;
  std::deque<PointerEvent> pendingPointer_;
  std::deque<SwitchEvent> pendingSwitches_;
  std::vector<Vec2> rawExtra_;
  bool rawKeys_[128] = {};
  // this frame
  Vec2 pointer_, lastPointer_;
  bool held_ = false, wasHeld_ = false, wasBack_ = false, backTaken_ = false;
  bool keys_[128] = {}, lastKeys_[128] = {};
  std::vector<Touch> touches_;
  std::vector<Vec2> lastExtra_;
  // routing
  bool overUI_ = false;
  ObjectHandle selected_, pressed_;
  ObjectHandle modal_;
  std::function<void()> modalBack_;
};

inline Input& input() {
  return Engine::current().service<Input>();
}

}  // namespace gc
