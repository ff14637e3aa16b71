#include "stage/object_steps.h"

#include <charconv>

#include "platform/effects/animation.h"
#include "platform/effects/particles.h"
#include "platform/render/sprite.h"

namespace gc {

void runAnimation(SceneObject& o, bool on) {
  if (auto* a = o.get<Animation>()) {
    a->setEnabled(on);
    if (!on) a->reset();
  }
}

void runParticles(SceneObject& o, bool on) {
  if (auto* p = o.get<ParticleSystem>()) on ? p->play() : p->stop();
}

void setSorting(SceneObject& o, int order) {
  if (auto* s = o.get<SpriteRenderer>()) s->sortingOrder = order;
}

int numberOf(std::string_view name) {
  size_t i = name.size();
  while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
  int n = 0;
  std::from_chars(name.data() + i, name.data() + name.size(), n);
  return n;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.starts_with(prefix);
}

}  // namespace gc
