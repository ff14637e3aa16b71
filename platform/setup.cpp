#include "platform/setup.h"

#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace gc {

void setupEngine(Engine& engine, const EngineOptions& options) {
  engine.random.seed(options.seed);
  engine.log.verbose = options.verbose;
  // Services are added here in the order their phases should run.
  engine.addService<Input>();
  engine.addService<Camera>().setScreenSize(options.screenWidth, options.screenHeight);
  engine.addService<UI>();
  engine.addService<Physics>();
}

void registerEngineTypes(TypeRegistry& registry) {
  registerPhysicsTypes(registry);
  registerUITypes(registry);
}

}  // namespace gc
