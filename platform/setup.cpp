#include "platform/setup.h"

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace gc {

void setupEngine(Engine& engine, const EngineOptions& options) {
  engine.random.seed(options.seed);
  engine.log.verbose = options.verbose;
  // Services are added here in the order their phases should run.
  engine.addService<Input>();
  engine.addService<Camera>().setScreenSize(options.screenWidth, options.screenHeight);
  engine.addService<Audio>(openMixer(options.headless));
}

void registerEngineTypes(TypeRegistry& registry) {
  registerAudioTypes(registry);
}

}  // namespace gc
