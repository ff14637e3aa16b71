// The monkey soak: random taps, drags, scrubs, circles and back keys over every scene of
// the game, from a seed, in the sanitiser build (script/soak runs it).
//
//   gc-soak [--seed N] [--minutes M] [--seconds-per-scene S] [--scenes DIR]
//
// (--scenes: a copy of scenes/ to play, for a long run while the tree changes.)
// A round plays each scene of scenes/ in a fresh engine started as the program starts
// one (the persistent objects first), once for each visit: the class-level values that
// entering the selection scene sets (the phone path's visit flag) are played at the value
// it sets and at the next one, so a stage that plays a first and a second visit gets
// both. Gestures aim at what can be touched (colliders and buttons) or anywhere on the
// screen; a stage that the play finishes goes on into the next scene, as a child would.
// Rounds follow one another until the minutes are over (at least one round).
//
// It fails (status 1) on an exception or bad scene data, on a hang (no frame for 10 s:
// the whole process ends at once, status 2) and on memory that keeps growing from round
// to round; the sanitisers fail it by themselves. The same seed plays the same gestures.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/game_types.h"
#include "app/run.h"
#include "app/scenario.h"
#include "platform/core/statics.h"
#include "platform/data/scene_loader.h"
#include "platform/render/camera.h"
#include "platform/setup.h"

using namespace gc;
using app::Command;
using app::Step;

namespace {

constexpr float kDt = 1.0f / 30;
constexpr int kHangSeconds = 10;

// Scenes that were active in some frame: the play reaches further than where it starts.
std::set<std::string> g_reached;

// What the watchdog sees: frames played, and where.
std::atomic<int64_t> g_frames{0};
std::mutex g_whereLock;
std::string g_where;

void setWhere(const std::string& w) {
  std::lock_guard<std::mutex> lock(g_whereLock);
  g_where = w;
}

void watchdog() {
  int64_t last = -1;
  int still = 0;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int64_t now = g_frames.load();
    still = now == last ? still + 1 : 0;
    last = now;
    if (still >= kHangSeconds) {
      std::lock_guard<std::mutex> lock(g_whereLock);
      std::fprintf(stderr, "soak: FAIL: hang: no frame for %d s in %s\n", kHangSeconds, g_where.c_str());
      std::fflush(stderr);
      std::_Exit(2);
    }
  }
}

size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * size_t(::sysconf(_SC_PAGESIZE));
}

struct Visit {
  std::string scene;
  nlohmann::json flags = nlohmann::json::object();  // class-level values set before it starts
  std::string label() const { return scene + (flags.empty() ? "" : " " + flags.dump()); }
};

// A fresh engine as the program starts one, with the persistent objects.
struct Game {
  Engine engine;
  explicit Game(const SceneLibrary& library, uint64_t seed) {
    statics().resetAll();
    EngineOptions options;
    options.memoryPrefs = true;
    options.seed = seed;
    setupEngine(engine, options);
    engine.setSceneFactory(library.factory());
    app::addPersistentObjects(engine, library);
  }
  void frame() {
    engine.step(kDt);
    ++g_frames;
    g_reached.insert(engine.activeSceneName());
  }
};

// The values the selection scene sets when it is entered: each visit plays them as set
// and one higher (the first and the second visit of a path).
std::vector<Visit> visitsOf(const SceneLibrary& library) {
  std::vector<nlohmann::json> flagSets = {nlohmann::json::object()};
  if (library.has("SelectionScene")) {
    Game g(library, 1);
    nlohmann::json before = statics().dump();
    g.engine.loadSceneNow("SelectionScene");
    for (int i = 0; i < 2; ++i) g.frame();
    nlohmann::json after = statics().dump(), first = nlohmann::json::object(), second = first;
    for (auto& [name, value] : after.items())
      if (value.is_number_integer() && before[name] != value) {
        first[name] = value;
        second[name] = value.get<int64_t>() + 1;
      }
    if (!first.empty()) flagSets = {first, second};
  }
  std::vector<Visit> out;
  for (const std::string& scene : library.sceneNames())
    if (scene != "DontDestroyOnLoad")
      for (auto& flags : flagSets) out.push_back({scene, flags});
  return out;
}

// Objects a finger can act on: active ones with a collider or a button.
std::vector<SceneObject*> touchable(const Engine& engine) {
  std::vector<SceneObject*> out;
  for (auto& scene : engine.scenes())
    scene->forEach([&](SceneObject& o) {
      if (!o.activeInHierarchy() || o.isDestroyed()) return;
      for (auto& c : o.components()) {
        const std::string& type = c->type() ? c->type()->name : "";
        if (c->isActiveAndEnabled() && (type == "Button" || type.find("Collider") != std::string::npos)) {
          out.push_back(&o);
          return;
        }
      }
    });
  return out;
}

class Monkey {
 public:
  explicit Monkey(uint64_t seed) : random_(seed) {}

