// memory_path: plays whole paths headless (or drawn), as the program does, and reports the memory
// of each scene on the way: the peak while it ran (with the load of the scene after it)
// and the level at its end. Fails (exit status 1) when memory does not come back: when
// the level at a loading screen is above the level at the path's first loading screen,
// or a stage's peak above the stage before it, by more than the margin (default 4 MB,
// two full sprite sheets as palette textures: stages differ by their art); and when the
// peak over every path is above the budget (default 64 MB). script/memory-check runs it
// on every path headless, and on one drawn.
//
//   memory_path [--margin MB] [--budget MB] [--drawn WxH] SCENARIO...   (scenarios/laptop.txt, ...)
//
// --drawn plays through the offscreen renderer at that size, every frame drawn and
// presented as the program's window does: what the GL driver keeps counts too.
//
// Linux only: the figures are the process's resident set (VmRSS) and its peak (VmHWM),
// which /proc/self/clear_refs resets at every scene change, so each scene's peak is its
// own.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/scenario.h"
#include "platform/assets/resources.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/core/statics.h"
#include "platform/data/scene_loader.h"
#include "platform/setup.h"

using namespace gc;

namespace {

constexpr float kFrame = 1.0f / 60;

// A line of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) / 1024;
  return 0;
}

void resetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

struct SceneFigures {
  std::string scene;
  double peak = 0, end = 0;  // MB
  std::vector<std::string> sheets;
};

bool isStage(const std::string& scene) {
  return scene.find("Scene") != std::string::npos && scene != "LoadingScene" && scene != "SelectionScene";
}

// One path from the menu, as a first run plays it; the figures scene by scene.
struct Drawn {
  int width = 0, height = 0;  // 0: headless
};

std::vector<SceneFigures> playPath(const std::string& scenarioFile, Drawn drawn, std::string& error) {
  // Each path is a fresh run: class-level values (the sound manager's instance among them)
  // start as the program's do, not as the last path left them.
  statics().resetAll();
  Engine engine;
  EngineOptions options;
  options.memoryPrefs = true;
  options.ads = "house";
  std::unique_ptr<SdlBackend> backend;
  if (drawn.width > 0) {
    options.screenWidth = drawn.width;
    options.screenHeight = drawn.height;
  }
  setupEngine(engine, options);
  std::vector<SceneFigures> out;
  if (drawn.width > 0) {
    backend = std::make_unique<SdlBackend>(WindowOptions{drawn.width, drawn.height, false, true});
    if (!backend->createSurface(engine, {drawn.width, drawn.height}, error)) return out;
  }
  SceneLibrary library(dataFolder() + "/scenes");
  engine.setSceneFactory(library.factory());
  if (library.has("DontDestroyOnLoad")) {
    Scene& persistent = engine.addScene(library.load("DontDestroyOnLoad"));
    while (!persistent.roots().empty()) engine.keepAcrossLoads(*persistent.roots().front());
  }
  if (!engine.loadSceneNow("MainMenu")) {
    error = "no MainMenu scene under " + dataFolder();
    return out;
  }
  app::ScenarioRunner runner(app::loadScenario(scenarioFile), engine, kFrame);
  resetPeak();
  out.push_back({engine.activeSceneName()});
  for (int frame = 0; frame < 60 * 60 * 20; ++frame) {
    auto state = runner.step();
    if (state == app::ScenarioRunner::State::Failed) {
      error = runner.error()->what();
      return out;
    }
    if (state == app::ScenarioRunner::State::Done) break;
    engine.step(kFrame);
    if (backend) backend->present(engine);
    if (engine.activeSceneName() != out.back().scene) {
      out.back().peak = statusMb("VmHWM");
      resetPeak();
      out.push_back({engine.activeSceneName()});
    }
    out.back().end = statusMb("VmRSS");
    out.back().sheets = engine.service<Resources>().decodedSheets();
  }
  out.back().peak = statusMb("VmHWM");
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  double margin = 4, budget = 64;
  std::vector<std::string> scenarios;
  Drawn drawn;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--drawn" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &drawn.width, &drawn.height) != 2 || drawn.width <= 0 ||
          drawn.height <= 0) {
        std::cerr << "memory_path: --drawn WxH, as 320x180\n";
        return 2;
      }
    } else if (a == "--margin" && i + 1 < argc)
      margin = std::atof(argv[++i]);
    else if (a == "--budget" && i + 1 < argc)
      budget = std::atof(argv[++i]);
    else
      scenarios.push_back(a);
  }
  if (scenarios.empty()) {
    std::cerr << "usage: memory_path [--margin MB] [--budget MB] [--drawn WxH] SCENARIO...\n";
    return 2;
  }
  registerAllTypes();
  int status = 0;
  double overall = 0;
  for (const std::string& file : scenarios) {
    std::string error;
    std::vector<SceneFigures> figures;
    try {
      figures = playPath(file, drawn, error);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (drawn.width > 0) std::printf("== drawn at %d x %d\n", drawn.width, drawn.height);
    std::printf("== %s\n%-22s %9s %9s  %s\n", file.c_str(), "scene", "peak MB", "end MB",
                "sheets kept at the end");
    double firstLoading = -1, lastStagePeak = -1;
    for (const SceneFigures& f : figures) {
      std::string sheets;
      for (auto& s : f.sheets) sheets += (sheets.empty() ? "" : " ") + s;
      std::printf("%-22s %9.1f %9.1f  %s\n", f.scene.c_str(), f.peak, f.end, sheets.c_str());
      overall = std::max(overall, f.peak);
      if (f.scene == "LoadingScene") {
        if (firstLoading < 0) firstLoading = f.end;
        if (f.end > firstLoading + margin) {
          std::printf("memory_path: at this loading screen memory is %.1f MB above the first one's\n",
                      f.end - firstLoading);
          status = 1;
        }
      } else if (isStage(f.scene)) {
        if (lastStagePeak >= 0 && f.peak > lastStagePeak + margin) {
          std::printf("memory_path: this stage's peak is %.1f MB above the stage before\n",
                      f.peak - lastStagePeak);
          status = 1;
        }
        lastStagePeak = f.peak;
      }
    }
    if (!error.empty()) {
      std::printf("memory_path: %s: %s\n", file.c_str(), error.c_str());
      status = 1;
    }
  }
  std::printf("peak over every path: %.1f MB (budget %.1f MB, margin %.1f MB)\n", overall, budget, margin);
  if (overall > budget) {
    std::printf("memory_path: the peak is %.1f MB above the budget\n", overall - budget);
    status = 1;
  }
  return status;
}
