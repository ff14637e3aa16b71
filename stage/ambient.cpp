#include "stage/ambient.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace gc {

namespace {

// The sky is crossed from x = -15 to x = 15, wider than the widest screen.
constexpr float kSkyEdge = 15;

// One crossing of the sky at the object's height after `delay`; `again` runs once the
// object is back at the left edge. The handle lets the behaviour stop it when it goes.
Tween crossSky(SceneObject& o, float speed, float delay, std::function<void()> again) {
  return tweens()
      .move(o, {kSkyEdge, o.position().y, 0}, speed)
      .speedBased()
      .delay(delay)
      .ease(Ease::Linear)
      .onComplete([&o, again = std::move(again)] {
        o.setPosition({-kSkyEdge, o.position().y, 0});
        again();
      });
}

}  // namespace

void BirdsMovement::onStart() {
  Move();
}

void BirdsMovement::Move() {
  timeDelay = Engine::current().random.range(0.2f, 1.5f);
  crossing_ = crossSky(object(), speed, timeDelay, [this] { Move(); });
}

void CloudsMovement::onStart() {
  Move();
}

void CloudsMovement::Move() {
  timeDelay = Engine::current().random.range(1.0f, 8.0f);
  crossing_ = crossSky(object(), speed, timeDelay, [this] { Move(); });
}

void ButtnEffect::onStart() {
  object().setLocalEulerAngles({0, 0, 5});
  tweens().rotate(object(), {0, 0, -5}, 0.2f).ease(Ease::Linear).loops(-1, LoopType::Yoyo);
}

void ScaleEffect::onStart() {
  object().setLocalScale({1, 1, 1});
  tweens().scale(object(), {1.05f, 1.05f, 0}, 1).ease(Ease::OutElastic, 0.2f, 0.2f).loops(-1, LoopType::Yoyo);
}

void registerAmbientTypes(TypeRegistry& registry) {
  registry.add<BirdsMovement>("BirdsMovement")
      .field("speed", &BirdsMovement::speed)
      .field("timeDelay", &BirdsMovement::timeDelay);
  registry.add<CloudsMovement>("CloudsMovement")
      .field("speed", &CloudsMovement::speed)
      .field("timeDelay", &CloudsMovement::timeDelay);
  registry.add<ButtnEffect>("ButtnEffect");
  registry.add<ScaleEffect>("ScaleEffect");
}

}  // namespace gc
