// SceneObject: a named node of a scene with a transform, children and components.
//
// Positions, rotations (Euler degrees) and scales are kept local to the parent; the
// world values are derived on demand and can be set, which converts them back.
// Objects are owned by their parent (roots by their Scene); destroy() asks for removal
// at the end of the frame, with all children and components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace gc {

class Scene;
class Engine;

class SceneObject {
 public:
  explicit SceneObject(std::string name = {});
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name);
  std::string tag;
  int layer = 0;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool on);

  // Names of the path from the root, joined by "/".
  std::string path() const;
  Scene* scene() const { return scene_; }
  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  // Direct child by name, or a "/"-separated path of children.
  SceneObject* child(std::string_view pathBelow) const;
  // Moves this object under a new parent (nullptr: a root of its scene). By default the
  // world position, rotation and scale stay as they are.
  void setParent(SceneObject* parent, bool keepWorld = true);
  SceneObject& addChild(std::unique_ptr<SceneObject> child);
  bool isDestroyed() const { return destroyed_; }
  void destroy();

  // Transform, local.
  Vec3 localPosition() const { return localPosition_; }
  Vec3 localEulerAngles() const { return localEuler_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p);
  void setLocalEulerAngles(Vec3 e);
  void setLocalScale(Vec3 s);
  // Transform, world.
  Vec3 position() const;
  Vec3 eulerAngles() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setEulerAngles(Vec3 e);
  const Mat4& localToWorld() const;
  Vec3 toWorld(Vec3 localPoint) const { return localToWorld().transformPoint(localPoint); }
  Vec3 toLocal(Vec3 worldPoint) const { return localToWorld().inverse().transformPoint(worldPoint); }

  // Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component& addComponent(std::unique_ptr<Component> c);
  template <class T, class... Args>
  T& add(Args&&... args) {
    return static_cast<T&>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  // The first component of type T (or derived) that is not removed.
  template <class T>
  T* get() const {
    // The exact type first: a type compare is much cheaper than a cast, and hot paths
    // (a progress hook per painted pixel) ask for exact types.
    if constexpr (std::is_base_of_v<Component, T>)
      for (auto& c : components_) {
        const Component& each = *c;
        if (!each.removed() && typeid(each) == typeid(T)) return static_cast<T*>(c.get());
      }
    for (auto& c : components_)
      if (!c->removed())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->removed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Searches this object and then its children, depth first (inactive ones too).
  template <class T>
  T* getInChildren() const {
    if (auto* t = get<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->getInChildren<T>()) return t;
    return nullptr;
  }
  void removeComponent(Component& c);

 private:
  friend class ObjectHandle;
  friend class Scene;
  friend class Engine;
  void attachTo(Scene* scene);
  void markDirty();
  void notifyActiveChanged(bool wasActive);
  std::unique_ptr<SceneObject> detach();

  std::string name_;
  uint64_t serial_;  // creation order, to break ties between objects of one name
  bool active_ = true;
  bool destroyed_ = false;
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{}, localEuler_{}, localScale_{1, 1, 1};
  mutable Mat4 world_;
  mutable bool worldDirty_ = true;
  std::shared_ptr<char> life_ = std::make_shared<char>(0);  // expires with the object
};

// A reference that notices when its object is gone: for values that outlive scenes
// (class-level values) or objects (tweens, timers). get() is null once destroyed.
class ObjectHandle {
 public:
  ObjectHandle() = default;
  ObjectHandle(SceneObject* o) : ptr_(o) {  // NOLINT: implicit on purpose
    if (o) life_ = o->life_;
  }
  SceneObject* get() const { return life_.expired() || !ptr_ || ptr_->isDestroyed() ? nullptr : ptr_; }
  SceneObject* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // For the state dump: the object's path, or null.
  nlohmann::json dumpValue() const;

 private:
  SceneObject* ptr_ = nullptr;
  std::weak_ptr<char> life_;
};

// A scene: a named list of root objects. Loaded scenes live in the Engine.
class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();
  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  SceneObject& addRoot(std::unique_ptr<SceneObject> obj);
  SceneObject& create(std::string name) { return addRoot(std::make_unique<SceneObject>(std::move(name))); }
  // Visits every object, parents before children, in hierarchy order.
  template <class F>
  void forEach(F&& f) const {
    for (auto& r : roots_) visit(*r, f);
  }
  Engine* engine() const { return engine_; }

 private:
  friend class SceneObject;
  friend class Engine;
  template <class F>
  static void visit(SceneObject& o, F& f) {
    f(o);
    for (auto& c : o.children()) visit(*c, f);
  }
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  Engine* engine_ = nullptr;
};

}  // namespace gc
