// The program gadget-clinic: from the command line to the exit status.
//
//   int main(int argc, char** argv) { return gc::app::runProgram({argv + 1, argv + argc}); }
//
// A run: the services are set up, then the persistent objects (the scene file
// "DontDestroyOnLoad", when there is one: its objects live for the whole run), then the
// first scene; then the frame loop, driven by a Backend (headless, the desktop window or
// the browser, behind platform/backends/backend.h). Each frame: the
// backend's events, the scenario's step, the engine's frame, present. The run ends on a
// quit (the game's, the scenario's, SIGINT or SIGTERM) at the end of a frame, when a
// headless scenario is over, or at --seconds / --frames; the dump is written then.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace gc {
class SceneLibrary;
}

namespace gc::app {

enum ExitStatus {
  kExitOk = 0,
  kExitUsage = 2,      // a bad command line (the usage line follows the message)
  kExitScenario = 3,   // a bad scenario file or a failed step (file, line, reason)
  kExitSceneData = 4,  // a bad scene file (the loader's message)
};

// Runs the program with these arguments (the program's name left out).
int runProgram(const std::vector<std::string>& args);

// The objects of the library's "DontDestroyOnLoad" scene, when it has one, kept across
// loads: what every run starts with. Throws SceneDataError.
void addPersistentObjects(Engine& engine, const SceneLibrary& library);

}  // namespace gc::app
