// Laptop stage 2, "LaptopScene2": four screws turned out with the screwdriver, the
// broken part carried off by the pliers, the new keyboard tapped into place.
//
// LaptopScene2 (on "LaptopScene2") runs the script; LaptopScene2Drag moves the free
// screwdriver "ScrerwDriver" onto the current screw and the pliers "Plyer1" onto
// "BrokenScreen"; DragRotation turns the seated screwdriver "ScrerwDriverSet" + n until
// the bar "ScrewFill" + n is full; KeyBoardBtn takes the tap on "keyboard". Only the
// current screw's flag (Screw1 .. Screw4) is set, so only its area takes the screwdriver.
#pragma once

#include "platform/core/statics.h"
#include "platform/sequence/sequence.h"
#include "stage/stage_controller.h"
#include "stage/tool_drag.h"

namespace gc {

class LaptopScene2 : public StageController {
 public:
  static inline ClassValue<bool> Screw1{"LaptopScene2.Screw1", false};
  static inline ClassValue<bool> Screw2{"LaptopScene2.Screw2", false};
  static inline ClassValue<bool> Screw3{"LaptopScene2.Screw3", false};
  static inline ClassValue<bool> Screw4{"LaptopScene2.Screw4", false};
  static inline ClassValue<int> ScrewCounter{"LaptopScene2.ScrewCounter", 0};

  SceneObject* ScrewButton = nullptr;
  Vec3 ScrewPos;

  void scew_DriverButton();
  void Screw1Set();
  void ScrewDriverFinalback();
  void PlyerPick();
  void KeyBoardOpen();

 protected:
  void stageStart() override;

 private:
  Sequence ScerwBtnShow();
  Sequence screwdriverBack();
  Sequence pliersTakeTheScreen();
  Sequence keyboardOpens();
};

class LaptopScene2Drag : public ToolDrag {
 protected:
  std::span<const ToolRow> tools() const override;
  void pressed(const ToolRow&) override;
  void reached(const ToolRow&, size_t target) override;
};

// Turns its object with the finger around the object's centre; every second drag frame
// that finds the object turned since the last counted one grows the current screw's bar.
class DragRotation : public DragEvents {
 public:
  float baseAngle = 0;
  int flag1 = 0;
  Vec3 vpos;
  bool stop = true;

  void onPointerDown() override;
  void onDrag() override;
  void onPointerUp() override;

 private:
  float pointerAngle() const;
};

// The tap on the keyboard once the hand shows it.
class KeyBoardBtn : public Behaviour {
 public:
  void onTap() override;
};

void registerLaptopScene2Types(TypeRegistry& registry);

}  // namespace gc
