#include "phone/phone_types.h"

#include "phone/mobile_scene1.h"
#include "phone/mobile_scene2.h"

namespace gc {

void registerPhoneTypes(TypeRegistry& registry) {
  registerMobileScene1Types(registry);
  registerMobileScene2Types(registry);
}

}  // namespace gc
