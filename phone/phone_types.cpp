#include "phone/phone_types.h"

#include "phone/mobile_scene3.h"
#include "phone/mobile_scene4.h"

namespace gc {

void registerPhoneTypes(TypeRegistry& registry) {
  registerMobileScene3Types(registry);
  registerMobileScene4Types(registry);
}

}  // namespace gc
