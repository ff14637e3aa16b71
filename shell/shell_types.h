// Registers the shell's behaviours (menu, consent, exit prompt, selection, loading screen)
// for scene files; called from the game's list in app/game_types.cpp.
#pragma once

namespace gc {

class TypeRegistry;

void registerShellTypes(TypeRegistry& registry);

}  // namespace gc
