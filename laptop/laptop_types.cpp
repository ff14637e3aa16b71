/*
 * Gathers the laptop scenes' type registrations into one call, so that a caller passes its
 * registry once and the six scenes add their types in scene order.
 */
#include "laptop/laptop_types.h"

#include "laptop/laptop_scene1.h"
#include "laptop/laptop_scene2.h"
#include "laptop/laptop_scene4.h"
#include "laptop/laptop_scene5.h"
#include "laptop/laptop_scene6.h"
#include "laptop/laptop_scene7.h"

namespace gc {

void registerLaptopTypes(TypeRegistry& registry) {
  registerLaptopScene1Types(registry);
  registerLaptopScene2Types(registry);
  registerLaptopScene4Types(registry);
  registerLaptopScene5Types(registry);
  registerLaptopScene6Types(registry);
  registerLaptopScene7Types(registry);
}

}  // namespace gc
