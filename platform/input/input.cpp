#include "platform/input/input.h"

#include <nlohmann/json.hpp>

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace gc {

void Input::feedPointer(Vec2 screen, bool down, bool asTouch) {
  PointerEvent e{screen, down, asTouch, false};
  bool lastDown = pendingPointer_.empty() ? raw_.down : pendingPointer_.back().down;
  e.change = down != lastDown;
  if (pendingPointer_.empty() && !e.change) {
    raw_ = e;  // a move: the next frame's position
  } else if (!pendingPointer_.empty() && (pendingPointer_.size() == kMaxPending || !e.change) &&
             !pendingPointer_.back().change) {
    pendingPointer_.back() = e;  // moves after a waiting change keep only the last
  } else if (pendingPointer_.size() < kMaxPending) {
    pendingPointer_.push_back(e);
  } else {
    e.change = true;  // past the limit the newest state stands for the last waiting one
    pendingPointer_.back() = e;
  }
}

void Input::feedKey(char key, bool down) {
  auto k = static_cast<unsigned char>(key);
  if (k > kBack && k < 128) feedSwitch(k, down);
}

void Input::feedSwitch(int key, bool down) {
  // Where a change of this key already waits, compare with the last one.
  bool last = rawKeys_[key];
  for (const SwitchEvent& e : pendingSwitches_)
    if (e.key == key) last = e.down;
  if (down == last) return;
  if (pendingSwitches_.size() < kMaxPending)
    pendingSwitches_.push_back({key, down});
  else
    pendingSwitches_.back() = {key, down};
}

Vec2 Input::pointerWorld() const {
  return camera().worldPointAt(pointer_);
}

bool Input::keyPressed(char key) const {
  auto k = static_cast<unsigned char>(key);
  return k > kBack && k < 128 && keys_[k] && !lastKeys_[k];
}

void Input::latchPointer() {
  // The moves waiting before the next change, and that change: the frame of a press or
  // a release has the position it happened at.
  while (!pendingPointer_.empty()) {
    raw_ = pendingPointer_.front();
    pendingPointer_.pop_front();
    if (raw_.change) break;
  }
}

void Input::latchSwitches() {
  // In order, until a key would change a second time; the rest waits.
  bool changed[128] = {};
  while (!pendingSwitches_.empty()) {
    SwitchEvent e = pendingSwitches_.front();
    if (e.down != rawKeys_[e.key]) {
      if (changed[e.key]) break;
      changed[e.key] = true;
    }
    rawKeys_[e.key] = e.down;
    pendingSwitches_.pop_front();
  }
}

void Input::latch() {
  latchPointer();
  latchSwitches();
  wasHeld_ = held_;
  wasBack_ = backHeld();
  lastPointer_ = pointer_;
  pointer_ = raw_.at;
  held_ = raw_.down;
  for (int i = 0; i < 128; ++i) {
    lastKeys_[i] = keys_[i];
    keys_[i] = rawKeys_[i];
  }
  if (!keys_[kBack]) backTaken_ = false;
  touches_.clear();
  bool touching = raw_.touch && (held_ || wasHeld_);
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
  if (phase == Phase::Input) {
    latch();
    runModal();
  }
  if (phase == Phase::Route) route();
}

void Input::beginModal(SceneObject& root, std::function<void()> onBack) {
  modal_ = &root;
  modalBack_ = std::move(onBack);
  ui().setTopmost(&root);
  Engine::current().setPaused(PauseReason::Modal, true);
}

void Input::endModal() {
  modal_ = nullptr;
  modalBack_ = nullptr;
  ui().setTopmost(nullptr);
  Engine::current().setPaused(PauseReason::Modal, false);
}

bool Input::inModal(SceneObject* o) const {
  for (; o; o = o->parent())
    if (o == modal_.get()) return true;
  return false;
}

void Input::runModal() {
  Engine& engine = Engine::current();
  if (!engine.pausedFor(PauseReason::Modal)) return;
  if (!modal_) {
    endModal();  // its card is gone
    return;
  }
  if (!engine.pausedOnlyFor(PauseReason::Modal)) return;
  if (backPressed()) {
    backTaken_ = true;
    std::function<void()> back = modalBack_;
    if (back) back();
  }
  if (modal_) route();
}

namespace {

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
  if (modal_ && !inModal(overUI)) overUI = nullptr;
  overUI_ = overUI != nullptr;
  bool press = pointerPressed(), release = pointerReleased();
  if (!press && !release && !pressed_) return;

  SceneObject* over = nullptr;
  if (press || release) over = overUI || modal_ ? overUI : physics().pointHit(pointerWorld());

  if (SceneObject* o = pressed_.get()) {
    if (held_ && !press) {
      if (!modal_ || inModal(o)) tell(*o, [](Component& c) { c.onDrag(); });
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
                   {"overUI", overUI_},
                   {"pressed", pressed_ ? nlohmann::json(pressed_->path()) : nlohmann::json(nullptr)},
                   {"selected", selected_ ? nlohmann::json(selected_->path()) : nlohmann::json(nullptr)}};
}

}  // namespace gc
