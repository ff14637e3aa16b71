// Phone stage 2, "MobileProcessScene2", played twice on the phone path.
//
// First visit: the tool button brings four wobbling tools; each dragged onto its own
// faint slot on the broken glass ("ToolSet" + n) stays there, in any order; once the
// glass ("BrokenGlass") holds the four slot pictures the pliers ("Plyer1", with its
// front jaw "Plyer2") come, are dragged onto the phone, grip the glass and carry it off
// with the tools on it.
//
// Second visit (after the voltage stage's first reading): in two turns n = 1, 2 the
// pliers "Plyer2nd" + n bring a new part "Item" + n onto the board, open their jaw
// (child 0) and let it settle; the repair machine "Machine" + n, dragged onto the
// part, runs once round it with sparks ("Flare" + n) and leaves.
//
// The visit is chosen once as the stage starts, by MobileCheking: 1
// (set by the selection scene) is the first visit, anything else the second.
#pragma once

#include "platform/core/statics.h"
#include "platform/sequence/sequence.h"
#include "stage/repair_scripts.h"
#include "stage/tool_drag.h"

namespace gc {

class MobileScene2 : public RepairStage {
 public:
  struct Turn;  // the places of one turn of the second visit
  // The second visit's turn: 1 and 2, then 3 once the second machine has left.
  static inline ClassValue<int> Counter{"MobileScene2.Counter", 1};

  SceneObject* ToolButton = nullptr;
  // True from the tools' arrival until the glass holds all four (first visit).
  bool ScreenChildCount = false;
  // The current turn's pliers working place, then its part's place (second visit).
  Vec3 Positions;
  // The current turn's machine's next waypoint (second visit).
  Vec2 MachinePositions;

  void ToolBtnPress();
  void PlyerPick();
  void PlayerSet();
  void MachineSet();

  void onUpdate() override;

 protected:
  void stageStart() override;

 private:
  Sequence toolsHopIn();
  Sequence pliersTakeTheGlass();
  void SecondPlyerMove();
  Sequence fitPart(const Turn& turn);
  Sequence machineWorks(const Turn& turn);
};

class MobileScene2Drag : public ToolDrag {
 public:
  // The last distance measured between a tool and its slot.
  float distance = 0;

 protected:
  std::span<const ToolRow> tools() const override;
  void pressed(const ToolRow&) override;
  void reached(const ToolRow&, size_t) override;
  void released(const ToolRow&) override;

 private:
  void placeTools();
};

void registerMobileScene2Types(TypeRegistry& registry);

}  // namespace gc
