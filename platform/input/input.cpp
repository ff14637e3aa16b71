#include "platform/input/input.h"

#include <nlohmann/json.hpp>

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace gc {

void Input::feedPointer(Vec2 screen, bool down, bool asTouch) {
  rawPointer_ = screen;
  rawDown_ = down;
  rawTouch_ = asTouch;
}

void Input::feedKey(char key, bool down) {
  auto k = static_cast<unsigned char>(key);
  if (k < 128) rawKeys_[k] = down;
}

bool Input::keyPressed(char key) const {
  auto k = static_cast<unsigned char>(key);
  return k < 128 && keys_[k] && !lastKeys_[k];
}

void Input::latch() {
  wasHeld_ = held_;
  wasBack_ = back_;
  lastPointer_ = pointer_;
  pointer_ = rawPointer_;
  held_ = rawDown_;
  back_ = rawBack_;
  for (int i = 0; i < 128; ++i) {
    lastKeys_[i] = keys_[i];
    keys_[i] = rawKeys_[i];
  }
  touches_.clear();
  bool touching = rawTouch_ && (held_ || wasHeld_);
  if (touching) {
    Touch t;
    t.id = 0;
    t.position = pointer_;
    bool began = held_ && !wasHeld_;
    t.deltaPosition = began ? Vec2{} : pointer_ - lastPointer_;
    t.phase = !held_                        ? Touch::Phase::Ended
              : began                       ? Touch::Phase::Began
              : (t.deltaPosition == Vec2{}) ? Touch::Phase::Stationary
                                            : Touch::Phase::Moved;
    touches_.push_back(t);
    if (multiTouchEnabled && held_) {
      for (size_t i = 0; i < rawExtra_.size(); ++i) {
        Touch e;
        e.id = int(i) + 1;
        e.position = rawExtra_[i];
        bool had = i < lastExtra_.size();
        e.deltaPosition = had ? rawExtra_[i] - lastExtra_[i] : Vec2{};
        e.phase = had ? Touch::Phase::Moved : Touch::Phase::Began;
        touches_.push_back(e);
      }
    }
  }
  lastExtra_ = rawExtra_;
}

void Input::onPhase(Phase phase) {
  if (phase == Phase::Input) latch();
  if (phase == Phase::Route) route();
}

namespace {

// Where the camera's ray through a screen point meets the world plane z = 0.
Vec2 worldPointOf(Vec2 screen) {
  Vec3 origin, direction;
  camera().screenRay(screen, origin, direction);
  if (direction.z == 0) return origin.xy();
  return (origin + direction * (-origin.z / direction.z)).xy();
}

// Calls a hook on every enabled component of the object. A hook may add components
// (they wait for the next event) or remove some (they are skipped from then on).
template <class Hook>
void tell(SceneObject& o, Hook hook) {
  size_t n = o.components().size();
  for (size_t i = 0; i < n && i < o.components().size(); ++i) {
    Component& c = *o.components()[i];
    if (c.isActiveAndEnabled()) hook(c);
  }
}

}  // namespace

void Input::route() {
  SceneObject* overUI = ui().raycast(pointer_);
  overUI_ = overUI != nullptr;
  bool press = pointerPressed(), release = pointerReleased();
  if (!press && !release && !pressed_) return;

  SceneObject* over = nullptr;
  if (press || release) over = overUI ? overUI : physics().pointHit(worldPointOf(pointer_));

  if (SceneObject* o = pressed_.get()) {
    if (held_ && !press) {
      tell(*o, [](Component& c) { c.onDrag(); });
    } else {
      // Released; or the release fell in frames that were not routed (a paused engine),
      // and then the press ends here, with no tap.
      pressed_ = nullptr;
      tell(*o, [](Component& c) { c.onPointerUp(); });
      if (release && over == o) tell(*o, [](Component& c) { c.onTap(); });
    }
  }

  if (press) {
    selected_ = overUI;
    pressed_ = over;
    if (over) tell(*over, [](Component& c) { c.onPointerDown(); });
  }
}

void Input::dump(nlohmann::json& root) const {
  root["input"] = {{"pointer", {pointer_.x, pointer_.y}},
                   {"held", held_},
                   {"touchCount", touchCount()},
                   {"multiTouch", multiTouchEnabled},
                   {"cursorVisible", cursorVisible},
                   {"overUI", overUI_},
                   {"pressed", pressed_ ? nlohmann::json(pressed_->path()) : nlohmann::json(nullptr)},
                   {"selected", selected_ ? nlohmann::json(selected_->path()) : nlohmann::json(nullptr)}};
}

}  // namespace gc
