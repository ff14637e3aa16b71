// What the way through the game keeps between scenes, reached by the shell and the
// stages alike: the scene the loading screen brings next, and the phone path's visit.
// Both are class-level values under the names they have always had.
//
//   goThroughLoading("LaptopScene2");          // a Next button: the loading screen, then there
//   if (MobileCheking == 1) ...                // a phone stage's first visit
#pragma once

#include <string>

#include "platform/core/statics.h"

namespace gc {

// The scene the loading screen "LoadingScene" loads once its bar is full.
inline ClassValue<std::string> LoadingSceneName{"LoadingScene.SceneName", ""};

// The phone path's visit: 1 after every start of the selection scene; the phone's voltage
// stage turns it into 2, and phone stages 2 and 3 read it to play their first or second
// visit.
inline ClassValue<int> MobileCheking{"SelectionScene.MobileCheking", 0};

// Stores `scene` as the one to come and loads the loading screen (next frame).
void goThroughLoading(const std::string& scene);

}  // namespace gc
