#include "app/run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/cli.h"
#include "app/dump.h"
#include "app/game_types.h"
#include "app/scenario.h"
#include "platform/assets/resources.h"
#include "platform/backends/headless/headless_backend.h"
#ifdef __EMSCRIPTEN__
#include "platform/backends/web/web_backend.h"
#else
#include "platform/backends/sdl/sdl_backend.h"
#endif
#include "platform/core/statics.h"
#include "platform/data/reading.h"
#include "platform/data/scene_loader.h"
#include "platform/setup.h"

namespace gc::app {

void addPersistentObjects(Engine& engine, const SceneLibrary& library) {
  if (!library.has("DontDestroyOnLoad")) return;
  Scene& persistent = engine.addScene(library.load("DontDestroyOnLoad"));
  while (!persistent.roots().empty()) engine.keepAcrossLoads(*persistent.roots().front());
}

namespace {

namespace fs = std::filesystem;

// The site people play is linked with a copy of this file compiled with GC_PLAYED_SITE:
// without the test driver's tools (scenarios, the demo, the state dump, --help), whose
// code it would only carry.
#ifdef GC_PLAYED_SITE
constexpr bool kTestTools = false;
#else
constexpr bool kTestTools = true;
#endif

// Set by SIGINT and SIGTERM; the frame loop ends at the end of the frame. A signal
// handler can do nothing but set such a flag, hence this one process-wide value.
volatile std::sig_atomic_t g_stopRequested = 0;
void onStopSignal(int) {
  g_stopRequested = 1;
}

void printError(const std::string& message) {
  std::fprintf(stderr, "error: %s\n", message.c_str());
}

// The loader's messages come whole, "error: " included.
int sceneDataError(const SceneDataError& e) {
  std::fprintf(stderr, "%s\n", e.what());
  return kExitSceneData;
}

int usageError(const std::string& message) {
  printError(message);
  std::fprintf(stderr, "%s\n", usageLine());
  return kExitUsage;
}

// data/ next to the program when the build made one, else the source tree.
std::string defaultDataDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::is_directory(exe.parent_path() / "data" / "scenes", ec))
    return (exe.parent_path() / "data").string();
  return GC_SOURCE_DIR;
}

// The backend of this run: the desktop window (or its offscreen twin), else headless; in
// the browser, the page.
std::unique_ptr<Backend> createBackend(const Options& o) {
#ifdef __EMSCRIPTEN__
  // The page, even for --headless (scenario runs): those keep the headless rules of time.
  return std::make_unique<WebBackend>(!o.headless);
#else
  if (o.offscreen)
    return std::make_unique<SdlBackend>(WindowOptions{o.windowWidth, o.windowHeight, false, true});
  if (!o.headless && !o.demo) {
    if (SdlWindow::displayAvailable())
      return std::make_unique<SdlBackend>(WindowOptions{o.windowWidth, o.windowHeight, o.fullscreen, false});
    warn("no display to open a window on: running headless (Ctrl-C ends the run)");
  }
  return std::make_unique<HeadlessBackend>();
#endif
}

// One play: an engine from its start to its end.
struct Play {
  const Options& options;
  std::string dataDir;
  uint64_t seed;
  std::FILE* logOut;       // --log, or nullptr
  std::string firstScene;  // "": MainMenu
  std::optional<Scenario> scenario;
  bool report = false;  // print "scene: X" and "log: X" lines (the demo)
  bool memoryPrefs = false;
};

EngineOptions engineOptions(const Play& p, const Backend& backend) {
  const Options& o = p.options;
  EngineOptions eo;
  eo.headless = !backend.interactive();
  eo.screenWidth = o.screenWidth > 0 ? o.screenWidth : 1920;
  eo.screenHeight = o.screenHeight > 0 ? o.screenHeight : 1080;
  eo.seed = p.seed;
  eo.prefsDir = o.prefsDir;
  eo.memoryPrefs = p.memoryPrefs;
  eo.offline = o.offline;
  if (!o.ads.empty()) eo.ads = o.ads;
  eo.verbose = o.verbose;
  return eo;
}

void report(const char* what, std::string_view text) {
  std::printf("%s: %.*s\n", what, int(text.size()), text.data());
  std::fflush(stdout);
}

