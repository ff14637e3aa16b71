#include "platform/input/input.h"

#include <nlohmann/json.hpp>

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
    t.phase = !held_ ? Touch::Phase::Ended
              : began ? Touch::Phase::Began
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

void Input::route() {
  // Pointer routing to UI elements and colliders comes with the physics and UI services.
}

void Input::onComponentRemoved(Component&) {}
void Input::onObjectDestroyed(SceneObject&) {}

void Input::dump(nlohmann::json& root) const {
  root["input"] = {{"pointer", {pointer_.x, pointer_.y}},
                   {"held", held_},
                   {"touchCount", touchCount()},
                   {"multiTouch", multiTouchEnabled},
                   {"cursorVisible", cursorVisible},
                   {"overUI", overUI_},
                   {"selected", selected_ ? nlohmann::json(selected_->path()) : nlohmann::json(nullptr)}};
}

}  // namespace gc
