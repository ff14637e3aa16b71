// Timed sequences: game code that waits, written as straight-line C++20 coroutines.
//
//   Sequence LaptopScene1::BrushBtnAL() {   // a member coroutine of a behaviour
//     co_await wait(0.5f);                  // half a second of game time
//     BrushBtn->setActive(true);
//   }
//   void LaptopScene1::onStart() { startSequence(*this, BrushBtnAL()); }
//
// A sequence runs at once up to its first co_await. After that it resumes in
// Phase::Sequences of a later frame, sequences in the order they were started.
//   wait(s)      waits s seconds of game time (so at time scale 0 it does not end);
//                every wait lasts at least one frame, wait(0) resumes next frame
//   nextFrame()  resumes next frame
// Sequences belong to the component that started them: they end (destroyed, never
// resumed again) when it is removed or its object is destroyed, and a removed owner's
// sequences are not resumed in the frame that is left. Disabling the owner or
// deactivating its object neither pauses nor ends them. A sequence may start others;
// they run side by side with it, it does not wait for them.
//
// Coroutine frames are allocated when a sequence is started; waiting and resuming
// allocate nothing. Left out: waiting on another sequence, return values, stopping one
// sequence by id (game code has never needed them).
#pragma once

#include <cstdint>
#include <exception>
#include <type_traits>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sequence/coro.h"

namespace gc {

class Sequences;

// The return type of a timed sequence coroutine. Hand it to startSequence.
class Sequence {
 public:
  struct promise_type {
    Sequences* runner = nullptr;
    int64_t afterFrame = 0;  // resume in a frame later than this one ...
    double until = 0;        // ... once game time has reached this

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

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
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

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
  struct Slot {
    Component* owner;  // null once its owner went while it was running
    Sequence::Handle handle;
    bool running;  // executing now (a sequence that starts another is still running)
  };
  void resume(size_t index);
  void compact();

  Engine& engine_;
  std::vector<Slot> slots_;
  int64_t frame_ = 0;      // counts frames (their Input phase), so that waits end in a later one
  int running_ = 0;        // how many sequences are executing, nested
  bool hasEnded_ = false;  // some slot is empty and waits for compact()
};

inline Sequences& sequences() {
  return Engine::current().service<Sequences>();
}
inline void startSequence(Component& owner, Sequence sequence) {
  sequences().start(owner, std::move(sequence));
}

}  // namespace gc
