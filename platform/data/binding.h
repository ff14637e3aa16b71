// A button binding from a scene file: call an operation of a behaviour on an object,
// with no argument, one text or one integer, as the scene says:
//   {"object": "@LoadingScene", "type": "LoadingScene", "op": "NextScene", "arg": "LaptopScene1"}
// Without "object" the binding is to the scene's one object with a behaviour of that type
// (or of one derived from it), found when the scene has been built: a prefab shared by many
// scenes binds to each scene's own controller that way,
//   {"type": "StageController", "op": "HomeBtn"}
// and a scene with none of that type, or with more than one, fails to load.
// The binding is checked when the scene loads (type, operation and argument kind);
// the behaviour is looked up on the object when the binding fires.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/core/types.h"

namespace gc {

struct Binding {
  SceneObject* object = nullptr;
  const TypeInfo* type = nullptr;
  const OperationInfo* operation = nullptr;
  std::string text;
  int number = 0;

  // Calls the operation on the first live component of that type (or one derived from it,
  // for an operation of a base) on the object (if the
  // object and the component are still there). Returns whether it was called.
  bool invoke() const;
  // "Type.Operation(arg)" for the dump.
  std::string describe() const;
};

template <>
struct FieldCodec<Binding> {
  static void read(const nlohmann::json& j, Binding& v, LoadContext& ctx);
  static nlohmann::json write(const Binding& v);
};

}  // namespace gc
