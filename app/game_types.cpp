// The game's behaviour types, registered in one explicit list so that scene files can
// create them, set their fields and bind buttons to their operations.
#include "app/game_types.h"

#include "audio/sound_controller.h"
#include "audio/sound_manager.h"
#include "laptop/laptop_types.h"
#include "phone/phone_types.h"
#include "platform/setup.h"
#include "shell/shell_types.h"
#include "stage/ambient.h"
#include "stage/paint_mask.h"
#include "stage/stage_controller.h"

namespace gc {

void registerGameTypes(TypeRegistry& registry) {
  registerSoundManagerTypes(registry);
  registerSoundControllerTypes(registry);
  registerAmbientTypes(registry);
  registerShellTypes(registry);
  registerStageTypes(registry);
  registerLaptopTypes(registry);
  registerPhoneTypes(registry);
  registerPaintMaskTypes(registry);
}

void registerAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerEngineTypes(types());
  registerGameTypes(types());
}

}  // namespace gc
