// The phone stages' behaviour types, registered with the game's list (app/game_types.cpp).
#pragma once

namespace gc {

class TypeRegistry;

void registerPhoneTypes(TypeRegistry& registry);

}  // namespace gc
