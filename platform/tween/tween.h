// Tweens: values that move from where they are to a target over time, with an ease.
//
// Start one with gc::tweens() and shape it with the returned handle; every setter
// returns the handle again, so a tween reads as one line:
//
//   gc::tweens().move(tool, {-5.19f, -1.12f, 0}, 1.0f).ease(gc::Ease::OutElastic, 0.5f, 0.5f);
//   gc::tweens().rotate(button, {0, 0, 92}, 1.0f).onComplete([this] { countUp(); });
//   gc::tweens().scale(obj, {1.05f, 1.05f, 0}, 1.0f).loops(-1, gc::LoopType::Yoyo);
//   gc::tweens().move(cloud, {15, y, 0}, speed).speedBased().delay(0.5f);
//   gc::tweens().jump(pliers, {0.3f, 2.69f, 0}, 1.5f, 1, 0.5f);
//   gc::tweens().color(*arrow, {1, 1, 1, 0}, 0.3f);
//   gc::tweens().value(&bar, 0, 1, 2.0f, [fill](float v) { fill->amount = v; });
//   gc::Tween bob = ...;  bob.pause();  bob.stop();  gc::tweens().stopAll(arrow);
//
// What a tween animates: move (world position), localMove, rotate and localRotate (to
// Euler degrees, each axis the shortest way round; rotate reads the world angles, which
// suits turns about z, so use localRotate for x and y), scale (local), jump (world
// position: the straight line plus `jumps` parabolic hops of height `power` along world
// y, ending exactly on the target), color (anything Colored: sprites, UI images, texts)
// and value (a float handed to a setter, from a given start). Every tween ends exactly on
// its target value.
//
// Timing. The duration is in seconds; with speedBased() the number is a speed in units
// per second instead (degrees for rotations, the length of the change for vectors and
// colours) and the duration is worked out from the distance when the tween starts. A
// tween starts when its delay is over and only then takes its start value, so it moves
// from wherever its target stands by then. Tweens run on game time, so they stand still
// at time scale 0; unscaled() lets one run on (a menu over a paused game).
//
// Eases: see ease.h; without one a tween is Linear. ease(e, amplitude, period) for Elastic takes the period
// in seconds (it is divided by the duration, as the classic equations do; 0 keeps the classic 0.3 of the
// duration, 0.45 for InOutElastic); an amplitude below 1 behaves as 1. ease(e, overshoot) for Back
// (default 1.70158).
//
// Loops: loops(n, type) plays the tween n times in all (-1: endlessly). Restart jumps
// back to the start value each time; Yoyo plays every second loop backwards, so two
// yoyo loops go there and back (the way back mirrors the ease). The delay comes once,
// before the first loop.
//
// Ownership and ending. A tween belongs to its target object: when the object is
// destroyed its tweens end silently (no completion action), as do colour tweens whose
// component is removed. value() tweens belong to the owner passed in (nullptr: none).
// stop() and stopAll() leave values where they are and run no completion action.
// The completion action runs once, after the final value is set; never for endless
// tweens. It may start or stop tweens and destroy objects; so may a value() setter.
// Tweens of inactive objects run on.
//
// In the frame: a tween started during a frame (an update, a tap) first advances in that
// frame's Phase::Tweens; one started by a completion action, in the next frame.
//
// Tweens are pooled: once the pool has grown, a frame allocates nothing; starting a
// tween allocates only when the pool grows or its actions need storage. A Tween handle
// must not outlive the engine.
//
// A timed sequence can wait for a tween: `co_await tweens().move(...);` goes on where a
// completion action would run (platform/sequence/sequence.h). Left out: chains of tweens
// of their own (await them in a sequence), relative "by" tweens, paths.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/colored.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/tween/ease.h"

namespace gc {

enum class LoopType { Restart, Yoyo };

class Tween;

// Told once, after the completion action, that a tween has completed; a tween ended
// otherwise (stopped, its target gone) never calls it. It takes no storage: what a
// waiting sequence needs (platform/sequence) and nothing more.
struct CompletionHook {
  void (*call)(void* context, uint64_t id) = nullptr;
  void* context = nullptr;
  uint64_t id = 0;
};

class Tweens : public Service {
 public:
  // Tweens advance by this clock's frame time (the engine's).
  explicit Tweens(const Time& time) : time_(time) {}

