// Laptop stage 1, "LaptopScene1": the brush sweeps the dust, the spray wets the screen
// with drops, the cloth wipes the drops and the last dust.
//
// LaptopScene1 (on "LaptopScene1") runs the script. The dust layers carry PaintMasks,
// each enabled only once its tool has arrived (so what a finger rubs before counts for
// nothing and takes nothing away) and aimed at its tool's head ("BrushDust" at the
// bristles, "ClothDust" at the cloth's face), not at the finger. Their progress hook
// counts each wiped pixel into LaptopScene1CleanCounter and calls CleaningCheking, which
// fills the bar ("FillingBar"); while the finger is held, the controller's frame step
// ends the brush or the cloth once the bar is full. LaptopScene1Drag moves "Brush",
// "Spray" and "Cloth"; the spray raises the drops' alpha ("WDrop1" .. "WDrop8") while it
// is over the screen. Collision, on each drop, takes the drop away when the cloth
// touches it.
#pragma once

#include "platform/core/statics.h"
#include "platform/sequence/sequence.h"
#include "stage/progress_counters.h"
#include "stage/stage_controller.h"
#include "stage/tool_drag.h"

namespace gc {

// The wiped dust pixels counted in "LaptopScene1" (its route is added with its types).
inline ClassValue<int> LaptopScene1CleanCounter{"LaptopScene1.LaptopScene1CleanCounter", 0};

class LaptopScene1 : public StageController, public PaintProgressListener {
 public:
  SceneObject* SprayBtn = nullptr;
  SceneObject* BrushBtn = nullptr;
  SceneObject* ClothBtn = nullptr;
  bool brushComplete = false;
  bool ClothComplete = false;
  int totalTime = 0;
  SceneObject* DustBrush = nullptr;
  SceneObject* DustCloth = nullptr;
  SceneObject* FillingObject = nullptr;
  SceneObject* Drops = nullptr;

  void BrushBtnPress();
  void SprayBtnPress();
  void ClothBtnPress();
  void CleaningCheking() override;
  void SprayBackMove();
  void BrushBack();
  void ClothBack();

  void onUpdate() override;

 protected:
  void stageStart() override;

 private:
  Sequence BrushBtnAL();
  void dustInPlay(SceneObject& dust);
  void dustDone(SceneObject& tool, SceneObject& dust);
};

class LaptopScene1Drag : public ToolDrag {
 protected:
  std::span<const ToolRow> tools() const override;
  void pressed(const ToolRow&) override;
  void reached(const ToolRow&, size_t) override;
  void released(const ToolRow&) override;
};

class Collision : public Behaviour {
 public:
  void onTriggerEnter(SceneObject& other) override;
};

void registerLaptopScene1Types(TypeRegistry& registry);

}  // namespace gc
