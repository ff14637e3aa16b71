// Timed sequences: game code that waits, written as straight-line C++20 coroutines.
//
//   // In a stage controller (a behaviour): a step that starts a script ...
//   void LaptopScene6::KeyboardSet() { startSequence(*this, keyboardAndTube()); }
//   // ... and the script, a member coroutine, read top to bottom.
//   Sequence LaptopScene6::keyboardAndTube() {
//     co_await tweens().localMove(named("keyboard"), kKeyboardSet, 1);  // until it lands
//     taskCelebration();
//     co_await wait(0.5f);                                             // game time
//     toolArrives<LaptopScene6Drag>(named("GlueTube"), kTubeRest, kTubeArrow);
//   }
//
// A sequence runs at once up to its first co_await. After that it resumes in
// Phase::Sequences of a later frame, sequences in the order they were started.
//   wait(s)      waits s seconds of game time (so at time scale 0 it does not end);
//                every wait lasts at least one frame, wait(0) resumes next frame
//   nextFrame()  resumes next frame
//   a Tween      (co_await tweens().move(...).delay(0.2f); or a handle kept from before)
//                waits until the tween completes, and goes on in Phase::Tweens of that
//                frame, just where a completion action would run: after the tween's own
//                completion action, in the order the tweens complete. A tween that has
//                already ended goes straight on. A tween that ends without completing
//                (stopped, or its target destroyed) ends the waiting sequence, in the
//                next Phase::Sequences: the steps after it would find their objects
//                gone, as a completion action would never have run. An endless tween
//                never completes. One sequence waits on a tween at a time.
//   a Sequence   (co_await runMachine(...);) a step written once for several scripts:
//                it runs at once as part of the one awaiting it, waits as it does and
//                ends with it; the awaiting one goes on, in the same frame, where the
//                step returns.
// A step that is an event of the game (a tool reaching its target, a tap) is not
// awaited: the drag or the tap calls the controller, which starts the next script.
//
// Sequences belong to the component that started them: they end (destroyed, never
// resumed again) when it is removed or its object is destroyed, and a removed owner's
// sequences are not resumed in the frame that is left. Disabling the owner or
// deactivating its object neither pauses nor ends them. A sequence may start others;
// they run side by side with it, it does not wait for them.
//
// Coroutine frames are allocated when a sequence is started (or a step called); waiting
// and resuming allocate nothing. Left out: waiting on a sequence started side by side,
// return values, stopping one sequence by id (game code has never needed them).
#pragma once

#include <cstdint>
#include <exception>
#include <type_traits>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sequence/coro.h"
#include "platform/tween/tween.h"

namespace gc {

class Sequences;

// The return type of a timed sequence coroutine. Hand it to startSequence.
class Sequence {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;
  // At the end of a step, the sequence that awaited it goes on.
  // No symmetric transfer: the web build's WebAssembly has no tail calls, so the awaiting
  // sequence is resumed by a plain call (scripts nest a few steps deep at most).
  struct StepEnd {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle h) const noexcept;
    void await_resume() const noexcept {}
  };
  struct promise_type {
    Sequences* runner = nullptr;
    // A step (a sequence awaited by another) keeps its waits in the started sequence's
    // promise, which the service resumes through `leaf`.
    promise_type* root = this;
    Handle parent;          // the sequence awaiting this step; none for a started one
    Handle leaf;            // the started one's: the innermost step, resumed next (none: itself)
    bool starting = false;  // a step's first run, inside the co_await that called it
    uint64_t id = 0;        // names it to a tween's completion hook
    Tween awaited;          // the tween it waits on, if onTween
    bool onTween = false;
    int64_t afterFrame = 0;  // resume in a frame later than this one ...
    double until = 0;        // ... once game time has reached this

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    StepEnd final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Sequence& operator=(Sequence&&) = delete;
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }
  // Gives up the coroutine (startSequence takes it).
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  friend struct StepAwait;
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

// A step that ends in its first run returns to the co_await that called it, which goes on
// at once; one that ends later resumes the sequence awaiting it, which destroys the step's
// frame as it goes on: nothing here touches the frame after that.
inline void Sequence::StepEnd::await_suspend(Handle h) const noexcept {
  promise_type& p = h.promise();
  if (!p.parent) return;
  Handle parent = p.parent;
  p.root->leaf = parent;
  if (!p.starting) parent.resume();
}

// The awaitable of a step: a sequence awaited by another runs at once, as part of it,
// and the awaiting one goes on where the step ends.
struct StepAwait {
  Sequence step;
  bool await_ready() const noexcept { return false; }
  // Runs the step up to its first wait; false (go on at once) when it has ended by then.
  bool await_suspend(Sequence::Handle parent) noexcept {
    Sequence::Handle h = step.handle_;
    Sequence::promise_type& p = h.promise();
    p.runner = parent.promise().runner;
    p.root = parent.promise().root;
    p.parent = parent;
    p.root->leaf = h;
    p.starting = true;
    h.resume();
    if (h.done()) return false;
    p.starting = false;
    return true;
  }
  void await_resume() const noexcept {}
};
inline StepAwait operator co_await(Sequence&& step) noexcept {
  return {std::move(step)};
}

// The awaitables of wait() and nextFrame().
struct SequenceWait {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Any number of seconds: a template, so that wait(0) is not taken for POSIX's wait(int*).
template <class Seconds>
requires std::is_arithmetic_v<Seconds> SequenceWait wait(Seconds seconds) {
  return {float(seconds)};
}
inline SequenceWait nextFrame() {
  return {0};
}

// The awaitable of a tween.
struct TweenAwait {
  Tween tween;
  bool await_ready() const noexcept { return !tween.alive(); }
  void await_suspend(Sequence::Handle h) noexcept;
  void await_resume() const noexcept {}
};
inline TweenAwait operator co_await(Tween tween) noexcept {
  return {tween};
}

// The service that keeps and resumes the running sequences.
class Sequences : public Service {
 public:
  explicit Sequences(Engine& engine) : engine_(engine) {}
  ~Sequences() override;
  Sequences(const Sequences&) = delete;
  Sequences& operator=(const Sequences&) = delete;

  void start(Component& owner, Sequence sequence);
  // Running sequences (not yet ended), for tests and the curious.
  int count() const;

  void onPhase(Phase phase) override;
  void onComponentRemoved(Component& c) override;

 private:
  friend struct SequenceWait;
  friend struct TweenAwait;
  struct Slot {
    Component* owner;  // null once its owner went while it was running
    Sequence::Handle handle;
    bool running;  // executing now (a sequence that starts another is still running)
  };
  void resume(size_t index);
  void end(size_t index);
  void compact();
  static void tweenCompleted(void* self, uint64_t id);

  Engine& engine_;
  std::vector<Slot> slots_;
  int64_t frame_ = 0;  // counts frames (their Input phase), so that waits end in a later one
  int running_ = 0;    // how many sequences are executing, nested
  uint64_t nextId_ = 0;
  bool hasEnded_ = false;  // some slot is empty and waits for compact()
};

inline Sequences& sequences() {
  return Engine::current().service<Sequences>();
}
inline void startSequence(Component& owner, Sequence sequence) {
  sequences().start(owner, std::move(sequence));
}

}  // namespace gc