  Tween move(SceneObject& target, Vec3 to, float duration);
  Tween localMove(SceneObject& target, Vec3 to, float duration);
  Tween rotate(SceneObject& target, Vec3 toEuler, float duration);
  Tween localRotate(SceneObject& target, Vec3 toEuler, float duration);
  Tween scale(SceneObject& target, Vec3 to, float duration);
  Tween jump(SceneObject& target, Vec3 to, float power, int jumps, float duration);
  // `target` must be a component (a sprite, an image, a text ...).
  Tween color(Colored& target, Color to, float duration);
  // The first Colored component of the object; warns and returns an ended handle if none.
  Tween color(SceneObject& target, Color to, float duration);
  Tween value(SceneObject* owner, float from, float to, float duration, std::function<void(float)> set);

  // The tweens of one object (not of its children).
  void pauseAll(SceneObject& target);
  void resumeAll(SceneObject& target);
  void stopAll(SceneObject& target);
  int countOf(SceneObject& target) const;
  // Tweens not yet ended, paused and delayed ones included.
  int running() const { return live_; }

  void onPhase(Phase phase) override;
  void onComponentRemoved(Component& c) override;
  void onObjectDestroyed(SceneObject& o) override;
  void dump(nlohmann::json& root) const override;

 private:
  friend class Tween;
  // One pooled tween. Slots are reused; the generation tells a handle its tween has ended.
  struct Record {
    enum class Kind : uint8_t { Move, LocalMove, Rotate, LocalRotate, Scale, Jump, Color, Value };
    uint32_t generation = 0;
    bool live = false, started = false, paused = false, onUnscaledTime = false, speedBased = false;
    bool owned = false;  // has a target object (value tweens may have none)
    Kind kind = Kind::Move;
    Ease ease = Ease::Linear;
    float param = kDefaultAmplitude, periodSeconds = 0, period = 0;  // period: normalised, set at the start
    LoopType loopType = LoopType::Restart;
    int loops = 1;                  // -1: endless
    int64_t loop = 0;               // the loop playing now
    double delay = 0, elapsed = 0;  // elapsed: within the current loop
    float duration = 0;             // a speed until the start, for speed-based tweens
    uint64_t born = 0;
    ObjectHandle target;
    Component* component = nullptr;  // colour tweens: the component behind `colored`
    Colored* colored = nullptr;
    Vec3 from, to;  // value tweens use x
    Color fromColor, toColor;
    float power = 0;  // jumps
    int jumps = 1;
    std::function<void(float)> set;
    std::function<void()> onComplete;
    CompletionHook hook;
  };

  using Kind = Record::Kind;
  static Record objectTween(Kind kind, SceneObject& target, Vec3 to, float duration);
  Tween add(Record&& r);
  Record* find(uint32_t slot, uint32_t generation);
  void advance(uint32_t slot, float dt);
  void begin(Record& r);
  void apply(Record& r, float progress);
  void release(Record& r);

  const Time& time_;
  std::vector<Record> pool_;
  std::vector<uint32_t> free_;
  int live_ = 0;
  bool updating_ = false;
  uint64_t pass_ = 0;  // counts Tweens phases; tweens born during one wait for the next
};

// A small handle on one tween: a setter chain while setting it up, and a way to pause,
// resume or stop it later. The handle of a tween that has ended does nothing.
class Tween {
 public:
  Tween() = default;

  Tween& ease(Ease e);
  // amplitude (Elastic) or overshoot (Back); the Elastic period in seconds.
  Tween& ease(Ease e, float param, float periodSeconds = 0);
  Tween& delay(float seconds);
  Tween& loops(int count, LoopType type = LoopType::Restart);
  // The number given as duration is a speed in units per second.
  Tween& speedBased();
  Tween& unscaled(bool on = true);
  Tween& onComplete(std::function<void()> action);
  // One hook a tween: a second replaces the first.
  Tween& onCompleteHook(CompletionHook hook);

  // Running, delayed or paused, and not yet ended.
  bool alive() const { return record() != nullptr; }
  bool paused() const;
  void pause();
  void resume();
  void stop();

 private:
  friend class Tweens;
  Tween(Tweens* owner, uint32_t slot, uint32_t generation)
      : owner_(owner), slot_(slot), generation_(generation) {}
  Tweens::Record* record() const { return owner_ ? owner_->find(slot_, generation_) : nullptr; }
  Tweens* owner_ = nullptr;
  uint32_t slot_ = 0, generation_ = 0;
};

inline Tweens& tweens() {
  return Engine::current().service<Tweens>();
}

}  // namespace gc
