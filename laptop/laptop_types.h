// The laptop stages' behaviour types, for the game's one list (app/game_types.cpp).
#pragma once

#include "platform/core/types.h"

namespace gc {

void registerLaptopTypes(TypeRegistry& registry);

}  // namespace gc
