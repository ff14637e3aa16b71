// Engine: the loaded scenes, the frame loop and the process-wide services.
//
// One frame (step), in this order:
//   1. Phase::Input      backends and the input service take in events
//   2. a scene load asked for during the last frame replaces the loaded scenes
//      (objects marked to survive loads stay)
//   3. components added since the last frame are started
//   4. Phase::Route      pointer events are routed to components
//   5. onUpdate of every started, enabled component on an active object
//   6. Phase::Sequences  timed sequences whose wait is over resume
//   7. Phase::Tweens     tweens advance
//   8. Phase::Contacts   trigger contacts are reported
//   9. removals asked for during the frame take effect
//  10. Phase::Draw       the frame is drawn
// While the engine is paused (for any reason) a frame runs only Phase::Input and
// Phase::Draw, and no time passes (a modal card's own pointer is routed within the
// Input phase: see Input::beginModal).
//
// Services (tweens, input, physics, audio, settings ...) derive from Service, are added
// once at start-up and are reached through Engine::current().service<T>(), usually via
// a small accessor of their own module.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"

namespace gc {

enum class Phase { Input, Route, Sequences, Tweens, Contacts, Draw };

// Why the engine is paused. Each reason is set and lifted on its own: the game goes on
// only when none is left.
enum class PauseReason {
  Advertisement,  // a full-screen advertisement is up
  Away,           // the window or page cannot be seen (background, minimised, portrait)
  Modal,          // a card that alone takes the pointer is up (see Input::beginModal)
};
// "advertisement", "away", "modal": for the dump.
const char* pauseReasonName(PauseReason reason);

class Service {
 public:
  virtual ~Service() = default;
  virtual void onPhase(Phase) {}
  // Called when a removal takes effect, before the component or object is deleted.
  virtual void onComponentRemoved(Component&) {}
  virtual void onObjectDestroyed(SceneObject&) {}
  // Adds this service's sections to the state dump.
  virtual void dump(nlohmann::json& /*root*/) const {}
};

// Builds a scene by name, or returns nullptr when there is none of that name.
using SceneFactory = std::function<std::unique_ptr<Scene>(std::string_view name)>;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  // The engine of this process (the most recently constructed live one).
  static Engine& current();
  static bool exists();

  Time time;
  Random random;
  Log log;

  // Services.
  template <class S, class... Args>
  S& addService(Args&&... args) {
    auto s = std::make_unique<S>(std::forward<Args>(args)...);
    S& ref = *s;
    serviceIndex_[typeid(S)] = s.get();
    services_.push_back(std::move(s));
    return ref;
  }
  template <class S>
  S* findService() const {
    auto it = serviceIndex_.find(typeid(S));
    return it == serviceIndex_.end() ? nullptr : static_cast<S*>(it->second);
  }
  template <class S>
  S& service() const {
    S* s = findService<S>();
    if (!s) missingService(typeid(S).name());
    return *s;
  }
  const std::vector<std::unique_ptr<Service>>& services() const { return services_; }

  // Scenes.
  void setSceneFactory(SceneFactory f) { factory_ = std::move(f); }
  // Asks for a load by name; it takes effect at the start of the next frame.
  void loadScene(std::string name) { pendingLoad_ = std::move(name); }
  bool hasPendingLoad() const { return !pendingLoad_.empty(); }
  // Loads a scene at once (start-up and tests); returns false if no scene has that name.
  bool loadSceneNow(std::string_view name);
  // Adds an already built scene to the loaded ones (tests, additive use) and makes it active.
  Scene& addScene(std::unique_ptr<Scene> scene);
  const std::string& activeSceneName() const;
  Scene* activeScene() const { return scenes_.empty() ? nullptr : scenes_.back().get(); }
  // Loaded scenes, the survivors' scene ("DontDestroyOnLoad") first.
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  // Keeps a root object (and its children) alive across loads.
  void keepAcrossLoads(SceneObject& root);
  // Objects that no scene has asked for (services' own objects) live in the survivors' scene.
  Scene& persistentScene() { return *scenes_.front(); }

  // The first object of that name active in the hierarchy, in any loaded scene; no scan.
  SceneObject* find(std::string_view name) const;
  // Like find, but also returns an inactive one when no active one exists.
  SceneObject* findAny(std::string_view name) const;

  // Runs one frame of dt seconds of unscaled time.
  void step(float dt);

  // Flags asked for by the game or the platform.
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Paused (under a full-screen advertisement, a minimised window ...), frames only take
  // in input and draw: nothing loads, starts, is routed, updates or moves, and neither
  // game time nor unscaled time advances. It takes effect from the next frame.
  void setPaused(PauseReason reason, bool on);
  bool paused() const { return pauseReasons_ != 0; }
  bool pausedFor(PauseReason reason) const { return pauseReasons_ & bit(reason); }
  // Paused for this reason and no other.
  bool pausedOnlyFor(PauseReason reason) const { return pauseReasons_ == bit(reason); }
  // The real length of the frame being run, paused or not, for services that count real
  // time while the game is paused.
  float frameDuration() const { return frameDuration_; }

 private:
  friend class SceneObject;
  friend class Scene;
  friend class Component;
  [[noreturn]] static void missingService(const char* name);
  static unsigned bit(PauseReason r) { return 1u << unsigned(r); }
  void attachScene(Scene& scene);
  void detachScene(Scene& scene);
  void indexObject(SceneObject& o);
  void unindexObject(SceneObject& o);
  void componentAdded(Component& c);
  void adopt(SceneObject& o);       // registers a new subtree's components
  void activate(SceneObject& o);    // object became active in the hierarchy
  void deactivate(SceneObject& o);  // object stopped being active in the hierarchy
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void requestRemoval(Component& c);
  void requestDestroy(SceneObject& o);
  void startPending();
  void flushRemovals();
  void destroyNow(SceneObject& o);
  void unloadScenesForLoad();
  void performLoad();

  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::unique_ptr<Service>> services_;
  std::unordered_map<std::type_index, Service*> serviceIndex_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  // Each name's objects in creation order, so that every change costs a logarithm of
  // their number, however many share the name.
  struct BySerial {
    bool operator()(const SceneObject* a, const SceneObject* b) const;
  };
  std::unordered_map<std::string, std::set<SceneObject*, BySerial>, NameHash, std::equal_to<>> byName_;
  std::vector<Component*> live_;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> pendingRemoval_;
  std::vector<SceneObject*> pendingDestroy_;
  std::vector<Component*> removing_;
  std::vector<SceneObject*> destroying_;
  SceneFactory factory_;
  std::string pendingLoad_;
  bool quitRequested_ = false;
  unsigned pauseReasons_ = 0;  // a bit per PauseReason
  float frameDuration_ = 0;
  Engine* previous_ = nullptr;
};

}  // namespace gc
