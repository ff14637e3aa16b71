#include "stage/scene_path.h"

#include "platform/core/engine.h"

namespace gc {

void goThroughLoading(const std::string& scene) {
  LoadingSceneName = scene;
  Engine::current().loadScene("LoadingScene");
}

}  // namespace gc
