// Phone stage 3, "MobileProcessScene3": the voltage meter. The meter slides in, the two
// test wires are plugged onto the board one after the other, the switch is tapped, the
// display counts up to the reading, holds it for a second, and counts back down; the
// meter leaves and the board slides to the middle.
//
// The phone path passes here twice (MobileCheking: 1 on the first
// visit). The first visit shows the burnt board and reads 70 in red; the second shows
// the repaired board and reads 120 in black. NextScene turns the flag from 1 into 2, so
// that stage 2 is played again to fit the new parts. On the first visit both Next
// buttons show: NextBtn1 (back to stage 2) lies exactly over NextBtn, so a child can
// only go back; on the second visit NextBtn1 stays hidden and NextBtn goes on.
//
// MobileScene3 (on "MobileProcessScene3") runs the script; MobileScene3Drag carries
// "WireSet" + WireCounter onto the board; MobileScene3Btn takes the tap on the switch
// "Button". The meter, the plugs and the board are top-level objects, so their flights
// (flyIn, flyOut: world moves) are the stage's local moves.
#pragma once

#include <span>
#include <string>

#include "platform/core/statics.h"
#include "platform/sequence/sequence.h"
#include "stage/stage_controller.h"
#include "stage/tool_drag.h"

namespace gc {

class MobileScene3 : public StageController {
 public:
  // The wire in play: 1, then 2; 3 once both are plugged in.
  static inline ClassValue<int> WireCounter{"MobileScene3.WireCounter", 0};

  // The display's value; it starts where the scene file puts it and is not reset.
  int Number = 0;
  SceneObject* NextBtn1 = nullptr;
  int TotalVoltageNumber = 0;

  void NextWiresMove();
  void MeterButton();
  // Leaving the first visit switches the phone path to its second visit.
  void NextScene(const std::string& NextSceneName) override;

 protected:
  void stageStart() override;

 private:
  void bringWire();
  Sequence meterIn();
  Sequence Counting();
};

class MobileScene3Drag : public ToolDrag {
 protected:
  std::span<const ToolRow> tools() const override;
  void pressed(const ToolRow&) override;
  void reached(const ToolRow&, size_t target) override;
  void released(const ToolRow&) override;
};

// The tap on the meter's switch once the hand shows it.
class MobileScene3Btn : public Behaviour {
 public:
  void onTap() override;
};

void registerMobileScene3Types(TypeRegistry& registry);

}  // namespace gc
