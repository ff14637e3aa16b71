// The selection scene "SelectionScene": the player picks the laptop or the phone.
//
// Each big device is a button bound to SelectionButton with the name of its path's first
// stage ("LaptopScene1", "MobileProcessScene1"), which goes there through the loading
// screen. Home and Replay set the time scale back to 1 first, since the settings panel
// may have paused the game.
//
// MobileCheking is the phone path's visit flag (stage/scene_path.h): 1 after every start
// of this scene; the phone's voltage stage turns it into 2, and phone stages 2 and 3 read
// it to play their first or second visit.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/statics.h"
#include "stage/scene_path.h"

namespace gc {

class TypeRegistry;

class SelectionScene : public Behaviour {
 public:
  static inline ClassValue<int>& MobileCheking = gc::MobileCheking;

  void onStart() override;
  void SelectionButton(const std::string& NextSceneName);
  void HomeBtn();
  void ReplayBtn();
};

void registerSelectionSceneTypes(TypeRegistry& registry);

}  // namespace gc
