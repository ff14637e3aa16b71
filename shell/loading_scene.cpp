#include "shell/loading_scene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "audio/sound_manager.h"
#include "platform/assets/resources.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/render/sprite.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"

namespace gc {

nlohmann::json GameManagerRef::dumpValue() const {
  if (!ptr) return nullptr;
  return {{"addcount", ptr->addcount}};
}

GameManager& GameManager::Instance() {
  if (!instance.value.ptr) instance.value.ptr = std::make_shared<GameManager>();
  return *instance.value.ptr;
}

SpriteRenderer& LoadingScene::bar() const {
  // Dereferenced without a test: the validator below rejects a bar that has no SpriteRenderer.
  return *fillingBar->get<SpriteRenderer>();
}

void LoadingScene::onStart() {
  ads().showBanner();
  bool online = device().networkReachable();
  (online ? loadingAd : loading)->setActive(true);

  int& addcount = GameManager::Instance().addcount;
  ++addcount;
  if (addcount % 2 == 1) {
    loadingAd->setActive(false);
    loading->setActive(true);
  } else {
    if (online) {
      loadingAd->setActive(true);
      loading->setActive(false);
    }
    gameLog("Ads Number " + std::to_string(NumberCounter.value));
    ads().loadInterstitial();
    NumberCounter = NumberCounter.value == 3 ? 1 : NumberCounter.value + 1;
  }

  nextNutton->setActive(false);
  if (noConnection) noConnection->setActive(false);
  bar().size = {0, 0.66f};
  isFilling = true;
}

void LoadingScene::onUpdate() {
  if (!isFilling) return;
  SpriteRenderer& b = bar();
  Arrival data = resources().arrival(SceneName);
  if (noConnection && noConnection->activeSelf() != (!data.ready && data.unreachable))
    noConnection->setActive(!data.ready && data.unreachable);
  if (!data.ready) {
    // As usual, but never past the share of the bytes that have come, nor to the end.
    float grown = b.size.x + Engine::current().time.deltaTime * kGrowth;
    float cap = std::max(b.size.x, std::min(data.fraction, 0.97f) * kFullWidth);
    b.size = {std::min(grown, cap), 1.04f};
    return;
  }
  if (b.size.x < kFullWidth) {
    b.size = {b.size.x + Engine::current().time.deltaTime * kGrowth, 1.04f};
    return;
  }
  if (GameManager::Instance().addcount % 2 == 1) {
    gameLog("Dont Show Ads");
  } else {
    gameLog("Show Ads");
    gameLog("Ads Number " + std::to_string(NumberCounter.value));
    ads().showInterstitial();
  }
  isFilling = false;
  Engine::current().loadScene(SceneName);
}

void LoadingScene::NextScene() {
  if (!resources().arrival(SceneName).ready) return;  // the bar goes on until it is
  sounds().PlayEffect(sounds().ClickSound);
  gameLog(SceneName.value);
  // Leaving now: the bar must not also reach its end (and its advertisement) meanwhile.
  isFilling = false;
  Engine::current().loadScene(SceneName);
}

void registerLoadingSceneTypes(TypeRegistry& r) {
  r.add<LoadingScene>("LoadingScene")
      .field("fillingBar", &LoadingScene::fillingBar)
      .required()
      .field("fillingBarBg", &LoadingScene::fillingBarBg)
      .field("loadingAd", &LoadingScene::loadingAd)
      .required()
      .field("loading", &LoadingScene::loading)
      .required()
      .field("nextNutton", &LoadingScene::nextNutton)
      .required()
      .field("noConnection", &LoadingScene::noConnection)
      .field("isFilling", &LoadingScene::isFilling)
      .op("NextScene", &LoadingScene::NextScene)
      .validate([](LoadingScene& s) {
        auto* sprite = s.fillingBar->get<SpriteRenderer>();
        if (!sprite || sprite->drawMode != DrawMode::Tiled)
          throw FieldError("LoadingScene: fillingBar \"" + s.fillingBar->name() +
                           "\" needs a SpriteRenderer with drawMode \"tiled\"");
      });
}

}  // namespace gc
