// Phone stage 4, "MobileProcessScene4": the new screen. The glue gun flies in and is
// carried onto the phone's frame, where it runs once round it laying four glue strips
// ("GLuLayer1" .. "GLuLayer4"); then the pliers bring the new screen, which is carried
// onto the frame and let go: it settles in, the glue vanishes under it.
//
// MobileScene4 (on "MobileProcessScene4") runs the script; MobileScene4Drag moves
// "GlueGun" and "Plyer1" (the pliers only within their box, and at their own sorting
// order). "Screen" rides with "Plyer1" as its child until it is set. The gun and the
// pliers are top-level objects, so their flights (world moves) are the stage's local moves.
#pragma once

#include <span>

#include "platform/sequence/sequence.h"
#include "stage/repair_scripts.h"
#include "stage/tool_drag.h"

namespace gc {

class MobileScene4 : public RepairStage {
 public:
  // The gun at the frame, the pliers with the screen at it.
  void GluSet();
  void ScreenSet();

 protected:
  void stageStart() override;

 private:
  Sequence glueAndPliers();
  Sequence screenDown();
};

class MobileScene4Drag : public ToolDrag {
 protected:
  std::span<const ToolRow> tools() const override;
  void reached(const ToolRow&, size_t target) override;
};

void registerMobileScene4Types(TypeRegistry& registry);

}  // namespace gc
