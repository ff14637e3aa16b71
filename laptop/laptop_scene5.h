// Laptop stage 4, "LaptopScene5": four wires connected and the voltage measured. The
// meter "VoltageMeter" slides in; each wire "Wire" + n comes in and is dragged onto its
// place "WireSet" + n, shown faintly while the wire is held. Then the hand shows the
// meter's switch "Button"; a tap turns it on, the display "Numbers" counts up to 120 and
// back to 0 while the switch turns off and the wires slide away; the meter leaves and the
// motherboard slides into the laptop.
//
// LaptopScene5 (on "LaptopScene5") runs the script; LaptopScene5Drag sits on the current
// wire, LaptopScene5Btn on the switch once all four wires are in.
#pragma once

#include "platform/core/statics.h"
#include "platform/sequence/sequence.h"
#include "stage/stage_controller.h"
#include "stage/tool_drag.h"

namespace gc {

class LaptopScene5 : public StageController {
 public:
  // The current wire, 1 to 4; 5 once all four are connected.
  static inline ClassValue<int> WireCounter{"LaptopScene5.WireCounter", 0};

  // The value on the meter's display.
  int Number = 0;

  void NextWiresMove();
  void MeterButton();

 protected:
  void stageStart() override;

 private:
  friend class LaptopScene5Drag;  // a connected wire's celebration
  void wireIn();
  Sequence meterIn();
  Sequence wireSlidesIn();
  Sequence NumberCounting();
  void showNumber(const char* text);
};

class LaptopScene5Drag : public ToolDrag {
 protected:
  std::span<const ToolRow> tools() const override;
  void pressed(const ToolRow&) override;
  void moved(const ToolRow&) override;
  void released(const ToolRow&) override;

 private:
  bool isCurrentWire() const;
};

// The tap on the meter's switch once the hand shows it.
class LaptopScene5Btn : public Behaviour {
 public:
  void onTap() override;
};

void registerLaptopScene5Types(TypeRegistry& registry);

}  // namespace gc
