#include "shell/selection_scene.h"

#include "audio/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/core/types.h"
#include "platform/input/input.h"
#include "platform/services/ads.h"
#include "shell/loading_scene.h"

namespace gc {

namespace {

void click() {
  sounds().PlayEffect(sounds().buttonClick);
}

}  // namespace

void SelectionScene::onStart() {
  ads().showBanner();
  input().multiTouchEnabled = false;
  MobileCheking = 1;
}

void SelectionScene::SelectionButton(const std::string& NextSceneName) {
  click();
  goThroughLoading(NextSceneName);
}

void SelectionScene::HomeBtn() {
  Engine::current().time.timeScale = 1;
  click();
  Engine::current().loadScene("MainMenu");
}

void SelectionScene::ReplayBtn() {
  Engine::current().time.timeScale = 1;
  click();
  Engine::current().loadScene("SelectionScene");
}

void registerSelectionSceneTypes(TypeRegistry& r) {
  r.add<SelectionScene>("SelectionScene")
      .op("SelectionButton", &SelectionScene::SelectionButton)
      .op("HomeBtn", &SelectionScene::HomeBtn)
      .op("ReplayBtn", &SelectionScene::ReplayBtn);
}

}  // namespace gc
