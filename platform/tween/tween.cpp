#include "platform/tween/tween.h"

#include <cassert>
#include <cmath>

#include <nlohmann/json.hpp>

namespace gc {

namespace {

// The signed turn from one angle to another, in (-180, 180].
float shortestTurn(float from, float to) {
  // fmod keeps the sign of the difference and drops whole turns. From 350 to 10 the difference is
  // -340, which becomes a turn of 20.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180)
    d -= 360;
  else if (d <= -180)
    d += 360;
  return d;
}

Vec3 shortestTurn(Vec3 from, Vec3 to) {
  return {shortestTurn(from.x, to.x), shortestTurn(from.y, to.y), shortestTurn(from.z, to.z)};
}

// Ends are exact: a tween lands on its target, not a rounding error away.
template <class T>
T mix(T a, T b, float e) {
  return e == 0 ? a : e == 1 ? b : lerp(a, b, e);
}

float colorDistance(Color a, Color b) {
  float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b, al = a.a - b.a;
  return std::sqrt(r * r + g * g + bl * bl + al * al);
}

// The target is gone, or it or a parent is being destroyed this frame.
bool targetGone(const ObjectHandle& target) {
  SceneObject* o = target.get();
  if (!o) return true;
  for (SceneObject* p = o->parent(); p; p = p->parent())
    if (p->isDestroyed()) return true;
  return false;
}

bool isElastic(Ease e) {
  return e == Ease::InElastic || e == Ease::OutElastic || e == Ease::InOutElastic;
}

}  // namespace

// ---- the handle ----

Tween& Tween::ease(Ease e) {
  return ease(e, defaultEaseParam(e));
}

Tween& Tween::ease(Ease e, float param, float periodSeconds) {
  if (auto* r = record()) {
    r->ease = e;
    r->param = param;
    r->periodSeconds = periodSeconds;
  }
  return *this;
}

Tween& Tween::delay(float seconds) {
  if (auto* r = record()) r->delay = seconds;
  return *this;
}

Tween& Tween::loops(int count, LoopType type) {
  assert((count == -1 || count >= 1) && "loops: a count of at least 1, or -1 for endless");
  if (auto* r = record()) {
    r->loops = count == -1 ? -1 : count < 1 ? 1 : count;
    r->loopType = type;
  }
  return *this;
}

Tween& Tween::speedBased() {
  if (auto* r = record()) {
    assert(!r->started && "speedBased: set it up before the tween starts");
    r->speedBased = true;
  }
  return *this;
}

Tween& Tween::unscaled(bool on) {
  if (auto* r = record()) r->onUnscaledTime = on;
  return *this;
}

Tween& Tween::onComplete(std::function<void()> action) {
  if (auto* r = record()) r->onComplete = std::move(action);
  return *this;
}

Tween& Tween::onCompleteHook(CompletionHook hook) {
  if (auto* r = record()) r->hook = hook;
  return *this;
}

bool Tween::paused() const {
  auto* r = record();
  return r && r->paused;
}

void Tween::pause() {
  if (auto* r = record()) r->paused = true;
}

void Tween::resume() {
  if (auto* r = record()) r->paused = false;
}

void Tween::stop() {
  if (auto* r = record()) owner_->release(*r);
}

// ---- starting tweens ----

Tween Tweens::add(Record&& r) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = uint32_t(pool_.size());
    pool_.emplace_back();
    free_.reserve(pool_.capacity());  // so that ending tweens never allocates
  }
  Record& dst = pool_[slot];
  // The incoming record carries generation 0, so the slot's own count is kept across the
  // assignment; otherwise a handle to an earlier tween in this slot could match the new one.
  uint32_t generation = dst.generation;
  dst = std::move(r);
  dst.generation = generation;
  dst.live = true;
  // Passes count from 1, so 0 never equals the current pass. A tween added during a pass carries
  // that pass's number and is skipped until the following one.
  dst.born = updating_ ? pass_ : 0;
  ++live_;
  return Tween(this, slot, generation);
}

Tweens::Record Tweens::objectTween(Kind kind, SceneObject& target, Vec3 to, float duration) {
  Record r;
  r.kind = kind;
  r.target = &target;
  r.owned = true;
  r.to = to;
  r.duration = duration;
  return r;
}

Tween Tweens::move(SceneObject& target, Vec3 to, float duration) {
  return add(objectTween(Kind::Move, target, to, duration));
}

Tween Tweens::localMove(SceneObject& target, Vec3 to, float duration) {
  return add(objectTween(Kind::LocalMove, target, to, duration));
}

Tween Tweens::rotate(SceneObject& target, Vec3 toEuler, float duration) {
  return add(objectTween(Kind::Rotate, target, toEuler, duration));
}

Tween Tweens::localRotate(SceneObject& target, Vec3 toEuler, float duration) {
  return add(objectTween(Kind::LocalRotate, target, toEuler, duration));
}