// The persistent objects, then the first scene. Returns an exit status.
int startScenes(Engine& engine, const SceneLibrary& library, const std::string& asked) {
  std::string first = asked.empty() ? "MainMenu" : asked;
  if (!library.has(first)) {
    if (!asked.empty()) return usageError("--scene " + first + ": no such scene in " + library.folder());
    printError("no scene \"" + first + "\" in " + library.folder() + " (is --data right?)");
    return kExitSceneData;
  }
  try {
    addPersistentObjects(engine, library);
    engine.loadSceneNow(first);
  } catch (const SceneDataError& e) {
    return sceneDataError(e);
  }
  return kExitOk;
}

// The frame loop, driven by the backend. Returns an exit status.
// The frame function holds only references to heap objects and copies (see Session).
int runFrames(Engine& engine, Backend& backend, ScenarioRunner* runner, const Options& o, float fixedDt) {
  return backend.runFrames([&engine, &backend, runner, &o, fixedDt,
                            last = std::chrono::steady_clock::now()]() mutable -> std::optional<int> {
    if (o.frames && engine.time.frameCount >= *o.frames) return kExitOk;
    if (o.seconds && engine.time.unscaledTime + 1e-9 >= *o.seconds) return kExitOk;
    backend.pollEvents(engine);
    if (kTestTools && runner) {
      ScenarioRunner::State state = runner->step();
      if (state == ScenarioRunner::State::Failed) {
        printError(runner->error()->what());
        return kExitScenario;
      }
      if (state == ScenarioRunner::State::Done && !backend.interactive()) return kExitOk;
    }
    float dt = fixedDt;
    if (backend.interactive() && !o.dt) {
      auto now = std::chrono::steady_clock::now();
      dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
      last = now;
    }
    try {
      engine.step(dt);
    } catch (const SceneDataError& e) {
      return sceneDataError(e);
    }
    backend.present(engine);
    if (engine.quitRequested() || backend.wantsQuit() || g_stopRequested) return kExitOk;
    return std::nullopt;
  });
}

// What a play's frames run on. In the browser the page's frame loop goes on after the
// calls that started it are gone (Emscripten leaves main by unwinding its stack, and
// destructors run on the way), so these live on the heap and, there, stay until the page
// closes.
struct Session {
  Session(std::unique_ptr<Backend> b, const Options& o, const std::string& scenes)
      : options(o), backend(std::move(b)), library(scenes) {}
  Options options;
  std::unique_ptr<Backend> backend;
  Engine engine;
  SceneLibrary library;
  std::optional<ScenarioRunner> runner;
};

int play(Play& p) {
  std::unique_ptr<Backend> created = createBackend(p.options);
  statics().resetAll();
  auto owned = std::make_unique<Session>(std::move(created), p.options, p.dataDir + "/scenes");
#ifdef __EMSCRIPTEN__
  Session& session = *owned.release();  // the page's frame loop keeps it
#else
  Session& session = *owned;
#endif
  const Options& o = session.options;
  Engine& engine = session.engine;
  std::unique_ptr<Backend>& backend = session.backend;
  EngineOptions eo = engineOptions(p, *backend);
  setupEngine(engine, eo);
  engine.log.setOutput(p.logOut);
  if (p.report) engine.log.listen([](std::string_view line) { report("log", line); });
  diag("backend " + std::string(backend->name()) + ", seed " + std::to_string(p.seed) + ", data " +
       p.dataDir);
  std::string error;
  if (!backend->createSurface(engine, {eo.screenWidth, eo.screenHeight}, error)) {
    printError(error);
    return kExitUsage;
  }

  // Scenes are read from the library; a bad file stops the run (status 4), at start-up or
  // when the game asks for it.
  SceneLibrary& library = session.library;
  engine.setSceneFactory([&library, reporting = p.report](std::string_view name) {
    std::unique_ptr<Scene> scene = library.load(name);
    if (scene && reporting) report("scene", name);
    return scene;
  });

  // The runner starts before the first scene so that it hears that scene's first log lines.
  const float fixedDt = o.dt.value_or(1.0f / 60);
  std::optional<ScenarioRunner>& runner = session.runner;
  if (kTestTools && p.scenario) {
    runner.emplace(std::move(*p.scenario), engine, fixedDt);
    runner->screenshot = [&backend](const std::string& file, std::string& e) {
      return backend->screenshot(file, e);
    };
  }

  if (int status = startScenes(engine, library, p.firstScene); status != kExitOk) return status;
  int status = runFrames(engine, *backend, runner ? &*runner : nullptr, o, fixedDt);
  if (!o.screenshotFile.empty() && !backend->screenshot(o.screenshotFile, error)) {
    printError(error);
    if (status == kExitOk) status = kExitUsage;
  }
  if (kTestTools && !o.dumpFile.empty() && !writeDump(engine, o.dumpFile, error)) {
    printError(error);
    if (status == kExitOk) status = kExitUsage;
  }
  return status;
}

