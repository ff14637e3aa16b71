// Component: anything attached to a SceneObject. Built-in parts (sprites, colliders,
// UI elements, audio sources ...) and the game's behaviours are both components.
//
// Lifecycle, driven by the Engine (see engine.h for the frame order):
//   onCreate   once, when its object is first active in a loaded scene (at once when added
//              to an active object)
//   onEnable   when it becomes enabled on an active object (also right after onCreate)
//   onStart    once, before its first onUpdate, at the start phase of a frame
//   onUpdate   every frame while enabled on an object active in the hierarchy
//   pointer hooks and onTriggerEnter: routed by the input and physics services
//   onDisable  when it is disabled or its object is deactivated
//   onDestroy  when the removal asked for takes effect, at the end of the frame
// Removal (SceneObject::removeComponent) is asked for at once: from then on the component
// gets no further events, but the handler that asked runs to its end.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace gc {

class SceneObject;
struct TypeInfo;

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *object_; }
  const TypeInfo* type() const { return type_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled, its object active in the hierarchy and not removed.
  bool isActiveAndEnabled() const;
  bool removed() const { return removed_; }
  bool started() const { return started_; }

  // Game code is a behaviour; built-in parts are not. The dump lists the two apart.
  virtual bool isBehaviour() const { return false; }
  // Built-in parts write their own section of the object's dump entry.
  virtual void dumpPart(nlohmann::json& /*objectEntry*/) const {}

  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onDestroy() {}
  virtual void onPointerDown() {}
  virtual void onDrag() {}
  virtual void onPointerUp() {}
  virtual void onTap() {}
  virtual void onTriggerEnter(SceneObject& /*other*/) {}

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool removed_ = false;
  bool created_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;  // onEnable sent and no onDisable since
};

// Marker base for game code.
class Behaviour : public Component {
 public:
  bool isBehaviour() const override { return true; }
};

}  // namespace gc
