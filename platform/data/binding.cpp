#include "platform/data/binding.h"

#include "platform/data/reading.h"

namespace gc {

bool Binding::invoke() const {
  if (!object || object->isDestroyed() || !type || !operation) return false;
  for (auto& c : object->components())
    if (!c->removed() && c->type() && c->type()->isA(*type)) {
      // Both values are passed whatever the operation takes, and the reader sets only the one its
      // kind calls for. Returning straight after the call means the loop never goes on over
      // components that the operation may have changed.
      operation->call(*c, text, number);
      return true;
    }
  return false;
}

std::string Binding::describe() const {
  // A null type or operation prints as "?", so an unset binding reads "?.?()".
  std::string s = (type ? type->name : "?") + "." + (operation ? operation->name : "?") + "(";
  if (operation && operation->arg == ArgKind::Text) s += text;
  if (operation && operation->arg == ArgKind::Int) s += std::to_string(number);
  return s + ")";
}

void FieldCodec<Binding>::read(const nlohmann::json& j, Binding& v, LoadContext& ctx) {
  if (!j.is_object()) throw FieldError("expected a binding {\"object\", \"type\", \"op\", \"arg\"}");
  for (auto& [k, _] : j.items())
    if (k != "object" && k != "type" && k != "op" && k != "arg")
      throw FieldError("binding: unknown key " + shortQuote(k));
  if (!j.contains("type") || !j["type"].is_string())
    throw FieldError("binding: \"type\" must name a behaviour type");
  std::string typeName = j["type"];
  v.type = types().find(typeName);
  if (!v.type) {
    std::vector<std::string> names;
    for (auto& t : types().all()) names.push_back(t->name);
    std::string near = closestName(typeName, names);
    throw FieldError("binding: unknown type " + shortQuote(typeName) +
                     (near.empty() ? "" : " (did you mean \"" + near + "\"?)"));
  }
  if (!j.contains("op") || !j["op"].is_string()) throw FieldError("binding: \"op\" must name an operation");
  std::string op = j["op"];
  v.operation = v.type->operation(op);
  if (!v.operation) {
    std::vector<std::string> names;
    for (auto& o : v.type->operations) names.push_back(o.name);
    std::string near = closestName(op, names);
    throw FieldError("binding: " + typeName + " has no operation " + shortQuote(op) +
                     (near.empty() ? "" : " (did you mean \"" + near + "\"?)"));
  }
  bool hasArg = j.contains("arg") && !j["arg"].is_null();
  switch (v.operation->arg) {
    case ArgKind::None:
      if (hasArg) throw FieldError("binding: " + typeName + "." + op + " takes no argument");
      break;
    case ArgKind::Text:
      if (!hasArg || !j["arg"].is_string())
        throw FieldError("binding: " + typeName + "." + op + " takes one text");
      v.text = j["arg"];
      break;
    case ArgKind::Int:
      if (!hasArg || !j["arg"].is_number_integer())
        throw FieldError("binding: " + typeName + "." + op + " takes one integer");
      v.number = j["arg"];
      break;
  }
  // Runs once the scene is built, so the object's components are all there.
  if (!j.contains("object")) {
    ctx.resolveOwner(*v.type, [&v](SceneObject* o) { v.object = o; });
    return;
  }
  if (!j["object"].is_string())
    throw FieldError("binding: \"object\" must be a reference \"@Name\" (or left out: the scene's one " +
                     typeName + ")");
  ctx.resolveObject(j["object"], [&v](SceneObject* o) {
    v.object = o;
    if (!o) return;
    for (auto& c : o->components())
      if (c->type() && c->type()->isA(*v.type)) return;
    throw FieldError("binding: object \"" + o->path() + "\" has no " + v.type->name + " component");
  });
}

nlohmann::json FieldCodec<Binding>::write(const Binding& v) {
  // This goes one way: read accepts only a JSON object, so the string cannot be loaded back.
  return v.describe();
}

}  // namespace gc
