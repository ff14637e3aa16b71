// The registry of component types: how scene files create components, set their
// fields and bind buttons to their operations, and how the dump reads them back.
// Every type is registered in one explicit list at start-up (no static initialisers):
//
//   void registerLaptopScene2Types(TypeRegistry& r) {
//     r.add<LaptopScene2>("LaptopScene2")
//         .base<StageController>()                          // NextBtn, NextScene, HomeBtn ...
//         .field("ScrewButton", &LaptopScene2::ScrewButton).required()  // an object reference
//         .field("ScrewPos", &LaptopScene2::ScrewPos)
//         .op("scew_DriverButton", &LaptopScene2::scew_DriverButton);  // bindable: void()
//   }
//
// A type registered with a base (registered before it) gets the base's fields and
// operations, and is one of the base's kind: a button bound to "StageController.HomeBtn"
// on an object with a LaptopScene2 calls it. A required field that a scene file leaves
// out, or sets to null, fails the load with the file, the object and the field.
//
// Field values are read and written by FieldCodec<T>. The core knows numbers, texts,
// vectors, colours, object references and lists of them; other modules specialise it
// for their own handles (sprites, audio clips).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace gc {

class SceneObject;
struct TypeInfo;

// What a field reader may ask of the loader.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Resolves an object reference ("@Name", "@Path/To/Object", or "Name") once the whole
  // scene is built; calls back with the object. A reference that finds nothing is an error.
  virtual void resolveObject(const std::string& ref, std::function<void(SceneObject*)> set) = 0;
  // Once the whole scene is built, calls back with the one object of the scene that has a
  // component of that type (or of one derived from it); none, or more than one, is an
  // error. Without a scene (a field read on its own) it is an error at once.
  virtual void resolveOwner(const TypeInfo& type, std::function<void(SceneObject*)> set);
  // The object whose component is being read.
  virtual SceneObject& self() = 0;
};

// Thrown by field codecs and component setup; the loader adds file, object and field.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class T, class Enable = void>
struct FieldCodec;  // static void read(const nlohmann::json&, T&, LoadContext&); static nlohmann::json
                    // write(const T&)

enum class TypeKind { Part, Behaviour };
enum class ArgKind { None, Text, Int };

// A field's reader or writer, or an operation: a function without captures that gets its
// member (a pointer to a data member or to a member function) back as its first
// argument. Each registration adds one small function, where a std::function would add
// its copy, destructor and table too (there are a few hundred of them).
//   using Open = void (Door::*)();
//   MemberFn<void(Component&)> open(&Door::open, [](Open m, Component& c) { (static_cast<Door&>(c).*m)(); });
template <class Signature>
class MemberFn;
template <class R, class... Args>
class MemberFn<R(Args...)> {
 public:
  MemberFn() = default;
  template <class M, class F>
  MemberFn(M member, F) : invoke_(&invoke<M, F>) {
    static_assert(std::is_trivially_copyable_v<M> && sizeof(M) <= sizeof(member_));
    static_assert(std::is_empty_v<F> && std::is_default_constructible_v<F>, "a function without captures");
    std::memcpy(member_, &member, sizeof(M));
  }
  R operator()(Args... args) const { return invoke_(member_, std::forward<Args>(args)...); }
  explicit operator bool() const { return invoke_ != nullptr; }

 private:
  template <class M, class F>
  static R invoke(const unsigned char* bytes, Args... args) {
    M member;
    std::memcpy(&member, bytes, sizeof(M));
    return F{}(member, std::forward<Args>(args)...);
  }
  R (*invoke_)(const unsigned char*, Args...) = nullptr;
  // The largest pointer to member: one to a member function.
  alignas(void*) unsigned char member_[sizeof(void(Component::*)())] = {};
};

struct FieldInfo {
  std::string name;
  MemberFn<void(Component&, const nlohmann::json&, LoadContext&)> decode;
  MemberFn<nlohmann::json(const Component&)> write;
  bool required = false;  // a scene file must set it (to something, for a reference)
  // What the field can mean: every number of its value (each of a vector or a list) lies
  // in min..max. Set with TypeBuilder::range.
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();

  // Checks the range, then reads the value through the field's codec; throws FieldError.
  void read(Component& c, const nlohmann::json& j, LoadContext& ctx) const {
    checkRange(j);
    decode(c, j, ctx);
  }
  void checkRange(const nlohmann::json& j) const;
};

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  MemberFn<void(Component&, const std::string& text, int number)> call;
};

struct TypeInfo {
  std::string name;
  TypeKind kind = TypeKind::Behaviour;
  const TypeInfo* base = nullptr;  // whose fields and operations it shares
  std::type_index cppType = typeid(void);
  std::unique_ptr<Component> (*create)() = nullptr;
  // Checks a component after its fields were read (optional); throws FieldError.
  std::function<void(Component&)> validate;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  const FieldInfo* field(std::string_view n) const;
  const OperationInfo* operation(std::string_view n) const;
  // This type or one derived from it.
  bool isA(const TypeInfo& other) const;
};

inline void LoadContext::resolveOwner(const TypeInfo& type, std::function<void(SceneObject*)>) {
  throw FieldError("no scene to find the " + type.name + " in");
}

