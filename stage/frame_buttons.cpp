#include "stage/frame_buttons.h"

#include "audio/sound_manager.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"
#include "platform/ui/elements.h"

namespace gc {

namespace {

constexpr float kWobble = 7;  // degrees either way

float unscaledFrame() {
  return Engine::current().time.unscaledDeltaTime;
}

}  // namespace

// ---- ConfirmExit ----

Button* ConfirmExit::button() {
  return object().get<Button>();
}

void ConfirmExit::takeExits() {
  Button* b = button();
  if (taken_ || !b) return;
  exits_ = std::move(b->onClick);
  b->onClick.clear();
  taken_ = true;
}

void ConfirmExit::leaveAtOnce(SceneObject& button) {
  ConfirmExit* c = button.get<ConfirmExit>();
  if (!c) return;
  c->ask = false;
  c->settle(true);
  if (Button* b = c->button(); b && c->taken_) {
    b->onClick = std::move(c->exits_);
    c->exits_.clear();
    c->taken_ = false;
  }
}

void ConfirmExit::onPointerDown() {
  Button* b = button();
  swallow_ = false;
  if (!ask || !b || !b->interactable) return;
  // Before the Button's tap, so that the first tap only asks.
  takeExits();
  if (asking_) {
    settle(false);
    swallow_ = true;  // a second tap on the button takes the question back
  }
}

void ConfirmExit::onTap() {
  Button* b = button();
  if (!ask || !b || !b->interactable) return;
  if (swallow_) {
    swallow_ = false;
    return;
  }
  askNow();
}

void ConfirmExit::askNow() {
  asking_ = true;
  left_ = window;
  if (SoundManager::instance.value) sounds().PlayEffect(sounds().buttonClick);
  if (tick) tick->setActive(true);
  SceneObject& o = object();
  tweens().stopAll(o);
  tweens().scale(o, {grow, grow, 1}, 0.25f).ease(Ease::OutBack).unscaled();
  o.setLocalEulerAngles({0, 0, -kWobble});
  tweens().rotate(o, {0, 0, kWobble}, 0.15f).ease(Ease::InOutSine).loops(-1, LoopType::Yoyo).unscaled();
}

void ConfirmExit::settle(bool atOnce) {
  if (!asking_) return;
  asking_ = false;
  if (tick) tick->setActive(false);
  SceneObject& o = object();
  tweens().stopAll(o);
  if (atOnce) {
    o.setLocalScale({1, 1, 1});
    o.setLocalEulerAngles({0, 0, 0});
    return;
  }
  tweens().scale(o, {1, 1, 1}, 0.2f).ease(Ease::OutSine).unscaled();
  tweens().rotate(o, {0, 0, 0}, 0.1f).ease(Ease::OutSine).unscaled();
}

void ConfirmExit::Leave() {
  if (ask && !asking_) return;  // the tick is only there while the button asks
  settle(true);
  // A copy: leaving may load a scene, or a binding may change the list.
  std::vector<Binding> exits = taken_ ? exits_ : std::vector<Binding>{};
  if (!taken_)
    if (Button* b = button()) exits = b->onClick;
  for (const Binding& exit : exits) exit.invoke();
}

void ConfirmExit::onUpdate() {
  if (!asking_) return;
  const Input& in = input();
  SceneObject* pressed = in.pointerPressed() ? in.pressedObject() : nullptr;
  bool elsewhere = in.pointerPressed() && pressed != tick && pressed != &object();
  left_ -= unscaledFrame();
  if (elsewhere || in.backPressed() || left_ <= 0) settle(false);
}

void ConfirmExit::onDisable() {
  settle(true);
  swallow_ = false;
}

// ---- TapGuard ----

namespace {

template <class F>
void forEachButton(SceneObject& o, F f) {
  if (Button* b = o.get<Button>()) f(o, *b);
  for (auto& child : o.children()) forEachButton(*child, f);
}

}  // namespace

void TapGuard::onEnable() {
  release();
  seen_ = 0;
  forEachButton(object(), [this](SceneObject& o, Button& b) {
    if (!b.interactable) return;
    b.interactable = false;
    held_.push_back(&o);
  });
}

void TapGuard::onDisable() {
  release();
}

void TapGuard::release() {
  for (ObjectHandle& o : held_)
    if (SceneObject* held = o.get())
      if (Button* b = held->get<Button>()) b->interactable = true;
  held_.clear();
}

void TapGuard::onUpdate() {
  if (held_.empty()) return;
  seen_ += unscaledFrame();
  // A finger that came down before the button was ready lifts first: its release is
  // no tap on it.
  if (seen_ >= delay && !input().pointerHeld()) release();
}

void registerFrameButtonTypes(TypeRegistry& registry) {
  registry.add<ConfirmExit>("ConfirmExit")
      .field("tick", &ConfirmExit::tick)
      .field("window", &ConfirmExit::window)
      .field("grow", &ConfirmExit::grow)
      .field("ask", &ConfirmExit::ask)
      .op("Leave", &ConfirmExit::Leave);
  registry.add<TapGuard>("TapGuard").field("delay", &TapGuard::delay);
}

}  // namespace gc
