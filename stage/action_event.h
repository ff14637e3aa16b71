// ActionEvent: a list of callbacks without arguments that a dragged tool raises at the
// end of its press, drag and release (ActionDownEvent, ActionMoveEvent, ActionUpEvent).
//
//   int id = drag.ActionUpEvent.add([] { ... });   // safe from any thread
//   drag.ActionUpEvent.remove(id);
//   ActionUpEvent.raise();                         // on the main thread; empty lists cost nothing
//
// The list itself is never changed: adding or removing builds a new list and installs
// it with an atomic compare-and-exchange, retrying when another registration came in
// between, so raising reads one consistent list and a callback may add or remove. The
// exchange is atomic but not lock-free: this compiler's std::atomic<std::shared_ptr>
// guards the pointer with a short spin lock of its own (is_lock_free() is false), and the
// web build's standard library, which has no std::atomic<std::shared_ptr>, uses the
// standard's atomic functions on a plain shared_ptr, which take a mutex from a pool. The
// lock is held only while the pointer is copied or swapped, never while a list is built
// or callbacks run.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace gc {

class ActionEvent {
 public:
  using Callback = std::function<void()>;
  using List = std::vector<std::pair<int, Callback>>;

  ActionEvent() = default;
  ActionEvent(const ActionEvent&) = delete;
  ActionEvent& operator=(const ActionEvent&) = delete;

  // Adds a callback at the end; the id removes it again.
  int add(Callback callback) {
    int id = nextId_.fetch_add(1) + 1;
    update([&](List& list) { list.emplace_back(id, callback); });
    return id;
  }
  void remove(int id) {
    update([id](List& list) { std::erase_if(list, [id](auto& entry) { return entry.first == id; }); });
  }
  // Calls every callback in order.
  void raise() const {
    std::shared_ptr<const List> list = load();
    if (!list) return;
    for (auto& entry : *list) entry.second();
  }
  size_t size() const {
    auto list = load();
    return list ? list->size() : 0;
  }

 private:
  template <class Change>
  void update(Change change) {
    std::shared_ptr<const List> seen = load();
    for (;;) {
      auto next = std::make_shared<List>(seen ? *seen : List{});
      change(*next);
      std::shared_ptr<const List> fresh = next->empty() ? nullptr : std::move(next);
      if (exchange(seen, std::move(fresh))) return;
    }
  }

#if defined(__cpp_lib_atomic_shared_ptr)
  std::shared_ptr<const List> load() const {
    return list_.load();
  }
  bool exchange(std::shared_ptr<const List>& expected, std::shared_ptr<const List> desired) {
    return list_.compare_exchange_weak(expected, std::move(desired));
  }
  std::atomic<std::shared_ptr<const List>> list_;
#else
  std::shared_ptr<const List> load() const {
    return std::atomic_load(&list_);
  }
  bool exchange(std::shared_ptr<const List>& expected, std::shared_ptr<const List> desired) {
    return std::atomic_compare_exchange_weak(&list_, &expected, std::move(desired));
  }
  std::shared_ptr<const List> list_;
#endif
  std::atomic<int> nextId_{0};
};

}  // namespace gc
