// Laptop stage 3, "LaptopScene4": three new parts fitted onto the motherboard. For each
// part the pliers "Plyer" + n bring "Item" + n and are dragged onto its place; the jaw
// (child 0 of the pliers) lets go, the part settles and the pliers leave. Then the
// repair machine "Machine" + n is dragged onto the part and runs once round its outline
// with the sparks "Flare" + n. After the third part the motherboard springs to the centre.
//
// LaptopScene4 (on "LaptopScene4") runs the script; LaptopScene4Drag sits on the current
// pliers or machine only, so only one target test can apply at a time.
#pragma once

#include "platform/core/statics.h"
#include "platform/sequence/sequence.h"
#include "stage/repair_scripts.h"
#include "stage/tool_drag.h"

namespace gc {

class LaptopScene4 : public RepairStage {
 public:
  // The current part, 1 to 3; 4 once the third is fixed.
  static inline ClassValue<int> Counter{"LaptopScene4.Counter", 0};

  Vec3 Positions;         // the current pliers' next target, later the current part's
  Vec2 MachinePositions;  // the corner the current machine runs to next

  // The current pliers or machine has reached its part.
  void PlayerSet();
  void MachineSet();

 protected:
  void stageStart() override;

 private:
  void pliersIn();
  Sequence fitPart();
  Sequence machineWorks();
};

class LaptopScene4Drag : public ToolDrag {
 protected:
  std::span<const ToolRow> tools() const override;
  void reached(const ToolRow&, size_t target) override;
};

void registerLaptopScene4Types(TypeRegistry& registry);

}  // namespace gc
