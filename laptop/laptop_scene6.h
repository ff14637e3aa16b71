// Laptop stage 5, "LaptopScene6": the keyboard tapped into place, the glue tube run
// once round the empty screen frame laying four strips, the new screen brought by the
// pliers and let go into the frame.
//
// LaptopScene6 (on "LaptopScene6") runs the script; LaptopScene6Btn takes the tap on
// "keyboard"; LaptopScene6Drag moves the glue tube "GlueTube" onto the frame and later
// the pliers "Plyer1", which carry "Screen", up to its top edge. The strips
// "GLuLayer1" .. "GLuLayer4" grow with the tube's run (left, top, right, bottom).
#pragma once

#include "platform/sequence/sequence.h"
#include "stage/repair_scripts.h"
#include "stage/tool_drag.h"

namespace gc {

class LaptopScene6 : public RepairStage {
 public:
  // The keyboard tapped, the tube at the frame, the pliers with the screen at it.
  void KeyboardSet();
  void GluSet();
  void ScreenSet();

 protected:
  void stageStart() override;

 private:
  Sequence KeyboardBtnAl();
  Sequence keyboardSet();
  Sequence glueAndPliers();
  Sequence screenDown();
};

class LaptopScene6Drag : public ToolDrag {
 protected:
  std::span<const ToolRow> tools() const override;
  void reached(const ToolRow& row, size_t target) override;
};

// The tap on the keyboard once the hand shows it.
class LaptopScene6Btn : public Behaviour {
 public:
  void onTap() override;
};

void registerLaptopScene6Types(TypeRegistry& registry);

}  // namespace gc
