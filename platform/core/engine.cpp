#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "platform/core/types.h"

namespace gc {

namespace {
Engine* g_current = nullptr;
const std::string kNoScene;
}  // namespace

Engine::Engine() : previous_(g_current) {
  g_current = this;
  auto survivors = std::make_unique<Scene>("DontDestroyOnLoad");
  survivors->engine_ = this;
  scenes_.push_back(std::move(survivors));
}

Engine::~Engine() {
  // Scenes go first, while the services they talk to still exist.
  while (scenes_.size() > 0) {
    detachScene(*scenes_.back());
    scenes_.pop_back();
  }
  services_.clear();
  g_current = previous_;
}

Engine& Engine::current() {
  assert(g_current && "no engine");
  return *g_current;
}
bool Engine::exists() {
  return g_current != nullptr;
}

void Engine::missingService(const char* name) {
  std::fprintf(stderr, "internal error: service %s was not set up\n", name);
  std::abort();
}

const std::string& Engine::activeSceneName() const {
  return scenes_.size() > 1 ? scenes_.back()->name() : kNoScene;
}

// ---- object index ----

bool Engine::BySerial::operator()(const SceneObject* a, const SceneObject* b) const {
  return a->serial_ < b->serial_;
}

void Engine::indexObject(SceneObject& o) {
  auto it = byName_.find(std::string_view(o.name()));
  if (it == byName_.end()) it = byName_.try_emplace(o.name()).first;
  it->second.insert(&o);
}

void Engine::unindexObject(SceneObject& o) {
  auto it = byName_.find(std::string_view(o.name()));
  if (it == byName_.end()) return;
  it->second.erase(&o);
  if (it->second.empty()) byName_.erase(it);
}

SceneObject* Engine::find(std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  // Several of one name: the one created first wins, so results do not depend on hashing.
  for (SceneObject* o : it->second)
    if (o->activeInHierarchy()) return o;
  return nullptr;
}

SceneObject* Engine::findAny(std::string_view name) const {
  if (SceneObject* o = find(name)) return o;
  auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  for (SceneObject* o : it->second)
    if (!o->isDestroyed()) return o;
  return nullptr;
}

// ---- lifecycle ----

void Engine::componentAdded(Component& c) {
  live_.push_back(&c);
  if (c.object().activeInHierarchy()) {
    if (!c.created_) {
      c.created_ = true;
      c.onCreate();
    }
    if (c.enabled_ && !c.removed_) enableComponent(c);
  }
}

void Engine::adopt(SceneObject& o) {
  for (auto& c : o.components_) componentAdded(*c);
  for (auto& ch : o.children_) adopt(*ch);
}

void Engine::enableComponent(Component& c) {
  if (c.enabledNotified_) return;
  // Set before the hook, so an onEnable that leads back here does not send it twice. A component
  // disabled and enabled again before its start is queued twice; startPending drops the second
  // entry because started_ is set by then.
  c.enabledNotified_ = true;
  c.onEnable();
  if (!c.started_) pendingStart_.push_back(&c);
}

void Engine::disableComponent(Component& c) {
  if (!c.enabledNotified_) return;
  c.enabledNotified_ = false;
  c.onDisable();
}

void Engine::activate(SceneObject& o) {
  if (!o.active_) return;
  // Index loops: a hook may add components or children while we walk.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.removed_) continue;
    if (!c.created_) {
      c.created_ = true;
      c.onCreate();
    }
    // onCreate may have disabled the component or switched off its object, so both are asked
    // again.
    if (c.enabled_ && o.activeInHierarchy()) enableComponent(c);
  }
  for (size_t i = 0; i < o.children_.size(); ++i) activate(*o.children_[i]);
}

void Engine::deactivate(SceneObject& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) disableComponent(*o.components_[i]);
  for (size_t i = 0; i < o.children_.size(); ++i)
    if (o.children_[i]->active_) deactivate(*o.children_[i]);
}

void Engine::requestRemoval(Component& c) {
  if (c.removed_) return;
  c.removed_ = true;
  pendingRemoval_.push_back(&c);
}

void Engine::requestDestroy(SceneObject& o) {
  if (o.destroyed_) return;
  // Read before destroyed_ is set, so it tells the state before this request. onDisable goes out
  // at once, while deletion waits for flushRemovals.
  bool was = o.activeInHierarchy();
  o.destroyed_ = true;
  if (was) deactivate(o);
  pendingDestroy_.push_back(&o);
}

