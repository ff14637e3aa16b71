#include "platform/setup.h"

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"
#include "platform/sequence/sequence.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/services/settings.h"
#include "platform/ui/ui.h"

namespace gc {

namespace {

std::unique_ptr<SettingsStore> settingsStore(const EngineOptions& options) {
  if (options.memoryPrefs) return nullptr;
  std::string folder = options.prefsDir.empty() ? userDataFolder() : options.prefsDir;
  if (folder.empty()) {
    warn("no home folder (HOME is not set); settings are kept in memory until the game closes");
    return nullptr;
  }
  return std::make_unique<FileSettingsStore>(folder);
}

AdsProvider adsProvider(const EngineOptions& options) {
  if (auto p = adsProviderNamed(options.ads)) return *p;
  warn("unknown advertising provider \"" + options.ads + "\" (expected house or none); using house");
  return AdsProvider::House;
}

}  // namespace

void setupEngine(Engine& engine, const EngineOptions& options) {
  engine.random.seed(options.seed);
  engine.log.verbose = options.verbose;
  // Services are added here in the order their phases should run.
  engine.addService<Input>();
  engine.addService<Camera>().setScreenSize(options.screenWidth, options.screenHeight);
  engine.addService<UI>();
  engine.addService<Physics>();
  engine.addService<Tweens>(engine.time);
  engine.addService<Settings>(settingsStore(options));
  engine.addService<Device>(engine, DeviceOptions{options.headless, options.offline});
  engine.addService<Sequences>(engine);
  // After Input: the card reads this frame's taps.
  engine.addService<Ads>(engine, AdsOptions{adsProvider(options), options.headless});
  engine.addService<Audio>(openMixer(options.headless));
}

void registerEngineTypes(TypeRegistry& registry) {
  registerAudioTypes(registry);
  registerPhysicsTypes(registry);
  registerUITypes(registry);
}

}  // namespace gc
