// Phone stage 5, "MobileProcessScene5": a back cover for the mended phone. Each cover
// button puts its cover ("MobileProcess/Scene5/Cover" + n) on the phone's "Cover" at once
// and celebrates; the first choice shows Done. Covers change as often as the child likes;
// Done celebrates, takes the cover buttons away and shows Next. No tool, no arrow.
#pragma once

#include "stage/stage_controller.h"

namespace gc {

class MobileScene5 : public StageController {
 public:
  SceneObject* DecoBtns = nullptr;
  SceneObject* DoneBtn = nullptr;

  void MobileDeco(int coverNumber);
  void DoneBtnPress();

 protected:
  void stageStart() override;
};

void registerMobileScene5Types(TypeRegistry& registry);

}  // namespace gc