Tween Tweens::scale(SceneObject& target, Vec3 to, float duration) {
  return add(objectTween(Kind::Scale, target, to, duration));
}

Tween Tweens::jump(SceneObject& target, Vec3 to, float power, int jumps, float duration) {
  assert(jumps >= 1 && "jump: at least one jump");
  Record r = objectTween(Kind::Jump, target, to, duration);
  r.power = power;
  r.jumps = jumps < 1 ? 1 : jumps;
  return add(std::move(r));
}

Tween Tweens::color(Colored& target, Color to, float duration) {
  // The cast reaches the component behind the colour interface, which gives the object to tie the
  // tween to and a pointer to watch for removal.
  auto* component = dynamic_cast<Component*>(&target);
  assert(component && "color: the target must be a component");
  if (!component) return {};
  Record r;
  r.kind = Kind::Color;
  r.target = &component->object();
  r.owned = true;
  r.component = component;
  r.colored = &target;
  r.toColor = to;
  r.duration = duration;
  return add(std::move(r));
}

Tween Tweens::color(SceneObject& target, Color to, float duration) {
  Colored* c = target.get<Colored>();
  if (!c) {
    warn("tweens: \"" + target.path() + "\" has no colour to tween (no sprite, image or text)");
    return {};
  }
  return color(*c, to, duration);
}

Tween Tweens::value(SceneObject* owner, float from, float to, float duration,
                    std::function<void(float)> set) {
  assert(set && "value: a setter is needed");
  Record r;
  r.kind = Kind::Value;
  r.target = owner;
  // Without an owner the target handle is null from the start; this flag keeps that from being
  // read as a destroyed target.
  r.owned = owner != nullptr;
  r.from.x = from;
  r.to.x = to;
  r.duration = duration;
  r.set = std::move(set);
  return add(std::move(r));
}

// ---- per object ----

void Tweens::pauseAll(SceneObject& target) {
  for (Record& r : pool_)
    if (r.live && r.target.get() == &target) r.paused = true;
}

void Tweens::resumeAll(SceneObject& target) {
  for (Record& r : pool_)
    if (r.live && r.target.get() == &target) r.paused = false;
}

void Tweens::stopAll(SceneObject& target) {
  for (Record& r : pool_)
    if (r.live && r.target.get() == &target) release(r);
}

int Tweens::countOf(SceneObject& target) const {
  int n = 0;
  for (const Record& r : pool_)
    if (r.live && r.target.get() == &target) ++n;
  return n;
}

void Tweens::onObjectDestroyed(SceneObject&) {
  // The handles of a destroyed object read null already; end every such tween.
  for (Record& r : pool_)
    if (r.live && r.owned && !r.target.get()) release(r);
}

void Tweens::onComponentRemoved(Component& c) {
  for (Record& r : pool_)
    if (r.live && r.component == &c) release(r);
}

void Tweens::dump(nlohmann::json& root) const {
  root["tweens"] = live_;
}

// ---- the frame ----

Tweens::Record* Tweens::find(uint32_t slot, uint32_t generation) {
  // The result is null for an ended tween, even if its slot has been reused; otherwise it points
  // into pool_ and holds only until the pool grows.
  if (slot >= pool_.size()) return nullptr;
  Record& r = pool_[slot];
  return r.live && r.generation == generation ? &r : nullptr;
}

void Tweens::release(Record& r) {
  assert(r.live);
  r.live = false;
  ++r.generation;
  r.target = {};
  r.set = nullptr;
  r.onComplete = nullptr;
  r.hook = {};
  free_.push_back(uint32_t(&r - pool_.data()));
  --live_;
}

void Tweens::onPhase(Phase phase) {
  if (phase != Phase::Tweens) return;
  ++pass_;
  updating_ = true;
  // By index: completion actions may start tweens and so grow the pool.
  for (uint32_t i = 0; i < pool_.size(); ++i) {
    const Record& r = pool_[i];
    // A tween started by a callback may land in a slot this loop has yet to reach; the pass number
    // holds it back whichever slot it got.
    if (!r.live || r.paused || r.born == pass_) continue;
    advance(i, r.onUnscaledTime ? time_.unscaledDeltaTime : time_.deltaTime);
  }
  updating_ = false;
}

