// Phone stage 1, "MobileProcessScene1": the spray wets the broken phone with fourteen
// drops, the cloth wipes the drops and the dust off the screen, the dryer sweeps the
// phone dry with a puff of warm air.
//
// MobileScene1 (on "MobileProcessScene1") runs the script. The dust layer `DustCloth`
// carries a PaintMask, switched on only while the cloth is in play and aimed at the
// cloth's face; its progress hook counts each wiped pixel into MobileScene1CleanCounter
// and calls CleaningCheking, which fills the bar ("FillingBar") towards 8000 pixels;
// while the finger is held, the controller's frame step ends the cloth once the bar is
// full. MobileScene1Drag moves "Spray", "Cloth" and "Dryer"; the spray raises the
// drops' alpha ("Drop1" .. "Drop14") while it is over the phone. MobileCollision, on
// each drop, fades the drop when the cloth touches it.
#pragma once

#include "platform/sequence/sequence.h"
#include "stage/progress_counters.h"
#include "stage/stage_controller.h"
#include "stage/tool_drag.h"

namespace gc {

// The wiped dust pixels counted in "MobileProcessScene1" (its route is added with its types).
inline ClassValue<int> MobileScene1CleanCounter{"MobileScene1.MobileScene1CleanCounter", 0};

class MobileScene1 : public StageController, public PaintProgressListener {
 public:
  static inline ClassValue<int>& MobileScene1CleanCounter = gc::MobileScene1CleanCounter;

  SceneObject* SprayBtn = nullptr;
  SceneObject* ClothBtn = nullptr;
  SceneObject* DryerBtn = nullptr;
  SceneObject* DustCloth = nullptr;
  // True while the cloth step runs, from the cloth's arrival until the bar is full.
  bool ClothComplete = false;
  // Counted dust pixels that fill the bar.
  int totalTime = 0;
  SceneObject* FillingObject = nullptr;

  void SprayBtnPress();
  void SprayBackMove();
  void ClothBtnPress();
  void CleaningCheking() override;
  void ClothBack();
  void DryerBtnPress();
  void DryerBackMove();

  void onUpdate() override;

 protected:
  void stageStart() override;

 private:
  Sequence SprayBtnShow();
  Sequence dryerSweeps();
};

class MobileScene1Drag : public ToolDrag {
 protected:
  std::span<const ToolRow> tools() const override;
  void pressed(const ToolRow&) override;
  void reached(const ToolRow&, size_t) override;
  void released(const ToolRow&) override;

 private:
  void spray();
  void dry();
};

// On every water drop: the cloth's first touch fades the drop away.
class MobileCollision : public Behaviour {
 public:
  void onTriggerEnter(SceneObject& other) override;
};

void registerMobileScene1Types(TypeRegistry& registry);

}  // namespace gc