class TypeRegistry;

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(TypeInfo& info, const TypeRegistry& registry) : info_(info), registry_(registry) {}

  // Takes over the fields and operations of B, registered before: they read and call the
  // base part of T. Call it first, so the base's fields come first.
  template <class B>
  requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>) TypeBuilder& base();

  // The field registered last (or the one of that name, an inherited one) is required.
  TypeBuilder& required() {
    if (info_.fields.empty()) throw std::logic_error(info_.name + ": required() before any field");
    info_.fields.back().required = true;
    return *this;
  }
  // The field registered last takes only numbers in min..max (each number of a vector or
  // a list): a scene file's value outside is refused at load with the file, object and
  // field. For values that would leave a stage unfinishable, not for taste.
  TypeBuilder& range(double min, double max) {
    if (info_.fields.empty()) throw std::logic_error(info_.name + ": range() before any field");
    info_.fields.back().min = min;
    info_.fields.back().max = max;
    return *this;
  }
  TypeBuilder& required(std::string_view fieldName) {
    for (auto& f : info_.fields)
      if (f.name == fieldName) {
        f.required = true;
        return *this;
      }
    throw std::logic_error(info_.name + ": required(\"" + std::string(fieldName) + "\") names no field");
  }

  // The member may be declared in a base class of T (a stage controller's NextBtn).
  template <class V, class Owner>
  requires std::is_base_of_v<Owner, T> TypeBuilder& field(std::string name, V Owner::*member) {
    using Member = V Owner::*;
    info_.fields.push_back(
        {std::move(name),
         {member, [](Member m, Component& c, const nlohmann::json& j,
                     LoadContext& ctx) { FieldCodec<V>::read(j, static_cast<T&>(c).*m, ctx); }},
         {member,
          [](Member m, const Component& c) { return FieldCodec<V>::write(static_cast<const T&>(c).*m); }}});
    return *this;
  }
  // A field with its own accessors, for values kept behind a setter.
  template <class V>
  TypeBuilder& property(std::string name, V (T::*getter)() const, void (T::*setter)(V)) {
    using Setter = void (T::*)(V);
    using Getter = V (T::*)() const;
    info_.fields.push_back({std::move(name),
                            {setter,
                             [](Setter set, Component& c, const nlohmann::json& j, LoadContext& ctx) {
                               std::decay_t<V> v{};
                               FieldCodec<std::decay_t<V>>::read(j, v, ctx);
                               (static_cast<T&>(c).*set)(v);
                             }},
                            {getter, [](Getter get, const Component& c) {
                               return FieldCodec<std::decay_t<V>>::write((static_cast<const T&>(c).*get)());
                             }}});
    return *this;
  }
  TypeBuilder& op(std::string name, void (T::*fn)()) {
    using Fn = void (T::*)();
    info_.operations.push_back(
        {std::move(name), ArgKind::None, {fn, [](Fn f, Component& c, const std::string&, int) {
                                            (static_cast<T&>(c).*f)();
                                          }}});
    return *this;
  }
  TypeBuilder& op(std::string name, void (T::*fn)(const std::string&)) {
    using Fn = void (T::*)(const std::string&);
    info_.operations.push_back(
        {std::move(name), ArgKind::Text, {fn, [](Fn f, Component& c, const std::string& s, int) {
                                            (static_cast<T&>(c).*f)(s);
                                          }}});
    return *this;
  }
  TypeBuilder& op(std::string name, void (T::*fn)(int)) {
    using Fn = void (T::*)(int);
    info_.operations.push_back(
        {std::move(name), ArgKind::Int, {fn, [](Fn f, Component& c, const std::string&, int n) {
                                           (static_cast<T&>(c).*f)(n);
                                         }}});
    return *this;
  }
  TypeBuilder& validate(std::function<void(T&)> check) {
    info_.validate = [check](Component& c) { check(static_cast<T&>(c)); };
    return *this;
  }

 private:
  TypeInfo& info_;
  const TypeRegistry& registry_;
};

class TypeRegistry {
 public:
  template <class T>
  TypeBuilder<T> add(std::string name, TypeKind kind = TypeKind::Behaviour) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->kind = kind;
    info->cppType = typeid(T);
    if constexpr (std::is_default_constructible_v<T>)
      info->create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    TypeInfo& ref = *info;
    byCpp_[typeid(T)] = &ref;
    byName_[std::move(name)] = &ref;
    all_.push_back(std::move(info));
    return TypeBuilder<T>(ref, *this);
  }
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index t) const;
  const std::vector<std::unique_ptr<TypeInfo>>& all() const { return all_; }

 private:
  std::vector<std::unique_ptr<TypeInfo>> all_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byCpp_;
};

template <class T>
template <class B>
requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>) TypeBuilder<T>
&TypeBuilder<T>::base() {
  const TypeInfo* b = registry_.find(std::type_index(typeid(B)));
  if (!b) throw std::logic_error(info_.name + ": its base is not registered yet");
  info_.base = b;
  // The base's readers cast the component to B, which it is.
  info_.fields.insert(info_.fields.begin(), b->fields.begin(), b->fields.end());
  info_.operations.insert(info_.operations.begin(), b->operations.begin(), b->operations.end());
  if (b->validate && !info_.validate) info_.validate = b->validate;
  return *this;
}

