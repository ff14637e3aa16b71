// The loading screen "LoadingScene", and GameManager, the process-wide count of its passes.
//
// Every move into a stage goes through here: the button that leaves a scene stores the
// name of the scene to come and loads "LoadingScene",
//
//   goThroughLoading("LaptopScene2");   // stage/scene_path.h: SceneName, then the load
//
// and the loading screen grows its bar for about 3.4 s of game time, then loads that
// scene. Where the data comes later (the browser, resources().arrival), it waits for what
// that scene needs and no longer: the bar grows as usual but never past the share of the
// bytes that have come, the scene is loaded only once all of it is here (a stage never
// starts with art missing), and while nothing can be fetched the picture that says "no
// connection" (`noConnection`, optional) shows until it can. On every second pass (the first of the process
// included) it asks for a full-screen advertisement when it opens and shows it just before it leaves. The
// advertising calls never wait: the next scene is asked for in the same frame.
//
// Scene data: the bar (`fillingBar`, a tiled sprite whose size the code drives), its
// background, the two panels (`loadingAd` when an advertisement is due and a network is
// there, `loading` otherwise) and a Next button (`nextNutton`, hidden at the start).
// NextScene() leaves at once, without the bar's end and its advertisement (once the
// scene's data is here).
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/statics.h"
#include "stage/scene_path.h"

namespace gc {

class SceneObject;
class SpriteRenderer;
class TypeRegistry;
class GameManager;

// The class-level reference to the one GameManager; the dump shows its counter.
struct GameManagerRef {
  std::shared_ptr<GameManager> ptr;
  nlohmann::json dumpValue() const;
};

// Lives for the process and is never reset by the game (tests reset it with the other
// class-level values, so each case starts from a fresh process's state).
class GameManager {
 public:
  static inline ClassValue<GameManagerRef> instance{"GameManager.instance", {}};
  // The instance; the first read makes it, with addcount 1.
  static GameManager& Instance();

  // Loading screens started, plus one: an even value means an advertisement is due.
  int addcount = 1;
};

class LoadingScene : public Behaviour {
 public:
  // The scene to come ("LoadingScene.SceneName"), kept in stage/scene_path.h.
  static inline ClassValue<std::string>& SceneName = gc::LoadingSceneName;
  // Advertisement pass number, 1, 2, 3, 1 ...; only written into log lines.
  static inline ClassValue<int> NumberCounter{"LoadingScene.NumberCounter", 1};

  SceneObject* fillingBar = nullptr;
  SceneObject* fillingBarBg = nullptr;
  SceneObject* loadingAd = nullptr;
  SceneObject* loading = nullptr;
  SceneObject* nextNutton = nullptr;
  SceneObject* noConnection = nullptr;
  bool isFilling = false;

  void onStart() override;
  void onUpdate() override;
  void NextScene();

  // The bar's full width and its growth, world units and units per second of game time.
  static constexpr float kFullWidth = 10.09f;
  static constexpr float kGrowth = 3;

 private:
  SpriteRenderer& bar() const;
};

void registerLoadingSceneTypes(TypeRegistry& registry);

}  // namespace gc
