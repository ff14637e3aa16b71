/*
 * Maintains the tree of scene objects with their ownership, active state, transforms and
 * components. Local position, angles and scale are what is stored; setters mark the subtree dirty,
 * and localToWorld rebuilds a cached matrix when it is next asked for. When the scene has an
 * engine, changes of name, activity, components and lifetime are passed on to it; otherwise they
 * take effect here alone. An object gets its scene before the engine adopts it.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <cassert>

#include "platform/core/engine.h"
#include "platform/core/types.h"

namespace gc {

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  Scene* s = object_ ? object_->scene() : nullptr;
  // On an inactive object only the flag changes, and the engine is not called.
  if (!s || !s->engine() || removed_ || !object_->activeInHierarchy()) return;
  if (on) s->engine()->enableComponent(*this);
  else s->engine()->disableComponent(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !removed_ && object_ && object_->activeInHierarchy();
}

namespace {
uint64_t g_serial = 0;
}
SceneObject::SceneObject(std::string name) : name_(std::move(name)), serial_(++g_serial) {}
SceneObject::~SceneObject() = default;

void SceneObject::setName(std::string name) {
  Engine* e = scene_ ? scene_->engine() : nullptr;
  // The object leaves the engine's index while it still has its old name, and enters again under
  // the new one.
  if (e) e->unindexObject(*this);
  name_ = std::move(name);
  if (e) e->indexObject(*this);
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_ || o->destroyed_) return false;
  return true;
}

void SceneObject::setActive(bool on) {
  if (active_ == on) return;
  // The old state is taken before the flag changes. Under an inactive parent both states are
  // false, so the engine hears nothing.
  bool was = activeInHierarchy();
  active_ = on;
  notifyActiveChanged(was);
}

void SceneObject::notifyActiveChanged(bool was) {
  Engine* e = scene_ ? scene_->engine() : nullptr;
  if (!e) return;
  bool now = activeInHierarchy();
  if (now && !was) e->activate(*this);
  if (!now && was) e->deactivate(*this);
}

std::string SceneObject::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

// Follows the first living child of each name without going back: with two children "A", "A/B"
// fails if only the second has a "B". An empty path gives this object itself.
SceneObject* SceneObject::child(std::string_view p) const {
  const SceneObject* cur = this;
  while (!p.empty() && cur) {
    size_t slash = p.find('/');
    std::string_view head = p.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == head && !c->destroyed_) {
        next = c.get();
        break;
      }
    cur = next;
    p = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
  }
  return const_cast<SceneObject*>(cur);
}

SceneObject& SceneObject::addChild(std::unique_ptr<SceneObject> child) {
  SceneObject& c = *child;
  c.parent_ = this;
  c.worldDirty_ = true;
  children_.push_back(std::move(child));
  // Under a parent that has no scene yet the child is only stored; attachTo reaches it when that
  // parent joins a scene.
  if (scene_) {
    c.attachTo(scene_);
    if (scene_->engine()) scene_->engine()->adopt(c);
  }
  return c;
}

// Hands ownership to the caller, who must store the result or the object is deleted. parent_ and
// scene_ keep their old values, and a root needs its scene to be found.
std::unique_ptr<SceneObject> SceneObject::detach() {
  std::vector<std::unique_ptr<SceneObject>>& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
  assert(it != list.end());
  std::unique_ptr<SceneObject> self = std::move(*it);
  list.erase(it);
  return self;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  assert(scene_ && "setParent needs an object in a scene");
  // World values and activity depend on the old parent, so they are read before the object leaves
  // it.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool was = activeInHierarchy();
  std::unique_ptr<SceneObject> self = detach();
  Scene* target = parent ? parent->scene_ : scene_;
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(std::move(self));
  } else {
    parent_ = nullptr;
    target->roots_.push_back(std::move(self));
  }
  if (target != scene_) attachTo(target);
  markDirty();
  if (keepWorld) {
    Quat pr = parent_ ? parent_->rotation() : Quat{};
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    // Local rotation is the world rotation with the new parent's taken off from the left.
    localEuler_ = (pr.inverse() * wr).toEuler();
    // A world scale of 2 under a parent scale of 4 becomes 0.5. Where the parent's scale is 0 no
    // local value could restore it, so the world scale is stored as it is.
    localScale_ = {ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z};
    markDirty();
    setPosition(wp);
  }
  notifyActiveChanged(was);
}

// Moves the whole subtree, taking each object out of the old engine's index before its scene
// pointer changes.
void SceneObject::attachTo(Scene* scene) {
  Engine* old = scene_ ? scene_->engine() : nullptr;
  if (old) old->unindexObject(*this);
  scene_ = scene;
  if (scene_ && scene_->engine()) scene_->engine()->indexObject(*this);
  for (auto& c : children_) c->attachTo(scene);
}

void SceneObject::destroy() {
  if (destroyed_) return;
  if (scene_ && scene_->engine()) scene_->engine()->requestDestroy(*this);
  else destroyed_ = true;
}

// Descendants' cached matrices contain this object's, so they have to be rebuilt too.
void SceneObject::markDirty() {
  worldDirty_ = true;
  for (auto& c : children_) c->markDirty();
}

void SceneObject::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  markDirty();
}
void SceneObject::setLocalEulerAngles(Vec3 e) {
  localEuler_ = e;
  markDirty();
}
void SceneObject::setLocalScale(Vec3 s) {
  localScale_ = s;
  markDirty();
}

// Asks the parent first, so dirty ancestors are rebuilt on the way. The reference is to the cache,
// whose contents change with a later rebuild.
const Mat4& SceneObject::localToWorld() const {
  if (worldDirty_) {
    Mat4 local = Mat4::trs(localPosition_, Quat::fromEuler(localEuler_), localScale_);
    world_ = parent_ ? parent_->localToWorld() * local : local;
    worldDirty_ = false;
  }
  return world_;
}

Vec3 SceneObject::position() const {
  const Mat4& m = localToWorld();
  return {m.m[12], m.m[13], m.m[14]};
}

// Built from the angles and not from the matrix, so zero or negative scales cannot disturb it.
Quat SceneObject::rotation() const {
  Quat q = Quat::fromEuler(localEuler_);
  return parent_ ? parent_->rotation() * q : q;
}

Vec3 SceneObject::eulerAngles() const { return rotation().toEuler(); }

// Multiplies scales axis by axis and ignores rotations, so it is not exact below a turned parent
// with unequal scales.
Vec3 SceneObject::lossyScale() const {
  Vec3 s = localScale_;
  for (const SceneObject* p = parent_; p; p = p->parent_) s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

void SceneObject::setPosition(Vec3 p) {
  // Under an unrotated parent at x = 10 with scale 2, world x = 16 is stored as 3. An axis the
  // parent flattens to 0 gets local 0.
  localPosition_ = parent_ ? parent_->localToWorld().inverse().transformPoint(p) : p;
  markDirty();
}

void SceneObject::setEulerAngles(Vec3 e) {
  Quat q = Quat::fromEuler(e);
  // A root keeps the angles as given, even outside 0 to 360; a child's come back wrapped by
  // toEuler.
  localEuler_ = parent_ ? (parent_->rotation().inverse() * q).toEuler() : e;
  markDirty();
}

Component& SceneObject::addComponent(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.object_ = this;
  // typeid on the reference gives the component's actual class, not Component. Owner and type are
  // set before the engine hears of it.
  ref.type_ = types().find(std::type_index(typeid(ref)));
  components_.push_back(std::move(c));
  if (scene_ && scene_->engine()) scene_->engine()->componentAdded(ref);
  return ref;
}

void SceneObject::removeComponent(Component& c) {
  if (c.removed_) return;
  if (scene_ && scene_->engine()) {
    scene_->engine()->requestRemoval(c);
    return;
  }
  // Without an engine the component is deleted right here, so c must not be used after the call.
  c.removed_ = true;
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == &c; });
  if (it != components_.end()) components_.erase(it);
}

SceneObject& Scene::addRoot(std::unique_ptr<SceneObject> obj) {
  SceneObject& o = *obj;
  o.parent_ = nullptr;
  roots_.push_back(std::move(obj));
  o.attachTo(this);
  if (engine_) engine_->adopt(o);  // an object added to a live scene comes to life at once
  return o;
}

// Roots free their children and components through ownership; nothing here tells the engine.
Scene::~Scene() = default;

}  // namespace gc
