// The dragged tool frame. A stage adds its own ToolDrag class to a tool once the tool
// has flown to its working place; from then on the tool follows the finger, the stage's
// per-tool steps test where it is, and a release sends it back to that place.
//
//   class LaptopScene2Drag : public ToolDrag {
//     void pressed() override;    // after the offset is taken: arrow, sorting order 50 ...
//     void dragged() override;    // after the tool has moved: the target tests
//     void released() override;   // after the cursor is shown: arrow back, restore()
//   };
//   tool.add<LaptopScene2Drag>();
//
// The frame: when it starts, Sort and Pos take the tool's sorting order and local
// position. A press takes `offset` (tool minus the finger's world point); every frame
// while held the tool goes to the finger plus the offset, clamped by the class's
// bounds(), at depth 0; a release makes the system cursor visible. Each ends by raising
// its event (ActionDownEvent, ActionMoveEvent, ActionUpEvent). A step that removes the
// component (the tool reached its target) ends the frame's work for that tool: the
// engine sends a removed component no release.
//
// DragRotation and other drags that share the events derive from DragEvents.
#pragma once

#include <span>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "stage/action_event.h"

namespace gc {

class SpriteRenderer;

// The fields and events every drag component has.
class DragEvents : public Behaviour {
 public:
  // The screen depth of the pointer's world point; never written, so always 0.
  Vec3 screenPoint;
  Vec3 offset;
  ActionEvent ActionDownEvent;
  ActionEvent ActionMoveEvent;
  ActionEvent ActionUpEvent;

 protected:
  // The pointer's world point at depth screenPoint.z.
  Vec3 pointerWorld() const;
};

class ToolDrag : public DragEvents {
 public:
  int Sort = 0;
  Vec3 Pos;

  void onStart() override;
  void onPointerDown() final;
  void onDrag() final;
  void onPointerUp() final;

 protected:
  // A limit on where a class's tools may be dragged; tool null: every tool.
  struct Bounds {
    const char* tool;
    float minX, maxX, minY, maxY;
  };
  virtual std::span<const Bounds> bounds() const { return {}; }

  // The stage's per-tool steps. beforeMove runs in each drag frame before the tool moves.
  virtual void pressed() {}
  virtual void beforeMove() {}
  virtual void dragged() {}
  virtual void released() {}

  const std::string& tool() const;
  SpriteRenderer* sprite() const;
  void setSortingOrder(int order);
  // Back to the working place: sorting order Sort, local position Pos.
  void restore();
  // The tool's task is done: this component and the tool's first box collider go.
  void finish();
};

}  // namespace gc
