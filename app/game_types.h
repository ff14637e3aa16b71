// The game's behaviour types, in one explicit list, where the program is put together:
// the only place that knows every folder of the game.
#pragma once

#include "platform/core/types.h"

namespace gc {

// Registers the game's behaviour types (the list in app/game_types.cpp).
void registerGameTypes(TypeRegistry& registry);
// The engine's types and the game's, once per process.
void registerAllTypes();

}  // namespace gc