void Engine::startPending() {
  // Started components leave the list; ones still inactive wait for a later frame, and
  // ones that an onStart enables join the list for the next frame.
  size_t n = pendingStart_.size(), keep = 0;
  // keep never passes i, so the list is packed in place. With [A, B, C], B inactive and A enabling
  // D in its onStart, n is 3, B moves to slot 0, D to slot 1, and [B, D] is left.
  for (size_t i = 0; i < n; ++i) {
    Component* c = pendingStart_[i];
    if (!c || c->started_ || c->removed_) continue;
    if (!c->isActiveAndEnabled()) {
      pendingStart_[keep++] = c;
      continue;
    }
    c->started_ = true;
    c->onStart();
  }
  for (size_t i = n; i < pendingStart_.size(); ++i) pendingStart_[keep++] = pendingStart_[i];
  pendingStart_.resize(keep);
}

void Engine::flushRemovals() {
  // Removing may ask for more removals (onDestroy hooks); loop until quiet. The two
  // buffers swap so that a steady game allocates nothing here.
  while (!pendingRemoval_.empty() || !pendingDestroy_.empty()) {
    // Components go before objects, and removing_ is emptied in between: destroyNow clears its
    // components from pendingRemoval_ but not from removing_, where a deleted one would be left as
    // a dangling pointer.
    removing_.swap(pendingRemoval_);
    for (Component* c : removing_) {
      if (!c) continue;
      disableComponent(*c);
      if (c->created_) c->onDestroy();
      for (auto& s : services_) s->onComponentRemoved(*c);
      std::replace(live_.begin(), live_.end(), c, static_cast<Component*>(nullptr));
      std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
      auto& list = c->object_->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
    }
    removing_.clear();
    destroying_.swap(pendingDestroy_);
    // Entries can turn null during the walk: with a parent and its child both queued, destroying
    // the parent first deletes the child and blanks its slot.
    for (SceneObject* o : destroying_)
      if (o) destroyNow(*o);
    destroying_.clear();
  }
  live_.erase(std::remove(live_.begin(), live_.end(), nullptr), live_.end());
  pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

void Engine::destroyNow(SceneObject& o) {
  // Children first, then this object's components, then the object.
  while (!o.children_.empty()) {
    SceneObject& c = *o.children_.back();
    c.destroyed_ = true;
    destroyNow(c);
  }
  for (auto& c : o.components_) {
    disableComponent(*c);
    c->removed_ = true;
    if (c->created_) c->onDestroy();
    for (auto& s : services_) s->onComponentRemoved(*c);
    std::replace(live_.begin(), live_.end(), c.get(), static_cast<Component*>(nullptr));
    std::replace(pendingStart_.begin(), pendingStart_.end(), c.get(), static_cast<Component*>(nullptr));
    std::replace(pendingRemoval_.begin(), pendingRemoval_.end(), c.get(), static_cast<Component*>(nullptr));
  }
  pendingRemoval_.erase(std::remove(pendingRemoval_.begin(), pendingRemoval_.end(), nullptr),
                        pendingRemoval_.end());
  for (auto& s : services_) s->onObjectDestroyed(o);
  // It may also wait in a destroy list (asked for itself, and then gone with its parent
  // or its scene): that entry must not outlive it.
  std::replace(pendingDestroy_.begin(), pendingDestroy_.end(), &o, static_cast<SceneObject*>(nullptr));
  std::replace(destroying_.begin(), destroying_.end(), &o, static_cast<SceneObject*>(nullptr));
  unindexObject(o);
  // self takes over ownership and deletes the object on return, so a caller must not use o after
  // this call. Leaving the parent's list is also what ends the loop over children above.
  std::unique_ptr<SceneObject> self = o.detach();
}

// ---- scenes ----

void Engine::attachScene(Scene& scene) {
  scene.engine_ = this;
  for (auto& r : scene.roots_) r->attachTo(&scene);
  // A root may leave the list while it comes to life (a behaviour that keeps its object
  // across loads from onCreate), so walk a copy.
  std::vector<SceneObject*> roots;
  roots.reserve(scene.roots_.size());
  for (auto& r : scene.roots_) roots.push_back(r.get());
  // adopt can run onCreate and onEnable, so it waits until all roots are attached. The plain
  // pointers hold because a destroy asked for in a hook is queued, not done at once.
  for (SceneObject* r : roots) adopt(*r);
}

void Engine::detachScene(Scene& scene) {
  // Two passes: the active roots get onDisable for their trees while the scene's objects still
  // exist, and deletion begins after that.
  for (auto& r : scene.roots_) {
    if (!r->destroyed_ && r->activeInHierarchy()) deactivate(*r);
    r->destroyed_ = true;
  }
  while (!scene.roots_.empty()) destroyNow(*scene.roots_.back());
  live_.erase(std::remove(live_.begin(), live_.end(), nullptr), live_.end());
  pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

Scene& Engine::addScene(std::unique_ptr<Scene> scene) {
  Scene& ref = *scene;
  // Listed before it is attached, so hooks that ask for the active scene already get the new one.
  scenes_.push_back(std::move(scene));
  attachScene(ref);
  return ref;
}

void Engine::unloadScenesForLoad() {
  while (scenes_.size() > 1) {
    detachScene(*scenes_.back());
    scenes_.pop_back();
  }
}

bool Engine::loadSceneNow(std::string_view name) {
  if (!factory_) return false;
  std::unique_ptr<Scene> next = factory_(name);
  if (!next) return false;
  // Reached with a built scene in hand: a name the factory does not know leaves the loaded scenes
  // as they are.
  unloadScenesForLoad();
  diag("scene: " + std::string(name));
  addScene(std::move(next));
  return true;
}

void Engine::keepAcrossLoads(SceneObject& o) {
  SceneObject* root = &o;
  while (root->parent()) root = root->parent();
  Scene& survivors = *scenes_.front();
  if (root->scene_ == &survivors) return;
  root->setParent(nullptr);
  std::unique_ptr<SceneObject> self = root->detach();
  survivors.roots_.push_back(std::move(self));
  root->attachTo(&survivors);
}

void Engine::performLoad() {
  std::string name = std::move(pendingLoad_);
  // Cleared before the load, so a loadScene call from the new scene's onCreate stays queued for
  // the next frame.
  pendingLoad_.clear();
  if (!loadSceneNow(name)) warn("no scene named \"" + name + "\"");
}

// ---- the frame ----

const char* pauseReasonName(PauseReason reason) {
  switch (reason) {
    case PauseReason::Advertisement:
      return "advertisement";
    case PauseReason::Away:
      return "away";
    case PauseReason::Modal:
      return "modal";
  }
  return "?";
}

// One bit per reason: Advertisement and Away together give 1 | 2 = 3, and lifting Away leaves 1,
// still paused.
void Engine::setPaused(PauseReason reason, bool on) {
  if (on)
    pauseReasons_ |= bit(reason);
  else
    pauseReasons_ &= ~bit(reason);
}

void Engine::step(float dt) {
  frameDuration_ = dt;
  if (paused()) {
    // Input and Draw services would otherwise see the last running frame's deltas. Pending loads,
    // starts and removals stay queued until a frame runs unpaused.
    time.deltaTime = 0;
    time.unscaledDeltaTime = 0;
    for (auto& s : services_) s->onPhase(Phase::Input);
    for (auto& s : services_) s->onPhase(Phase::Draw);
    ++time.frameCount;
    return;
  }
  time.advance(dt);
  for (auto& s : services_) s->onPhase(Phase::Input);
  // Comes before startPending, so enabled components of a new scene get onStart in this same
  // frame.
  if (!pendingLoad_.empty()) performLoad();
  startPending();
  for (auto& s : services_) s->onPhase(Phase::Route);
  // The count is fixed first: components added by an onUpdate land past n and wait for a later
  // frame.
  size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = live_[i];
    if (c && c->started_ && c->enabledNotified_ && !c->removed_) c->onUpdate();
  }
  for (auto& s : services_) s->onPhase(Phase::Sequences);
  for (auto& s : services_) s->onPhase(Phase::Tweens);
  for (auto& s : services_) s->onPhase(Phase::Contacts);
  flushRemovals();
  for (auto& s : services_) s->onPhase(Phase::Draw);
  ++time.frameCount;
}

}  // namespace gc