// The process's registry; filled once at start-up by the registration functions.
TypeRegistry& types();

// The closest of the candidates to a misspelt name, or "" when none is close. One search
// compares at most kClosestNameSteps pairs of characters, whatever the names.
std::string closestName(std::string_view name, const std::vector<std::string>& candidates);
inline constexpr size_t kClosestNameSteps = size_t(1) << 22;
// The pairs of characters compared by every search so far, for tests that bound them.
size_t closestNameStepsTaken();

// ---- codecs of the core value types ----

template <>
struct FieldCodec<bool> {
  static void read(const nlohmann::json& j, bool& v, LoadContext&) {
    if (!j.is_boolean()) throw FieldError("expected true or false");
    v = j.get<bool>();
  }
  static nlohmann::json write(bool v) { return v; }
};
// Integers must fit their field's type; a number beyond it is refused, never wrapped.
bool integerFits(const nlohmann::json& j, int64_t min, uint64_t max);
// Throws "<value> is beyond what <what> holds".
[[noreturn]] void throwBeyond(const nlohmann::json& j, const std::string& what);
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void read(const nlohmann::json& j, T& v, LoadContext&) {
    if (!j.is_number_integer()) throw FieldError("expected an integer");
    using L = std::numeric_limits<T>;
    if (!integerFits(j, int64_t(L::min()), uint64_t(L::max())))
      throwBeyond(j, !L::is_signed ? "a count" : sizeof(T) >= 8 ? "a 64-bit integer" : "a 32-bit integer");
    v = j.get<T>();
  }
  static nlohmann::json write(T v) { return v; }
};
// Numbers must stay finite in their field's type: 1e39 is no float.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void read(const nlohmann::json& j, T& v, LoadContext&) {
    if (!j.is_number()) throw FieldError("expected a number");
    double d = j.get<double>();
    if (!(std::abs(d) <= double(std::numeric_limits<T>::max()))) throwBeyond(j, "a number here");
    v = T(d);
  }
  static nlohmann::json write(T v) { return v; }
};
template <>
struct FieldCodec<std::string> {
  static void read(const nlohmann::json& j, std::string& v, LoadContext&) {
    if (!j.is_string()) throw FieldError("expected a text");
    v = j.get<std::string>();
  }
  static nlohmann::json write(const std::string& v) { return v; }
};
// Vectors are arrays of 2 or 3 numbers; colours arrays of 3 or 4 numbers in 0..1,
// or "#RRGGBB" / "#RRGGBBAA".
void readNumbers(const nlohmann::json& j, float* out, int minCount, int maxCount);
template <>
struct FieldCodec<Vec2> {
  static void read(const nlohmann::json& j, Vec2& v, LoadContext&) { readNumbers(j, &v.x, 2, 2); }
  static nlohmann::json write(Vec2 v) { return {v.x, v.y}; }
};
template <>
struct FieldCodec<Vec3> {
  static void read(const nlohmann::json& j, Vec3& v, LoadContext&) {
    v.z = 0;
    readNumbers(j, &v.x, 2, 3);
  }
  static nlohmann::json write(Vec3 v) { return {v.x, v.y, v.z}; }
};
Color parseColor(const nlohmann::json& j);  // throws FieldError
template <>
struct FieldCodec<Color> {
  static void read(const nlohmann::json& j, Color& v, LoadContext&) { v = parseColor(j); }
  static nlohmann::json write(Color v) { return {v.r, v.g, v.b, v.a}; }
};
// Enums are written as words. Name an enum's values once, in its order, and the codec
// follows:
//   template <> struct EnumNames<DrawMode> { static constexpr const char* values[] = {"simple", "tiled"}; };
template <class E>
struct EnumNames;
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(const nlohmann::json& j, E& v, LoadContext&) {
    const auto& names = EnumNames<E>::values;
    const size_t n = std::size(names);
    if (j.is_string())
      for (size_t i = 0; i < n; ++i)
        if (j.get<std::string>() == names[i]) {
          v = static_cast<E>(i);
          return;
        }
    std::string expected;
    for (size_t i = 0; i < n; ++i)
      expected += (i == 0 ? "" : i + 1 == n ? " or " : ", ") + std::string("\"") + names[i] + "\"";
    throw FieldError("expected " + expected);
  }
  static nlohmann::json write(E v) { return EnumNames<E>::values[static_cast<size_t>(v)]; }
};

template <>
struct FieldCodec<SceneObject*> {
  static void read(const nlohmann::json& j, SceneObject*& v, LoadContext& ctx);
  static nlohmann::json write(const SceneObject* v);
};
template <class T>
struct FieldCodec<std::vector<T>> {
  static void read(const nlohmann::json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected a list");
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<T>::read(j[i], v[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("item " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static nlohmann::json write(const std::vector<T>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (auto& x : v) a.push_back(FieldCodec<T>::write(x));
    return a;
  }
};

}  // namespace gc
