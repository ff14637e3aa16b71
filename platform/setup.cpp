#include "platform/setup.h"

namespace gc {

void setupEngine(Engine& engine, const EngineOptions& options) {
  engine.random.seed(options.seed);
  engine.log.verbose = options.verbose;
  // Services are added here in the order their phases should run.
}

void registerEngineTypes(TypeRegistry& /*registry*/) {}

}  // namespace gc
