#include "platform/sequence/sequence.h"

#include <algorithm>
#include <cassert>

namespace gc {

namespace {

// Frame times are floats summed into a double; a wait of 0.5 s at 60 frames a second
// must not slip a frame because 30 frames added up to a hair under 0.5.
constexpr double kTimeSlack = 1e-5;

bool ownerGone(const Component& c) {
  if (c.removed()) return true;
  for (const SceneObject* o = &c.object(); o; o = o->parent())
    if (o->isDestroyed()) return true;
  return false;
}

}  // namespace

void SequenceWait::await_suspend(Sequence::Handle h) const noexcept {
  Sequence::promise_type& p = *h.promise().root;
  assert(p.runner && "a sequence waited before it was started");
  p.afterFrame = p.runner->frame_;
  p.until = p.runner->engine_.time.time + std::max(0.0f, seconds);
}

void TweenAwait::await_suspend(Sequence::Handle h) noexcept {
  Sequence::promise_type& p = *h.promise().root;
  assert(p.runner && "a sequence waited before it was started");
  p.awaited = tween;
  p.onTween = true;
  tween.onCompleteHook({&Sequences::tweenCompleted, p.runner, p.id});
}

Sequences::~Sequences() {
  for (Slot& s : slots_)
    if (s.handle) s.handle.destroy();
}

void Sequences::start(Component& owner, Sequence sequence) {
  Sequence::Handle h = sequence.release();
  assert(h && "startSequence needs a fresh sequence");
  if (ownerGone(owner)) {
    h.destroy();
    return;
  }
  h.promise().runner = this;
  h.promise().id = ++nextId_;
  slots_.push_back({&owner, h, false});
  resume(slots_.size() - 1);
}

void Sequences::resume(size_t index) {
  Sequence::Handle h = slots_[index].handle;
  slots_[index].running = true;
  ++running_;
  Sequence::Handle leaf = h.promise().leaf;
  (leaf ? leaf : h).resume();
  --running_;
  // Re-read the slot: a sequence that started another may have moved the vector.
  Slot& s = slots_[index];
  s.running = false;
  if (h.done() || !s.owner) end(index);
}

void Sequences::end(size_t index) {
  Slot& s = slots_[index];
  s.handle.destroy();
  s = {nullptr, {}, false};
  hasEnded_ = true;
}

// In Phase::Tweens, where the tween's completion action ran.
void Sequences::tweenCompleted(void* self, uint64_t id) {
  auto& me = *static_cast<Sequences*>(self);
  for (size_t i = 0; i < me.slots_.size(); ++i) {
    Slot& s = me.slots_[i];
    if (!s.handle || s.handle.promise().id != id) continue;
    if (!s.owner || ownerGone(*s.owner) || !s.handle.promise().onTween) return;
    s.handle.promise().onTween = false;
    me.resume(i);
    me.compact();
    return;
  }
}

void Sequences::onPhase(Phase phase) {
  if (phase == Phase::Input) ++frame_;
  if (phase != Phase::Sequences) return;
  double now = engine_.time.time;
  // Sequences started during this loop have already run their first part.
  size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    Slot& s = slots_[i];
    if (!s.handle || !s.owner || ownerGone(*s.owner)) continue;
    const Sequence::promise_type& p = s.handle.promise();
    if (p.onTween) {
      if (!p.awaited.alive()) end(i);  // it ended without completing
      continue;
    }
    if (p.afterFrame < frame_ && now + kTimeSlack >= p.until) resume(i);
  }
  compact();
}

void Sequences::onComponentRemoved(Component& c) {
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (s.owner != &c) continue;
    if (s.running) {
      s.owner = nullptr;  // resume() ends it when it next stops
      continue;
    }
    end(i);
  }
  compact();
}

void Sequences::compact() {
  if (!hasEnded_ || running_ > 0) return;
  std::erase_if(slots_, [](const Slot& s) { return !s.handle; });
  hasEnded_ = false;
}

int Sequences::count() const {
  return int(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.handle && s.owner; }));
}

}  // namespace gc
