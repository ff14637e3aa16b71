/*
 * Calls the registration function of each shell part in turn; a new shell behaviour needs its call
 * here before scenes can use it.
 */
#include "shell/shell_types.h"

#include "shell/exit_popup.h"
#include "shell/loading_scene.h"
#include "shell/main_menu.h"
#include "shell/parent_gate.h"
#include "shell/selection_scene.h"

namespace gc {

void registerShellTypes(TypeRegistry& registry) {
  registerMainMenuTypes(registry);
  registerExitPopUpTypes(registry);
  registerParentGateTypes(registry);
  registerSelectionSceneTypes(registry);
  registerLoadingSceneTypes(registry);
}

}  // namespace gc