void Tweens::begin(Record& r) {
  SceneObject* o = r.target.get();
  float distance = 0;
  switch (r.kind) {
    case Kind::Move:
    case Kind::Jump:
      r.from = o->position();
      break;
    case Kind::LocalMove:
      r.from = o->localPosition();
      break;
    case Kind::Rotate:
      r.from = o->eulerAngles();
      break;
    case Kind::LocalRotate:
      r.from = o->localEulerAngles();
      break;
    case Kind::Scale:
      r.from = o->localScale();
      break;
    case Kind::Color:
      r.fromColor = r.colored->color();
      break;
    case Kind::Value:
      break;
  }
  if (r.speedBased) {
    switch (r.kind) {
      case Kind::Rotate:
      case Kind::LocalRotate:
        distance = shortestTurn(r.from, r.to).length();
        break;
      case Kind::Color:
        distance = colorDistance(r.fromColor, r.toColor);
        break;
      default:
        distance = gc::distance(r.from, r.to);
        break;
    }
    // A distance of 10 at speed 4 lasts 2.5 s. A speed of 0 or less gives duration 0, which
    // advance() treats as already at the end of a loop.
    r.duration = r.duration > 0 ? distance / r.duration : 0;
  }
  // Comes after the speed step because it needs the real duration: 0.5 s in a 2 s tween is 0.25.
  // Zero lets the ease choose its default.
  r.period = isElastic(r.ease) && r.periodSeconds > 0 && r.duration > 0 ? r.periodSeconds / r.duration : 0;
  r.started = true;
}

void Tweens::apply(Record& r, float p) {
  float e = p <= 0 ? 0 : p >= 1 ? 1 : evaluateEase(r.ease, p, r.param, r.period);
  SceneObject* o = r.target.get();
  switch (r.kind) {
    case Kind::Move:
      o->setPosition(mix(r.from, r.to, e));
      break;
    case Kind::LocalMove:
      o->setLocalPosition(mix(r.from, r.to, e));
      break;
    case Kind::Rotate:
      // The sum can end a full turn off: from 350 to 10 it reaches 370, so the last step sets the
      // given angle itself.
      o->setEulerAngles(e == 1 ? r.to : r.from + shortestTurn(r.from, r.to) * e);
      break;
    case Kind::LocalRotate:
      o->setLocalEulerAngles(e == 1 ? r.to : r.from + shortestTurn(r.from, r.to) * e);
      break;
    case Kind::Scale:
      o->setLocalScale(mix(r.from, r.to, e));
      break;
    case Kind::Jump: {
      Vec3 pos = mix(r.from, r.to, e);
      // With 2 jumps and e = 0.25, hops and f are both 0.5, so 4 * f * (1 - f) is 1 and the object
      // is at full power; at e = 0.5, f is 0 and it touches the line. Where an ease overshoots, no
      // hop is added.
      if (e > 0 && e < 1) {
        float hops = e * float(r.jumps), f = hops - std::floor(hops);
        pos.y += r.power * 4 * f * (1 - f);
      }
      o->setPosition(pos);
      break;
    }
    case Kind::Color:
      r.colored->setColor(mix(r.fromColor, r.toColor, e));
      break;
    case Kind::Value: {
      // The setter may stop this tween or grow the pool: run it from outside the record.
      uint32_t slot = uint32_t(&r - pool_.data()), generation = r.generation;
      // Moving the function out also keeps it alive if the setter stops this tween, since
      // release() clears set. It goes back only if the same tween still lives, looked up afresh
      // because r may dangle by then.
      std::function<void(float)> set = std::move(r.set);
      set(mix(r.from.x, r.to.x, e));
      if (Record* again = find(slot, generation)) again->set = std::move(set);
      break;
    }
  }
}

void Tweens::advance(uint32_t slot, float dt) {
  Record& r = pool_[slot];
  if ((r.owned && targetGone(r.target)) || (r.component && r.component->removed())) {
    release(r);  // the target is gone: end silently
    return;
  }
  if (!r.started) {
    r.delay -= dt;
    if (r.delay > 0) return;
    dt = -r.delay;  // the part of this frame after the delay
    r.delay = 0;
    begin(r);
  }
  // Time within the loop in double, so that 30 frames of 1/60 s do make 0.5 s.
  r.elapsed += double(dt);
  bool finished = false;
  double progress;
  if (r.duration <= 0) {
    finished = r.loops != -1;
    if (finished) r.loop = r.loops - 1;
    progress = 1;
  } else if (r.elapsed >= r.duration) {
    auto passed = int64_t(r.elapsed / r.duration);
    if (passed < 1) passed = 1;
    if (r.loops != -1 && r.loop + passed >= r.loops) {
      r.loop = r.loops - 1;
      finished = true;
      progress = 1;
    } else {
      r.loop += passed;
      r.elapsed -= double(passed) * r.duration;
      if (r.elapsed < 0) r.elapsed = 0;
      progress = r.elapsed / r.duration;
    }
  } else {
    progress = r.elapsed / r.duration;
  }
  bool backwards = r.loopType == LoopType::Yoyo && r.loop % 2 == 1;
  uint32_t generation = r.generation;
  apply(r, float(backwards ? 1 - progress : progress));
  if (!finished) return;
  // A setter may have stopped this tween or grown the pool: look it up again.
  Record* again = find(slot, generation);
  if (!again) return;
  std::function<void()> done = std::move(again->onComplete);
  CompletionHook hook = again->hook;
  release(*again);
  if (done) done();
  if (hook.call) hook.call(hook.context, hook.id);
}

}  // namespace gc
