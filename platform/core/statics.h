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
    std::function<bool(const nlohmann::json&)> write;  // false: not of the value's type
  };
  void add(std::string name, Entry e) { entries_[std::move(name)] = std::move(e); }
  void remove(const std::string& name) { entries_.erase(name); }
  void resetAll() {
    for (auto& [n, e] : entries_) e.reset();
  }
  // Sets a value by name, as a test or the soak plays a later visit; false when there is
  // no such value or it does not take this one.
  bool set(const std::string& name, const nlohmann::json& v) {
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.write(v);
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
    statics().add(name_, {[this] { return toJson(value); }, [this] { value = initial_; },
                          [this](const nlohmann::json& v) { return fromJson(v, value); }});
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
  static bool fromJson(const nlohmann::json& j, V& v) {
    constexpr bool isBool = std::is_same_v<V, bool>, isText = std::is_same_v<V, std::string>;
    if constexpr (isBool || isText || std::is_arithmetic_v<V>) {
      bool fits = isBool ? j.is_boolean() : isText ? j.is_string() : j.is_number();
      if (fits) v = j.get<V>();
      return fits;
    } else {
      return false;  // handles and the like are set by the game only
    }
  }
  template <class V>
  static nlohmann::json toJson(const V& v) {
    if constexpr (std::is_constructible_v<nlohmann::json, V>)
      return v;
    else
      return v.dumpValue();
  }
  std::string name_;
  T initial_;
};

}  // namespace gc