// scenarios/demo.list: a scenario name a line, optionally followed by the scene to start
// it in; '#' comments.
int runDemo(const Options& o, const std::string& dataDir, uint64_t seed, std::FILE* logOut) {
  std::string listFile = dataDir + "/scenarios/demo.list";
  std::string text, error;
  if (readFile(listFile, text, error) != FileRead::Ok) {
    printError("cannot read " + listFile + (error.empty() ? "" : " (" + error + ")"));
    return kExitScenario;
  }
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // A name and an optional scene, space-separated; '#' starts a comment.
    std::vector<std::string> words;
    line = line.substr(0, line.find('#'));
    for (size_t w = line.find_first_not_of(" \t\r"); w != std::string::npos;
         w = line.find_first_not_of(" \t\r", w)) {
      size_t stop = std::min(line.find_first_of(" \t\r", w), line.size());
      words.push_back(line.substr(w, stop - w));
      w = stop;
    }
    if (words.empty()) continue;
    std::string name = words[0], scene = words.size() > 1 ? words[1] : "";
    Play p{o, dataDir, seed, logOut, scene, std::nullopt, true, o.prefsDir.empty()};
    try {
      p.scenario = loadScenario(dataDir + "/scenarios/" + name + ".txt");
    } catch (const ScenarioError& e) {
      printError(e.what());
      return kExitScenario;
    }
    std::printf("scenario: %s\n", name.c_str());
    std::fflush(stdout);
    if (int status = play(p); status != kExitOk) return status;
    if (g_stopRequested) break;
  }
  return kExitOk;
}

// One play of --scene, --scenario or --autoplay (or of none).
int playOnce(const Options& o, const std::string& dataDir, uint64_t seed, std::FILE* logOut) {
  Play p{o, dataDir, seed, logOut, o.scene, std::nullopt, false, false};
  std::string scenarioFile =
      o.autoplay.empty() ? o.scenarioFile : dataDir + "/scenarios/" + o.autoplay + ".txt";
  if (kTestTools && !scenarioFile.empty()) {
    try {
      p.scenario = loadScenario(scenarioFile);
    } catch (const ScenarioError& e) {
      printError(e.what());
      return kExitScenario;
    }
  }
  return play(p);
}

}  // namespace

int runProgram(const std::vector<std::string>& args) {
  CommandLine cl = parseCommandLine(args);
  if (!cl.error.empty()) return usageError(cl.error);
  const Options& o = cl.options;
  if (!kTestTools &&
      (o.help || o.demo || !o.scenarioFile.empty() || !o.autoplay.empty() || !o.dumpFile.empty()))
    return usageError("--help, --demo, --scenario, --autoplay and --dump are not in the site's build");
  if (kTestTools && o.help) {
    std::fputs(helpText(), stdout);
    return kExitOk;
  }
  if (o.version) {
    std::printf("gadget-clinic %s\n", GC_VERSION);
    return kExitOk;
  }

  std::string dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
  if (std::error_code ec; !fs::is_directory(dataDir, ec))
    return usageError("--data " + dataDir + ": no such folder");
  // Sprites and sounds come from the same folder (by default both find data/ next to us).
  if (!o.dataDir.empty()) setDataFolder(o.dataDir);

  std::FILE* logOut = nullptr;
  if (o.logFile == "-")
    logOut = stdout;
  else if (!o.logFile.empty() && !(logOut = std::fopen(o.logFile.c_str(), "w")))
    return usageError("--log " + o.logFile + ": cannot write to it");
  struct CloseLog {
    std::FILE* f;
    ~CloseLog() {
      if (f && f != stdout) std::fclose(f);
    }
  } closeLog{logOut};

  registerAllTypes();
  uint64_t seed = o.seed ? *o.seed : uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);

  int status = kTestTools && o.demo ? runDemo(o, dataDir, seed, logOut) : playOnce(o, dataDir, seed, logOut);
  // A log that could not be written (a full disk) is a failed run, not a quiet loss.
  if (logOut && (std::fflush(logOut) != 0 || std::ferror(logOut))) {
    printError("--log " + o.logFile + ": cannot write to it (" + std::strerror(errno) + ")");
    if (status == kExitOk) status = kExitUsage;
  }
  return status;
}

}  // namespace gc::app
