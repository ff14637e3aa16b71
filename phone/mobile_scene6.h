// Phone stage 6, "MobileProcessScene6": the mended phone packed in its box. The open box
// "Box" and the phone's back "MobileBack" (wearing the cover chosen in the cover stage,
// MobileScene5::CoverNumber: "MobileProcess/Scene6/mobile_back" + n) spring in; the phone carried onto the
// box settles in; the lid "BoxClose" springs in and, carried onto the box, closes it; the box with its
// contents moves to the middle, the final celebration plays and the settings button gives
// way to Home, Replay and Rate. The phone path ends here: no Next.
//
// MobileScene6 (on "MobileProcessScene6") runs the script; MobileScene6Drag moves only the
// phone and the lid, each within its box, and puts a let-go tool back at the world
// position it had when the drag started.
#pragma once

#include <span>

#include "platform/sequence/sequence.h"
#include "stage/stage_controller.h"
#include "stage/tool_drag.h"

namespace gc {

class MobileScene6 : public StageController {
 public:
  SceneObject* SettingBtn = nullptr;
  SceneObject* HomeBtn = nullptr;
  SceneObject* ReplayBtn = nullptr;
  SceneObject* RateBtn = nullptr;

  void MobileSet();
  void MobileBoxCLose();
  void BoxSet();

 protected:
  void stageStart() override;

 private:
  Sequence phoneArrives();
  Sequence phoneInTheBox();
  Sequence lidOn();
  Sequence boxToTheMiddle();
};

class MobileScene6Drag : public ToolDrag {
 public:
  MobileScene6Drag();

 protected:
  std::span<const ToolRow> tools() const override;
  void reached(const ToolRow&, size_t target) override;
};

void registerMobileScene6Types(TypeRegistry& registry);

}  // namespace gc
