// Particle systems: bursts and streams of small sprites (sparks, stars, mist, smoke).
//
// A ParticleSystem part is set up in the scene file and played by the game:
//   {"type": "ParticleSystem", "sprite": "fx/star", "burst": 30, "lifetime": [0.6, 1.2],
//    "speed": [2, 4], "direction": [0, 1], "coneAngle": 60, "gravity": [0, -6],
//    "startSize": [0.2, 0.4], "sizeOverLife": [1, 0.2], "startColor": "#FFE066",
//    "endColor": "#FFE06600", "playOnAwake": false}
//   object.get<ParticleSystem>()->play();   // later: stop(): no new particles, live ones finish
//
// One cycle lasts `duration` seconds: it starts with `burst` particles and emits
// `rate` particles per second; with `loop` cycles follow one another until stop().
// Each particle starts at the object (within `radius` of it), with a lifetime and a
// speed picked in their [min, max], moving within `coneAngle` degrees either side of
// `direction`; gravity accelerates it; its size is a pick in `startSize` times a factor
// going from sizeOverLife[0] to sizeOverLife[1] over its life, and its colour goes from
// startColor to endColor. In "local" space particles move with the object (positions
// and gravity in its local axes); in "world" space they stay where they were emitted.
// Direction is in the object's axes in both. At most `maxParticles` live at once; a
// particle that would pass the cap is not emitted.
//
// Systems advance in game time during Phase::Tweens (they stand still at time scale 0),
// only while enabled on an active object; disabling clears them. With `playOnAwake` a
// system plays each time it is enabled (code that adds one to an active object and sets
// it up afterwards turns playOnAwake off first; play() does nothing while emitting).
// Particles live in one array allocated when the system first plays, so a frame
// allocates nothing. Random picks come from the engine's generator. A renderer walks
// particleSystems().all() and each one's live() particles.
// Left out: rotation, shapes other than a disc, sub-emitters, collisions, noise.
#pragma once

#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/types.h"
#include "platform/render/sprite.h"

namespace gc {

enum class SimulationSpace { Local, World };

struct Particle {
  Vec3 position;  // in the system's simulation space
  Vec3 velocity;
  float age = 0, lifetime = 1;
  float startSize = 1;
  float size = 1;  // now, world units
  Color color;     // now
};

class ParticleSystem : public Component {
 public:
  // Emission.
  float duration = 1;
  bool loop = false;
  bool playOnAwake = true;
  int burst = 0;   // particles at the start of each cycle
  float rate = 0;  // particles per second
  int maxParticles = 100;
  // Each particle.
  Vec2 lifetime{1, 1};  // seconds, [min, max]
  Vec2 speed{1, 1};     // units per second, [min, max]
  Vec2 direction{0, 1};
  float coneAngle = 180;  // degrees either side of direction
  float radius = 0;       // emitted within this distance of the object
  Vec2 gravity{0, 0};     // units per second squared
  Vec2 startSize{0.2f, 0.2f};
  Vec2 sizeOverLife{1, 1};  // size factor at birth and at death
  Color startColor, endColor;
  // Drawing.
  const Sprite* sprite = nullptr;
  int sortingOrder = 0;
  SimulationSpace space = SimulationSpace::Local;

  void play();
  void stop();
  // Stops and removes every live particle.
  void clear();
  bool isEmitting() const { return emitting_; }
  // Emitting, or particles still alive.
  bool isPlaying() const { return emitting_ || alive_ > 0; }
  int aliveCount() const { return alive_; }
  std::span<const Particle> live() const { return {particles_.data(), size_t(alive_)}; }
  // A live particle's position in world space.
  Vec3 worldPosition(const Particle& p) const;

  // Advances by dt seconds of game time (the ParticleSystems service calls it).
  void simulate(float dt);

  void dumpPart(nlohmann::json& entry) const override;  // "particles": {playing, alive}
  void onEnable() override;
  void onDisable() override;

 private:
  void emit(int count);
  std::vector<Particle> particles_;  // the first alive_ are live
  int alive_ = 0;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float owed_ = 0;  // fraction of a particle the rate has not emitted yet
};

// The enabled particle systems on active objects, in the order they were enabled; it
// advances them every frame.
class ParticleSystems : public Service {
 public:
  const std::vector<ParticleSystem*>& all() const { return list_; }
  void join(ParticleSystem& p) { list_.push_back(&p); }
  void leave(ParticleSystem& p);
  void onPhase(Phase phase) override;

 private:
  std::vector<ParticleSystem*> list_;
};

inline ParticleSystems& particleSystems() {
  return Engine::current().service<ParticleSystems>();
}

// Scene-file check: ranges in order, a cap and a duration that make sense; throws FieldError.
// The most particles a system holds, bursts or emits in a second.
inline constexpr int kMaxParticles = 10000;
void validateParticleSystem(ParticleSystem& p);

// "local" or "world".
template <>
struct EnumNames<SimulationSpace> {
  static constexpr const char* values[] = {"local", "world"};
};

}  // namespace gc