  // The steps of one gesture, chosen against what the engine shows now.
  std::vector<Step> gesture(const Engine& engine) {
    std::vector<SceneObject*> targets = touchable(engine);
    const Camera& cam = engine.service<Camera>();
    auto anywhere = [&] {
      return cam.worldPointAt({uniform(0, float(cam.screenWidth())), uniform(0, float(cam.screenHeight()))});
    };
    auto at = [&](Vec2 world) {
      app::PointArg p;
      p.world = world;
      return p;
    };
    auto target = [&] {
      if (targets.empty() || chance(0.2f)) return at(anywhere());
      app::PointArg p;
      p.isRef = true;
      p.ref.name = targets[pick(targets.size())]->path();
      p.ref.text = "@" + p.ref.name;
      return p;
    };
    auto step = [](Command c) {
      Step s;
      s.command = c;
      return s;
    };
    std::vector<Step> steps;
    float roll = uniform(0, 1);
    if (roll < 0.45f) {  // a tap
      Step s = step(Command::Click);
      s.point = target();
      steps.push_back(s);
    } else if (roll < 0.65f) {  // a drag, to anywhere
      Step down = step(Command::Down), move = step(Command::Move);
      down.point = target();
      move.point = at(anywhere());
      move.seconds = uniform(0.1f, 1.0f);
      steps.insert(steps.end(), {down, move, step(Command::Up)});
    } else if (roll < 0.8f) {  // a scrub over a patch of the screen
      Step s = step(Command::Scrub);
      Vec2 a = anywhere(), b = anywhere();
      float r[4] = {a.x, a.y, b.x, b.y};
      std::copy(r, r + 4, s.numbers);
      s.count = 2 + int64_t(pick(8));
      s.seconds = uniform(0.3f, 2.0f);
      steps.push_back(s);
    } else if (roll < 0.95f) {  // circles, as over a screw
      Step down = step(Command::Down), circle = step(Command::Circle);
      down.point = circle.point = target();
      circle.numbers[0] = uniform(0.05f, 1.5f);
      circle.numbers[1] = uniform(-3, 3);
      circle.seconds = uniform(0.3f, 2.0f);
      steps.insert(steps.end(), {down, circle, step(Command::Up)});
    } else {
      Step s = step(Command::Key);
      s.text = "back";
      steps.push_back(s);
    }
    Step pause = step(Command::Wait);
    pause.seconds = chance(0.3f) ? uniform(0.5f, 3.0f) : uniform(0, 0.3f);
    steps.push_back(pause);
    return steps;
  }

 private:
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
  bool chance(float p) { return uniform(0, 1) < p; }
  size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

  std::mt19937_64 random_;
};

// Plays one visit for `seconds` of game time; returns false on a fault.
bool play(const SceneLibrary& library, const Visit& visit, uint64_t seed, double seconds) {
  Game g(library, seed);
  for (auto& [name, value] : visit.flags.items())
    if (!statics().set(name, value)) {
      std::fprintf(stderr, "soak: FAIL: cannot set %s\n", name.c_str());
      return false;
    }
  Monkey monkey(seed);
  try {
    if (!g.engine.loadSceneNow(visit.scene)) {
      std::fprintf(stderr, "soak: FAIL: %s did not load\n", visit.scene.c_str());
      return false;
    }
    g.frame();
    int64_t frames = int64_t(seconds / kDt);
    while (frames > 0 && !g.engine.quitRequested()) {
      app::Scenario gesture{"soak", monkey.gesture(g.engine)};
      app::ScenarioRunner runner(std::move(gesture), g.engine, kDt);
      // A gesture whose object went away meanwhile just ends: a monkey does not mind.
      for (int n = 0; n < 400 && frames > 0 && runner.step() == app::ScenarioRunner::State::Running; ++n) {
        g.frame();
        --frames;
        if (g.engine.quitRequested()) break;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soak: FAIL: %s: %s\n", visit.label().c_str(), e.what());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1;
  double minutes = 1, perScene = 15;
  std::string scenes = std::string(GC_SOURCE_DIR) + "/scenes";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--seed")
      seed = std::stoull(value);
    else if (flag == "--minutes")
      minutes = std::stod(value);
    else if (flag == "--seconds-per-scene")
      perScene = std::stod(value);
    else if (flag == "--scenes")
      scenes = value;
    else {
      std::fprintf(stderr,
                   "usage: gc-soak [--seed N] [--minutes M] [--seconds-per-scene S] [--scenes DIR]\n");
      return 2;
    }
  }
  registerAllTypes();
  SceneLibrary library(scenes);
  std::vector<Visit> visits = visitsOf(library);
  std::printf("soak: seed %llu, %zu visits a round:", static_cast<unsigned long long>(seed), visits.size());
  for (auto& v : visits) std::printf(" %s", v.label().c_str());
  std::printf("\n");
  std::fflush(stdout);
  std::thread(watchdog).detach();

  auto start = std::chrono::steady_clock::now();
  auto over = [&] {
    return std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(minutes * 60);
  };
  std::vector<size_t> resident;
  for (int round = 0; round == 0 || !over(); ++round) {
    for (size_t i = 0; i < visits.size(); ++i) {
      const Visit& v = visits[i];
      uint64_t visitSeed = seed * 1000003 + uint64_t(round) * 1009 + i;
      setWhere(v.label() + " (round " + std::to_string(round) + ", seed " + std::to_string(seed) + ")");
      if (!play(library, v, visitSeed, perScene)) return 1;
    }
    resident.push_back(residentBytes());
    std::string reached;
    for (auto& name : g_reached) reached += " " + name;
    std::printf("soak: round %d: %lld frames, %zu MB resident, scenes reached:%s\n", round,
                static_cast<long long>(g_frames.load()), resident.back() >> 20, reached.c_str());
    std::fflush(stdout);
    // The first rounds fill caches (decoded art and sound); from then on memory holds.
    if (resident.size() >= 4 && resident.back() > resident[1] + resident[1] / 4 + (size_t(48) << 20)) {
      std::fprintf(stderr, "soak: FAIL: memory keeps growing: %zu MB after round 1, %zu MB now\n",
                   resident[1] >> 20, resident.back() >> 20);
      return 1;
    }
  }
  std::printf("soak: done, %lld frames, no fault\n", static_cast<long long>(g_frames.load()));
  return 0;
}
