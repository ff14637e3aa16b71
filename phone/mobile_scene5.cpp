#include "phone/mobile_scene5.h"

#include <string>

#include "platform/render/sprite.h"

namespace gc {

void MobileScene5::stageStart() {
  CoverNumber = 0;
  DoneBtn->setActive(false);
}

void MobileScene5::MobileDeco(int coverNumber) {
  taskCelebration();
  DoneBtn->setActive(true);
  SceneObject& cover = named("Cover");
  setColor(cover, {1, 1, 1, 1});
  cover.get<SpriteRenderer>()->sprite =
      &spriteByPath("MobileProcess/Scene5/Cover" + std::to_string(coverNumber));
  CoverNumber = coverNumber;
}

void MobileScene5::DoneBtnPress() {
  finalCelebration();
  DecoBtns->setActive(false);
  DoneBtn->setActive(false);
  gameLog("Next Button");
  NextBtn->setActive(true);
}

void registerMobileScene5Types(TypeRegistry& registry) {
  registry.add<MobileScene5>("MobileScene5")
      .base<StageController>()
      .field("DecoBtns", &MobileScene5::DecoBtns)
      .required()
      .field("DoneBtn", &MobileScene5::DoneBtn)
      .required()
      .required("NextBtn")
      .op("MobileDeco", &MobileScene5::MobileDeco)
      .op("DoneBtnPress", &MobileScene5::DoneBtnPress);
}

}  // namespace gc
