#include "phone/phone_types.h"

#include "phone/mobile_scene1.h"
#include "phone/mobile_scene2.h"
#include "phone/mobile_scene3.h"
#include "phone/mobile_scene4.h"

namespace gc {

void registerPhoneTypes(TypeRegistry& registry) {
  registerMobileScene1Types(registry);
  registerMobileScene2Types(registry);
  registerMobileScene3Types(registry);
  registerMobileScene4Types(registry);
}

}  // namespace gc
