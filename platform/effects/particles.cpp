/*
 * Runs particles in an array whose first alive_ entries are live. play() sizes the array, restarts
 * the cycle and emits the burst; from then on onPhase() calls simulate() each frame, which moves
 * the live particles before emitting new ones. All births go through emit(), which stops when the
 * array is full, so its size is the cap.
 */
#include "platform/effects/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"

namespace gc {

namespace {

void shade(Particle& p, const ParticleSystem& s) {
  // A lifetime of 0 counts as fully aged instead of dividing by zero. Halfway through life, a
  // startSize of 0.4 with sizeOverLife {1, 0.2} gives 0.4 * 0.6 = 0.24.
  float t = p.lifetime > 0 ? std::min(p.age / p.lifetime, 1.0f) : 1.0f;
  p.size = p.startSize * lerp(s.sizeOverLife.x, s.sizeOverLife.y, t);
  p.color = lerp(s.startColor, s.endColor, t);
}

}  // namespace

void ParticleSystem::play() {
  if (!isActiveAndEnabled() || emitting_) return;
  size_t cap = size_t(std::max(maxParticles, 0));
  // A changed maxParticles takes effect only here. Particles from an earlier run may still be
  // live, so alive_ is cut to fit a smaller array.
  if (particles_.size() != cap) {
    particles_.resize(cap);
    alive_ = std::min(alive_, int(cap));
  }
  emitting_ = true;
  cycleTime_ = 0;
  owed_ = 0;
  emit(burst);
}

void ParticleSystem::stop() {
  emitting_ = false;
}

void ParticleSystem::clear() {
  emitting_ = false;
  alive_ = 0;
}

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
  return space == SimulationSpace::Local ? object().toWorld(p.position) : p.position;
}

void ParticleSystem::emit(int count) {
  Random& random = Engine::current().random;
  float base =
      direction.x == 0 && direction.y == 0 ? 90.0f : std::atan2(direction.y, direction.x) * kRadToDeg;
  // World space fixes the object's position and rotation into the particle at birth. Local space
  // leaves them out, and worldPosition() applies the object's transform when asked.
  bool world = space == SimulationSpace::World;
  Vec3 origin = world ? object().position() : Vec3{};
  Quat turn = world ? object().rotation() : Quat{};
  for (int i = 0; i < count && alive_ < int(particles_.size()); ++i) {
    Particle& p = particles_[alive_++];
    float angle = (base + random.range(-coneAngle, coneAngle)) * kDegToRad;
    float v = random.range(speed.x, speed.y);
    Vec3 offset{};
    if (radius > 0) {
      // The square root spreads particles evenly over the disc: a pick of 0.25 gives half the
      // radius, and that inner disc holds a quarter of the area.
      float a = random.range(0.0f, 360.0f) * kDegToRad, r = radius * std::sqrt(random.range(0.0f, 1.0f));
      offset = {r * std::cos(a), r * std::sin(a), 0};
    }
    p.position = origin + turn.rotate(offset);
    p.velocity = turn.rotate({v * std::cos(angle), v * std::sin(angle), 0});
    p.age = 0;
    p.lifetime = random.range(lifetime.x, lifetime.y);
    p.startSize = random.range(startSize.x, startSize.y);
    shade(p, *this);
  }
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0) return;
  Vec3 g{gravity.x * dt, gravity.y * dt, 0};
  for (int i = 0; i < alive_;) {
    Particle& p = particles_[i];
    p.age += dt;
    // The last live particle fills the gap, and i stays put so that it is updated in this pass
    // too. Removal is cheap but doesn't keep the order.
    if (p.age >= p.lifetime) {
      p = particles_[--alive_];
      continue;
    }
    p.velocity += g;
    p.position += p.velocity * dt;
    shade(p, *this);
    ++i;
  }
  // Emission: the rate runs up to the end of the cycle; a loop starts the next one with its burst.
  float cycle = std::max(duration, 0.01f), left = dt;
  // Splits the step at cycle ends. With a looping cycle of 1 at 0.9, a dt of 0.3 runs 0.1, emits
  // the burst, then runs 0.2 of the next cycle.
  while (emitting_ && left > 0) {
    float part = std::min(left, cycle - cycleTime_);
    cycleTime_ += part;
    left -= part;
    owed_ += rate * part;
    // At rate 10 and dt 0.016 each frame adds 0.16, so the seventh reaches 1.12, emits one and
    // keeps 0.12. Particles refused by the cap are not owed later.
    int n = int(owed_);
    owed_ -= float(n);
    emit(n);
    if (cycleTime_ >= cycle) {
      if (loop) {
        cycleTime_ = 0;
        emit(burst);
      } else {
        emitting_ = false;
      }
    }
  }
}

void ParticleSystem::dumpPart(nlohmann::json& entry) const {
  entry["particles"] = {{"playing", isPlaying()}, {"alive", alive_}};
}

void ParticleSystem::onEnable() {
  if (auto* list = Engine::current().findService<ParticleSystems>()) list->join(*this);
  if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
  // Only the counters are reset; the array keeps its memory for the next play().
  clear();
  if (auto* list = Engine::current().findService<ParticleSystems>()) list->leave(*this);
}

void ParticleSystems::leave(ParticleSystem& p) {
  auto it = std::find(list_.begin(), list_.end(), &p);
  if (it != list_.end()) list_.erase(it);
}

void ParticleSystems::onPhase(Phase phase) {
  if (phase != Phase::Tweens) return;
  float dt = Engine::current().time.deltaTime;
  for (ParticleSystem* p : list_) p->simulate(dt);
}

void validateParticleSystem(ParticleSystem& p) {
  auto range = [](const char* field, Vec2 r, float least) {
    if (r.x > r.y)
      throw FieldError(std::string(field) + ": the first number (least) is above the second (most)");
    if (r.x < least) throw FieldError(std::string(field) + ": must not be negative");
  };
  range("lifetime", p.lifetime, 0);
  // The very low bound permits negative speeds, which send particles opposite to their direction.
  range("speed", p.speed, -1e30f);
  range("startSize", p.startSize, 0);
  if (p.duration <= 0) throw FieldError("duration: must be above 0 seconds");
  if (p.maxParticles < 0 || p.burst < 0 || p.rate < 0)
    throw FieldError("maxParticles, burst and rate must not be negative");
  // Far above any effect the game shows, and low enough that the array and a frame's
  // emission stay small.
  if (p.maxParticles > kMaxParticles || p.burst > kMaxParticles || !(p.rate <= float(kMaxParticles)))
    throw FieldError("maxParticles, burst and rate (per second) must be at most " +
                     std::to_string(kMaxParticles));
}

}  // namespace gc
