// Class-level values: the game's shared counters, flags and texts that outlive scenes.
// Each is registered under "Class.field", listed in the state dump and reset to its
// initial value by resetAll() (tests do that between cases).
//
//   // in a header:  static inline ClassValue<int> ScrewCounter{"LaptopScene2.ScrewCounter", 0};
//   ++LaptopScene2::ScrewCounter.value;
//   static inline ClassValue<ObjectHandle> downArrow{"LaptopScene2.downArrow", {}};
//   downArrow->setActive(true);   // -> reaches through a handle (or a pointer) value
#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace gc {

class StaticRegistry {
 public:
  struct Entry {
    std::function<nlohmann::json()> read;
    std::function<void()> reset;
  };
  void add(std::string name, Entry e) { entries_[std::move(name)] = std::move(e); }
  void remove(const std::string& name) { entries_.erase(name); }
  void resetAll() {
    for (auto& [n, e] : entries_) e.reset();
  }
  nlohmann::json dump() const {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [n, e] : entries_) out[n] = e.read();
    return out;
  }

 private:
  std::map<std::string, Entry> entries_;
};

StaticRegistry& statics();

template <class T>
struct ClassValue {
  T value;
  ClassValue(const char* name, T initial) : value(initial), name_(name), initial_(initial) {
    statics().add(name_, {[this] { return toJson(value); }, [this] { value = initial_; }});
  }
  ~ClassValue() { statics().remove(name_); }
  ClassValue(const ClassValue&) = delete;
  ClassValue& operator=(const ClassValue&) = delete;
  operator T&() { return value; }
  // Reaches through a handle held as a class-level value: `SoundManager::instance->PlayEffect(x)`.
  T& operator->() { return value; }
  ClassValue& operator=(const T& v) {
    value = v;
    return *this;
  }

 private:
  template <class V>
  static nlohmann::json toJson(const V& v) {
    if constexpr (std::is_constructible_v<nlohmann::json, V>) return v;
    else return v.dumpValue();
  }
  std::string name_;
  T initial_;
};

}  // namespace gc
