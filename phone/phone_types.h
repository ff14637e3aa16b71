// The phone stages' behaviour types, for the game's one list (stage/game_types.cpp).
#pragma once

#include "platform/core/types.h"

namespace gc {

void registerPhoneTypes(TypeRegistry& registry);

}  // namespace gc
