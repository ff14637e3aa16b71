/*
 * Starts the tools' springy tweens, returning each so that callers can chain onComplete, and
 * retires used buttons and touch targets.
 */
#include "stage/moves.h"

#include "audio/sound_manager.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"

namespace gc {

Tween flyIn(SceneObject& tool, Vec3 place, float seconds) {
  return tweens().move(tool, place, seconds).ease(Ease::OutElastic, 0.5f, 0.5f);
}

Tween flyOut(SceneObject& tool, Vec3 to, float seconds) {
  return tweens().move(tool, to, seconds).ease(Ease::InElastic, 0.5f, 0.5f);
}

void clickAndHide(SceneObject& button) {
  sounds().PlayEffect(sounds().buttonClick);
  button.setActive(false);
}

// Colliders already marked as removed are passed over, and the loop stops after one, so any
// further collider stays.
void removeTouch(Component& self) {
  SceneObject& o = self.object();
  for (auto& c : o.components())
    if (auto* collider = dynamic_cast<Collider2D*>(c.get()); collider && !c->removed()) {
      o.removeComponent(*collider);
      break;
    }
  o.removeComponent(self);
}

}  // namespace gc
