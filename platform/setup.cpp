/*
 * Prepares an engine for a run: one function seeds the random numbers and adds the services, the
 * other gives a type registry the text names of the parts' fields and operations. Two helpers
 * first turn the options into a settings store and an advertising provider, and warn when they
 * have to fall back for want of a home folder or a known name. The order in which services are
 * added is part of the behaviour, so a new one needs its place chosen with care.
 */
#include "platform/setup.h"

#ifdef __EMSCRIPTEN__
#include "platform/backends/web/browser.h"
#endif

#include "platform/assets/resources.h"
#include "platform/audio/audio.h"
#include "platform/effects/animation.h"
#include "platform/effects/particles.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/sequence/sequence.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/services/settings.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace gc {

namespace {

// Picks where the settings are kept: memoryPrefs wins over everything, then a folder given in
// prefsDir, then the platform's usual place. A null result is valid, and Settings takes it as
// memory only.
std::unique_ptr<SettingsStore> settingsStore(const EngineOptions& options) {
  if (options.memoryPrefs) return nullptr;
#ifdef __EMSCRIPTEN__
  // The browser keeps them in its local storage, unless a folder was asked for.
  if (options.prefsDir.empty()) return std::make_unique<LocalStorageSettingsStore>();
#endif
  std::string folder = options.prefsDir.empty() ? userDataFolder() : options.prefsDir;
  if (folder.empty()) {
    warn("no home folder (HOME is not set); settings are kept in memory until the game closes");
    return nullptr;
  }
  // The folder need not exist yet: loading then reports nothing stored, and the first save creates
  // it.
  return std::make_unique<FileSettingsStore>(folder);
}

// Names are compared exactly, so "House" or an empty text counts as unknown too: it gives the
// warning and then the house provider.
AdsProvider adsProvider(const EngineOptions& options) {
  if (auto p = adsProviderNamed(options.ads)) return *p;
  warn("unknown advertising provider \"" + options.ads + "\" (expected house or none); using house");
  return AdsProvider::House;
}

}  // namespace

void setupEngine(Engine& engine, const EngineOptions& options) {
  // Seeding comes before the services are added, so random numbers drawn while one is being built
  // would already follow the seed.
  engine.random.seed(options.seed);
  engine.log.verbose = options.verbose;
  // Services are added here in the order their phases should run.
  engine.addService<Input>();
  engine.addService<Camera>().setScreenSize(options.screenWidth, options.screenHeight);
  engine.addService<UI>();
  engine.addService<Physics>();
  engine.addService<Tweens>(engine.time);
  // Settings loads its store in its own constructor, so a damaged file is reported and moved aside
  // during setup, before the game reads a value.
  engine.addService<Settings>(settingsStore(options));
  // The two values fill DeviceOptions in the order its members are declared, so reordering those
  // members would swap their meaning here. The opener is not given and keeps its default.
  engine.addService<Device>(engine, DeviceOptions{options.headless, options.offline});
  engine.addService<Sequences>(engine);
  // After Input: the card reads this frame's taps.
  engine.addService<Ads>(engine, AdsOptions{adsProvider(options), options.headless});
  // A run with sound opens its device once the first frame is drawn.
  engine.addService<Audio>(std::make_unique<NullMixer>(), /*deviceAfterFirstFrame=*/!options.headless);
  engine.addService<Resources>();
  engine.addService<SpriteRenderers>();
  // Effects advance in Phase::Tweens; keep them after the tweens, so that a value that
  // a tween and an animation both move shows the animation's.
  engine.addService<ParticleSystems>();
  engine.addService<Animations>();
}

void registerEngineTypes(TypeRegistry& registry) {
  registerAudioTypes(registry);
  registerPhysicsTypes(registry);
  registerUITypes(registry);
  // The text name and the C++ member are independent: "color" is bound to tint. Renaming a member
  // therefore leaves the registered name as it was, while changing the text changes what the
  // registry knows the field by.
  registry.add<SpriteRenderer>("SpriteRenderer", TypeKind::Part)
      .field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::tint)
      .field("sortingOrder", &SpriteRenderer::sortingOrder)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY)
      .field("drawMode", &SpriteRenderer::drawMode)
      .field("size", &SpriteRenderer::size)
      .validate(validateSpriteRenderer);
  // Play and Stop are registered as operations, apart from the fields, and under capitalised names
  // that differ from the methods play() and stop().
  registry.add<ParticleSystem>("ParticleSystem", TypeKind::Part)
      .field("duration", &ParticleSystem::duration)
      .field("loop", &ParticleSystem::loop)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("burst", &ParticleSystem::burst)
      .field("rate", &ParticleSystem::rate)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("speed", &ParticleSystem::speed)
      .field("direction", &ParticleSystem::direction)
      .field("coneAngle", &ParticleSystem::coneAngle)
      .field("radius", &ParticleSystem::radius)
      .field("gravity", &ParticleSystem::gravity)
      .field("startSize", &ParticleSystem::startSize)
      .field("sizeOverLife", &ParticleSystem::sizeOverLife)
      .field("startColor", &ParticleSystem::startColor)
      .field("endColor", &ParticleSystem::endColor)
      .field("sprite", &ParticleSystem::sprite)
      .field("sortingOrder", &ParticleSystem::sortingOrder)
      .field("space", &ParticleSystem::space)
      .validate(validateParticleSystem)
      .op("Play", &ParticleSystem::play)
      .op("Stop", &ParticleSystem::stop);
  // enabled is bound to a getter and a setter where the others are bound to plain members, so a
  // change made through the registry runs setEnabled() and is not a bare write.
  registry.add<Animation>("Animation", TypeKind::Part)
      .property<bool>("enabled", &Animation::enabled, &Animation::setEnabled)
      .field("loop", &Animation::loop)
      .field("length", &Animation::length)
      .field("position", &Animation::position)
      .field("rotation", &Animation::rotation)
      .field("scale", &Animation::scale)
      .field("color", &Animation::color)
      .field("sprite", &Animation::sprite)
      .op("Reset", &Animation::reset);
}

}  // namespace gc
