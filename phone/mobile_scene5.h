// Phone stage 5, "MobileProcessScene5": a back cover for the mended phone. Each cover
// button puts its cover ("MobileProcess/Scene5/Cover" + n) on the phone's "Cover" at once
// and celebrates; the first choice shows Done. Covers change as often as the child likes;
// Done celebrates, takes the cover buttons away and shows Next. No tool, no arrow.
//
// The cover last chosen is kept in the class (CoverNumber), so the boxing stage packs
// the phone wearing it; each visit of this stage chooses anew (0: none chosen yet).
#pragma once

#include "platform/core/statics.h"
#include "stage/stage_controller.h"

namespace gc {

class MobileScene5 : public StageController {
 public:
  static inline ClassValue<int> CoverNumber{"MobileScene5.CoverNumber", 0};

  SceneObject* DecoBtns = nullptr;
  SceneObject* DoneBtn = nullptr;

  void MobileDeco(int coverNumber);
  void DoneBtnPress();

 protected:
  void stageStart() override;
};

void registerMobileScene5Types(TypeRegistry& registry);

}  // namespace gc
