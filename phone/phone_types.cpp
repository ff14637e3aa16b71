#include "phone/phone_types.h"

#include "phone/mobile_scene3.h"

namespace gc {

void registerPhoneTypes(TypeRegistry& registry) {
  registerMobileScene3Types(registry);
}

}  // namespace gc
