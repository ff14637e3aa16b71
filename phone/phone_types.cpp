/*
 * Calls the registration function of each of the six stages in stage order; a further phone stage
 * needs its include and its call here.
 */
#include "phone/phone_types.h"

#include "phone/mobile_scene1.h"
#include "phone/mobile_scene2.h"
#include "phone/mobile_scene3.h"
#include "phone/mobile_scene4.h"
#include "phone/mobile_scene5.h"
#include "phone/mobile_scene6.h"

namespace gc {

void registerPhoneTypes(TypeRegistry& registry) {
  registerMobileScene1Types(registry);
  registerMobileScene2Types(registry);
  registerMobileScene3Types(registry);
  registerMobileScene4Types(registry);
  registerMobileScene5Types(registry);
  registerMobileScene6Types(registry);
}

}  // namespace gc
