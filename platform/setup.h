// Setting up an engine with every service of the platform, in one place, so the game,
// the tests and the benchmarks all run on the same engine.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/types.h"

namespace gc {

struct EngineOptions {
  bool headless = true;    // no window, no audio device
  int screenWidth = 1920;  // pixels
  int screenHeight = 1080;
  uint64_t seed = 1;
  std::string prefsDir;              // "" : the user's data folder; tests pass a temporary one
  bool memoryPrefs = false;          // keep settings in memory only (tests that do not care)
  bool offline = false;              // report no network
  std::string ads = GC_DEFAULT_ADS;  // advertising provider: "house" or "none"
  bool verbose = false;
};

// Adds the platform's services to a new engine.
void setupEngine(Engine& engine, const EngineOptions& options);

// Registers the engine's built-in component types (sprites, colliders, UI ...). The game's
// own types come with the program (app/game_types.h).
void registerEngineTypes(TypeRegistry& registry);

}  // namespace gc
