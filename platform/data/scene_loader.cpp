// Builds scenes from their JSON files: objects, components through the type registry,
// prefab copies with their overrides, then object references once everything is built,
// then each component's own check. Every fault throws SceneDataError at once.
#include "platform/data/scene_loader.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <map>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/core/types.h"
#include "platform/data/reading.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace gc {

namespace {

// Names from a file are quoted by their first characters only: a name can be megabytes.
std::string inQuotes(const std::string& s) {
  return shortQuote(s);
}

// Objects nested deeper than this (children, and prefab copies within prefabs) are refused.
constexpr int kMaxObjectDepth = 40;
// A scene that builds more objects than this, prefab copies included, is refused: a few
// kilobytes of prefabs that copy each other ten times a level would build millions. The
// game's largest scene has about a hundred.
constexpr int kMaxSceneObjects = 20000;

// Gives an empty string when no candidate is near, so callers append the result without a test.
// The prefix goes before the suggestion only: with "@", a near "Door" is shown as "@Door".
std::string didYouMean(const std::string& name, const std::vector<std::string>& candidates,
                       const std::string& prefix = "") {
  std::string near = closestName(name, candidates);
  return near.empty() ? "" : " (did you mean \"" + prefix + near + "\"?)";
}

// Adds the slash only between two non-empty parts: "House" and "Door" give "House/Door", while
// "House" and "" give "House". An override of the prefab's root, whose key is "", relies on the
// second case.
std::string join(const std::string& parentPath, const std::string& name) {
  if (parentPath.empty() || name.empty()) return parentPath + name;
  return parentPath + "/" + name;
}

// A scene or prefab name that stays inside its folder.
bool validName(std::string_view name) {
  // Refusing a leading dot also refuses "..", and refusing both slashes keeps the name to a single
  // path component.
  return !name.empty() && name[0] != '.' && name.find_first_of("/\\") == std::string_view::npos;
}

std::string syntaxError(const std::string& file, const JsonError& e) {
  return "error: " + e.in(file);
}

}  // namespace

// Reads the files of one scene folder and keeps their parsed documents. The library and the
// factories it hands out share one instance, so the cache lives as long as the last of them.
// Documents are shared and const: a load in progress keeps its own even when a newer one replaces
// it here.
struct SceneFiles {
  std::string folder;
  std::string shown;  // how messages name the folder
  // A document with the write time its file had; a different time on disk makes read parse the
  // file again.
  struct Parsed {
    fs::file_time_type time;
    std::shared_ptr<const json> doc;
  };
  std::unordered_map<std::string, Parsed> parsed;  // by path below the folder

  std::string display(const std::string& rel) const { return shown + "/" + rel; }

  // The parsed file, or null when there is none; throws SceneDataError for a syntax error.
  std::shared_ptr<const json> read(const std::string& rel) {
    fs::path path = fs::path(folder) / rel;
    std::error_code ec;
    // With an error code these queries do not throw for a file system error, so a path that cannot
    // be examined counts as no file.
    if (!fs::is_regular_file(path, ec)) return nullptr;
    // The time is taken before the text. If the file is written in between, the entry carries the
    // older time and the next read parses the file again.
    fs::file_time_type time = fs::last_write_time(path, ec);
    auto it = parsed.find(rel);
    if (it != parsed.end() && it->second.time == time) return it->second.doc;
    std::string text, error;
    if (readFile(path.string(), text, error) != FileRead::Ok)
      throw SceneDataError("error: " + display(rel) + ": cannot be read (" + error + ")");
    auto doc = std::make_shared<json>();
    if (JsonError e; !parseJson(text, *doc, e)) throw SceneDataError(syntaxError(display(rel), e));
    // Stored only after a successful parse, so a faulty file never enters the cache and is tried
    // again on the next call.
    parsed[rel] = {time, doc};
    return doc;
  }

  // Stems of the .json files directly in a subfolder ("" for the folder), sorted.
  std::vector<std::string> stems(const std::string& sub) const {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened gives an empty range here, and so an empty list.
    for (auto& entry : fs::directory_iterator(fs::path(folder) / sub, ec))
      if (entry.is_regular_file() && entry.path().extension() == ".json")
        out.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting gives callers the same order on every run.
    std::sort(out.begin(), out.end());
    return out;
  }
};

namespace {

// Where a fault is: the file as shown, the object's path in that file, and what of it
// (a key, a field, a component).
struct Where {
  std::string file;
  std::string object;
  std::string what;
  Where with(std::string w) const { return {file, object, std::move(w)}; }
  // Appends to what is there, while with replaces it: from "objects[2]", then("key \"name\"")
  // gives objects[2]: key "name".
  Where then(const std::string& w) const { return with(what.empty() ? w : what + ": " + w); }
};

// The keys an object entry may have, by kind of entry.
enum class Entry { Plain, Instance, Override };
// Each list is both the set of allowed keys and the source of suggestions for a misspelt one, so a
// new key must be added here as well as in applyKeys.
const std::vector<std::string>& keysOf(Entry kind) {
  static const std::vector<std::string> plain = {"name",     "tag",   "layer",      "active",  "position",
                                                 "rotation", "scale", "components", "children"};
  static const std::vector<std::string> instance = {"prefab", "override", "name",     "tag",  "layer",
                                                    "active", "position", "rotation", "scale"};
  static const std::vector<std::string> overrides = {"name",          "tag",        "layer", "active",
                                                     "position",      "rotation",   "scale", "components",
                                                     "addComponents", "addChildren"};
  return kind == Entry::Plain ? plain : kind == Entry::Instance ? instance : overrides;
}

class Builder : public LoadContext {
 public:
  Builder(SceneFiles& files, Scene& scene, std::string sceneFile)
      : files_(files), scene_(scene), sceneFile_(std::move(sceneFile)) {}

  // The order matters. Roots must be in the scene before references are resolved, because find
  // searches the scene. All required fields are checked before the first validate runs, so
  // validate sees resolved references and no missing required field, on its own component or on
  // others.
  void build(const json& doc) {
    for (auto& root : buildFile(doc, sceneFile_)) scene_.addRoot(std::move(root));
    resolveReferences();
    for (auto& c : checks_) checkRequired(c);
    for (auto& c : checks_) {
      if (!c.type->validate) continue;
      try {
        c.type->validate(*c.component);
      } catch (const FieldError& e) {
        fail(c.where, e.what());
      }
    }
  }

  void resolveObject(const std::string& ref, std::function<void(SceneObject*)> set) override {
    assert(reading_.object && "references are resolved only while a field is read");
    pending_.push_back({ref, std::move(set), fieldWhere(*reading_.where, *reading_.field), reading_.component,
                        reading_.field});
  }
  void resolveOwner(const TypeInfo& type, std::function<void(SceneObject*)> set) override {
    assert(reading_.object && "references are resolved only while a field is read");
    pending_.push_back({"", std::move(set), fieldWhere(*reading_.where, *reading_.field), reading_.component,
                        reading_.field, &type});
  }
  SceneObject& self() override {
    assert(reading_.object);
    return *reading_.object;
  }

 private:
  using Objects = std::vector<std::unique_ptr<SceneObject>>;

  struct Pending {
    std::string ref;
    std::function<void(SceneObject*)> set;
    Where where;
    Component* component;
    const std::string* field;         // the name in the type's FieldInfo
    const TypeInfo* owner = nullptr;  // instead of `ref`: the scene's one object with this type
  };
  struct Check {
    Component* component;
    const TypeInfo* type;
    Where where;   // of the component where it was last overridden, for its own check
    Where origin;  // where it was added: a field it lacks is missing there
  };
  // The field being read at this moment, set around each call of a field's reader. Its pointers
  // belong to the callers and must not be kept after the read.
  struct Reading {
    SceneObject* object = nullptr;
    Component* component = nullptr;
    const std::string* field = nullptr;
    const Where* where = nullptr;  // of the object
  };

  // Builds the message from whichever parts of the place are set, for example: error: F: object
  // "Door": field "speed": message. A fault in a prefab file also gets a second line naming the
  // scene being loaded.
  [[noreturn]] void fail(const Where& w, const std::string& message) const {
    std::string m = "error: " + w.file + ": ";
    if (!w.object.empty()) m += "object " + inQuotes(w.object) + ": ";
    if (!w.what.empty()) m += w.what + ": ";
    m += message;
    if (w.file != sceneFile_) m += "\n  while loading " + sceneFile_;
    throw SceneDataError(m);
  }

  static Where fieldWhere(const Where& object, const std::string& field) {
    return object.with("field " + inQuotes(field));
  }

  // A FieldError says what is wrong but not where; this adds the place and rethrows it as a
  // SceneDataError.
  template <class T>
  void readValue(const json& j, T& v, const Where& w) {
    try {
      FieldCodec<T>::read(j, v, *this);
    } catch (const FieldError& e) {
      fail(w, e.what());
    }
  }

  // {"objects": [...]} of a scene or prefab file.
  const json& objectList(const json& doc, const std::string& file) {
    Where w{file, "", ""};
    if (!doc.is_object()) fail(w, "expected {\"objects\": [...]}");
    for (auto& [k, v] : doc.items())
      if (k != "objects") fail(w.with("key " + inQuotes(k)), "unknown key" + didYouMean(k, {"objects"}));
    auto it = doc.find("objects");
    if (it == doc.end() || !it->is_array()) fail(w.with("key \"objects\""), "expected a list of objects");
    // The reference points into doc, so the caller must keep the document alive while using the
    // list.
    return *it;
  }

  Objects buildFile(const json& doc, const std::string& file) {
    const json& list = objectList(doc, file);
    Objects roots;
    for (size_t i = 0; i < list.size(); ++i)
      roots.push_back(buildEntry(list[i], file, "", "objects[" + std::to_string(i) + "]"));
    return roots;
  }

  // A slash separates names in references and override keys, so an object named "A/B" could not be
  // told from B below A.
  std::string readName(const json& j, const Where& w) {
    std::string name;
    readValue(j, name, w);
    if (name.empty()) fail(w, "a name cannot be empty");
    if (name.find('/') != std::string::npos) fail(w, "a name cannot contain \"/\"");
    return name;
  }

  // An entry of "objects", "children" or "addChildren": an object or a prefab copy.
  std::unique_ptr<SceneObject> buildEntry(const json& e, const std::string& file,
                                          const std::string& parentPath, const std::string& label) {
    Where at{file, parentPath, label};
    if (depth_ >= kMaxObjectDepth)
      fail(at, "objects are nested more than " + std::to_string(kMaxObjectDepth) + " deep");
    struct Deeper {
      int& depth;
      explicit Deeper(int& d) : depth(++d) {}
      ~Deeper() { --depth; }
    } deeper(depth_);
    if (!e.is_object()) fail(at, "expected an object");
    if (e.contains("prefab")) return buildCopy(e, at);
    if (++built_ > kMaxSceneObjects) {
      std::string chain;
      for (auto& p : including_) chain += (chain.empty() ? "" : " -> ") + inQuotes(p);
      fail(at, "the scene builds more than " + std::to_string(kMaxSceneObjects) +
                   " objects, prefab copies included" +
                   (chain.empty() ? "" : " (in copies of " + chain + ")"));
    }
    auto name = e.find("name");
    if (name == e.end()) {
      checkKeys(e, at, Entry::Plain);  // a misspelt "name" is better told as such
      fail(at, "missing \"name\"");
    }
    auto obj = std::make_unique<SceneObject>(readName(*name, at.then("key \"name\"")));
    applyKeys(*obj, e, {file, join(parentPath, obj->name()), ""}, Entry::Plain);
    return obj;
  }

  // {"prefab": "Name", root keys..., "override": {"path/below/root": {keys...}}}
  std::unique_ptr<SceneObject> buildCopy(const json& e, const Where& at) {
    // The prefab is built complete from its own file first. The entry's own keys are then applied
    // to the root, and the overrides last.
    if (!e["prefab"].is_string()) fail(at.then("key \"prefab\""), "expected a prefab name");
    std::string prefab = e["prefab"];
    Where here = at.with("prefab " + inQuotes(prefab));
    // The chain starts at the earlier use of the same prefab: with A and B being copied, a copy of
    // A inside B reports A -> B -> A.
    auto cycle = std::find(including_.begin(), including_.end(), prefab);
    if (cycle != including_.end()) {
      std::string chain;
      for (auto it = cycle; it != including_.end(); ++it) chain += *it + " -> ";
      fail(here, "include cycle: " + chain + prefab);
    }
    std::string rel = "prefabs/" + prefab + ".json";
    std::shared_ptr<const json> doc;
    try {
      // The first read of a prefab is kept for the whole load, so all its copies in a scene come
      // from the same document even if the file changes meanwhile. An invalid name leaves doc null
      // and is reported as no such prefab.
      if (auto seen = prefabs_.find(prefab); seen != prefabs_.end())
        doc = seen->second;
      else if (validName(prefab))
        doc = prefabs_[prefab] = files_.read(rel);
    } catch (const SceneDataError& syntax) {
      // This error was not raised through fail, so the line naming the scene is added here.
      throw SceneDataError(std::string(syntax.what()) + "\n  while loading " + sceneFile_);
    }
    if (!doc) fail(here, "no such prefab" + didYouMean(prefab, files_.stems("prefabs")));
    std::string prefabFile = files_.display(rel);
    const json& list = objectList(*doc, prefabFile);
    if (list.size() != 1)
      fail({prefabFile, "", ""},
           "a prefab has exactly one root object, this one has " + std::to_string(list.size()));
    // On the list only while the prefab's own content is built. Objects that this entry adds
    // through "addChildren" are built after the pop, so they may copy the same prefab without
    // forming a cycle.
    including_.push_back(prefab);
    std::unique_ptr<SceneObject> root = buildEntry(list[0], prefabFile, "", "objects[0]");
    including_.pop_back();

    // Used in messages only: the copy's own name replaces the prefab's root name when it is given,
    // before applyKeys does the actual rename.
    std::string path = join(at.object, root->name());
    if (auto name = e.find("name"); name != e.end())
      path = join(at.object, readName(*name, at.then("key \"name\"")));
    Where w{at.file, path, ""};
    // Find every overridden object before changing any, so that a rename in one override
    // cannot hide the object of another.
    std::vector<std::pair<SceneObject*, const json*>> targets;
    // Runs parallel to targets, with one path for each target, as the keys were written in the
    // file.
    std::vector<std::string> targetPaths;
    if (auto ov = e.find("override"); ov != e.end()) {
      if (!ov->is_object()) fail(w.with("key \"override\""), "expected {\"path below the root\": {keys...}}");
      for (auto& [sub, keys] : ov->items()) {
        // An empty key stands for the root itself; other keys are paths below it.
        SceneObject* target = sub.empty() ? root.get() : root->child(sub);
        if (!target)
          fail(w.with("override " + inQuotes(sub)),
               "no such object in prefab " + inQuotes(prefab) + didYouMean(sub, pathsBelow(*root)));
        if (!keys.is_object()) fail(w.with("override " + inQuotes(sub)), "expected an object of keys to set");
        targets.emplace_back(target, &keys);
        targetPaths.push_back(join(path, sub));
      }
    }
    // The copy's own keys go first, so when both these and an override of "" set the same key, the
    // override wins.
    applyKeys(*root, e, w, Entry::Instance);
    for (size_t i = 0; i < targets.size(); ++i)
      applyKeys(*targets[i].first, *targets[i].second, {at.file, targetPaths[i], ""}, Entry::Override);
    return root;
  }

  // The root's name is left out, as in override keys: a root holding Door, which holds Handle,
  // gives "Door" and "Door/Handle".
  static std::vector<std::string> pathsBelow(const SceneObject& root) {
    std::vector<std::string> out;
    // A lambda cannot name itself, so it receives itself as a parameter in order to recurse.
    auto walk = [&out](auto& self, const SceneObject& o, const std::string& prefix) -> void {
      for (auto& c : o.children()) {
        out.push_back(prefix + c->name());
        self(self, *c, prefix + c->name() + "/");
      }
    };
    walk(walk, root, "");
    return out;
  }

  void checkKeys(const json& e, const Where& w, Entry kind) {
    const std::vector<std::string>& allowed = keysOf(kind);
    for (auto& [k, v] : e.items()) {
      if (std::find(allowed.begin(), allowed.end(), k) != allowed.end()) continue;
      Where at = w.then("key " + inQuotes(k));
      // These keys are valid on a plain object, so the message shows the form a copy needs:
      // "children" leads to "addChildren" inside an override of "".
      if (kind == Entry::Instance && (k == "components" || k == "children"))
        fail(at, "a prefab copy takes no " + inQuotes(k) + "; use \"override\": {\"\": {\"add" +
                     (k == "children" ? "Children" : "Components") + "\": [...]}}");
      fail(at, "unknown key" + didYouMean(k, allowed));
    }
  }

  // Sets the keys present in e and leaves the rest of the object as it was, which lets one method
  // serve new objects, copies and overrides. checkKeys has already refused keys the kind does not
  // allow, so most keys need no further test of kind.
  void applyKeys(SceneObject& o, const json& e, const Where& w, Entry kind) {
    checkKeys(e, w, kind);
    // Null means the key is absent. A key given as JSON null still returns a pointer, and the
    // value goes to its reader.
    auto key = [&e](const char* k) -> const json* {
      auto it = e.find(k);
      return it == e.end() ? nullptr : &*it;
    };
    auto at = [&w](const char* k) { return w.with("key " + inQuotes(k)); };
    if (auto* v = key("name")) o.setName(readName(*v, at("name")));
    if (auto* v = key("tag")) readValue(*v, o.tag, at("tag"));
    if (auto* v = key("layer")) readValue(*v, o.layer, at("layer"));
    if (auto* v = key("active")) {
      bool on = true;
      readValue(*v, on, at("active"));
      o.setActive(on);
    }
    if (auto* v = key("position")) {
      Vec3 p{};
      readValue(*v, p, at("position"));
      o.setLocalPosition(p);
    }
    if (auto* v = key("rotation")) {
      Vec3 r{};
      readValue(*v, r, at("rotation"));
      o.setLocalEulerAngles(r);
    }
    if (auto* v = key("scale")) {
      Vec3 s{1, 1, 1};  // a 2D scale keeps z at 1
      // readNumbers is called directly rather than through readValue, so its FieldError is given a
      // place here.
      try {
        readNumbers(*v, &s.x, 2, 3);
      } catch (const FieldError& err) {
        fail(at("scale"), err.what());
      }
      o.setLocalScale(s);
    }
    if (auto* v = key("components")) {
      // In an override, "components" maps type names to fields of components already there; in a
      // plain object it is a list of new ones.
      if (kind == Entry::Override) {
        if (!v->is_object()) fail(at("components"), "expected {\"Type\": {\"field\": value}}");
        for (auto& [type, fields] : v->items()) overrideComponent(o, type, fields, w);
      } else {
        addComponents(o, *v, w, "components");
      }
    }
    // Comes after "components", so overrides in the same entry reach only the components present
    // before these are added.
    if (auto* v = key("addComponents")) addComponents(o, *v, w, "addComponents");
    for (const char* list : {"children", "addChildren"}) {
      const json* v = key(list);
      if (!v) continue;
      if (!v->is_array()) fail(at(list), "expected a list of objects");
      for (size_t i = 0; i < v->size(); ++i)
        o.addChild(buildEntry((*v)[i], w.file, w.object, std::string(list) + "[" + std::to_string(i) + "]"));
    }
  }

  void addComponents(SceneObject& o, const json& list, const Where& w, const std::string& key) {
    if (!list.is_array()) fail(w.with("key " + inQuotes(key)), "expected a list of components");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& c = list[i];
      Where at = w.with(key + "[" + std::to_string(i) + "]");
      if (!c.is_object()) fail(at, "expected a component {\"type\": \"Type\", fields...}");
      auto t = c.find("type");
      if (t == c.end() || !t->is_string()) fail(at, "missing \"type\"");
      std::string typeName = *t;
      Where here = w.with("component " + inQuotes(typeName));
      const TypeInfo* info = types().find(typeName);
      if (!info) {
        std::vector<std::string> names;
        for (auto& ti : types().all()) names.push_back(ti->name);
        fail(here, "unknown type" + didYouMean(typeName, names));
      }
      if (!info->create) fail(here, "cannot be made from a scene file");
      Component& comp = o.addComponent(info->create());
      readFields(comp, *info, c, w, false);
      checks_.push_back({&comp, info, here, here});
    }
  }

  // Changes the first component whose type has exactly this name. A derived type does not match,
  // and a second component of the same type is left alone. The names passed over serve as
  // suggestions if none matches.
  void overrideComponent(SceneObject& o, const std::string& typeName, const json& fields, const Where& w) {
    Where here = w.with("component " + inQuotes(typeName));
    std::vector<std::string> present;
    for (auto& c : o.components()) {
      if (!c->type()) continue;
      if (c->type()->name != typeName) {
        present.push_back(c->type()->name);
        continue;
      }
      if (!fields.is_object()) fail(here, "expected {\"field\": value}");
      readFields(*c, *c->type(), fields, w, true);
      for (auto& check : checks_)
        if (check.component == c.get()) check.where = here;  // its check now concerns this file
      return;
    }
    fail(here, "not on this object" + didYouMean(typeName, present));
  }

  // Reads the fields present in the JSON, in the order the type registered them. A new
  // component's JSON also has its "type"; an override's sets fields again.
  void readFields(Component& c, const TypeInfo& info, const json& fields, const Where& w, bool overriding) {
    for (auto& [k, v] : fields.items()) {
      if ((!overriding && k == "type") || info.field(k)) continue;
      std::vector<std::string> names;
      for (auto& f : info.fields) names.push_back(f.name);
      fail(w.with("field " + inQuotes(k)), "unknown field" + didYouMean(k, names));
    }
    for (auto& f : info.fields) {
      auto it = fields.find(f.name);
      if (it == fields.end()) continue;
      // A field set again drops the references of its earlier value.
      if (overriding)
        std::erase_if(pending_, [&](const Pending& p) { return p.component == &c && p.field == &f.name; });
      given_.insert_or_assign(std::pair<const Component*, const FieldInfo*>{&c, &f}, w);
      reading_ = {&c.object(), &c, &f.name, &w};
      try {
        f.read(c, *it, *this);
      } catch (const FieldError& e) {
        fail(fieldWhere(w, f.name), e.what());
      } catch (const json::exception& e) {
        fail(fieldWhere(w, f.name), e.what());
      }
      reading_ = {};
    }
  }

  // A required field must be given, and not as null (nor as a reference to nothing).
  void checkRequired(const Check& c) {
    for (auto& f : c.type->fields) {
      if (!f.required) continue;
      auto given = given_.find({c.component, &f});
      if (given == given_.end()) fail(fieldWhere(c.origin, f.name), "missing; " + c.type->name + " needs it");
      if (f.write(*c.component).is_null())
        fail(fieldWhere(given->second, f.name), "is null; " + c.type->name + " needs it");
    }
  }

  void resolveReferences() {
    std::unordered_map<std::string, std::vector<SceneObject*>> byName;
    scene_.forEach([&](SceneObject& o) { byName[o.name()].push_back(&o); });
    for (auto& p : pending_) {
      SceneObject* target = p.owner ? findOwner(p) : find(p, byName);
      try {
        p.set(target);
      } catch (const FieldError& e) {
        fail(p.where, e.what());
      }
    }
    pending_.clear();
  }

  SceneObject* findOwner(const Pending& p) {
    std::vector<SceneObject*> found;
    scene_.forEach([&](SceneObject& o) {
      for (auto& c : o.components())
        if (c->type() && c->type()->isA(*p.owner)) {
          found.push_back(&o);
          return;
        }
    });
    const std::string& type = p.owner->name;
    if (found.empty())
      fail(p.where, "no object in this scene has a " + type +
                        "; a binding without \"object\" calls the scene's " + type +
                        ", so the scene needs one");
    if (found.size() > 1) {
      std::string paths;
      for (auto* o : found) paths += (paths.empty() ? "" : ", ") + inQuotes(o->path());
      fail(p.where, std::to_string(found.size()) + " objects have a " + type + " (" + paths +
                        "); name the one with \"object\"");
    }
    return found.front();
  }

  SceneObject* find(const Pending& p,
                    const std::unordered_map<std::string, std::vector<SceneObject*>>& byName) {
    // The "@" is optional: "@Door" and "Door" find the same object, and "@" alone is refused as
    // empty.
    std::string ref = p.ref.starts_with('@') ? p.ref.substr(1) : p.ref;
    if (ref.empty()) fail(p.where, "an empty object reference");
    std::string shown = inQuotes("@" + ref);
    size_t slash = ref.find('/');
    if (slash == std::string::npos) {
      auto it = byName.find(ref);
      if (it == byName.end()) {
        std::vector<std::string> names;
        for (auto& [name, _] : byName) names.push_back(name);
        std::sort(names.begin(), names.end());
        fail(p.where, "no object " + shown + " in this scene" + didYouMean(ref, names, "@"));
      }
      // A shared name is refused rather than settled by order, and the message lists the path of
      // each candidate.
      if (it->second.size() > 1) {
        std::string paths;
        for (auto* o : it->second) paths += (paths.empty() ? "" : ", ") + inQuotes(o->path());
        fail(p.where, shown + " is ambiguous: " + std::to_string(it->second.size()) +
                          " objects have that name (" + paths + "); use a path");
      }
      return it->second.front();
    }
    // For "House/Door/Handle" the head is "House" and the rest "Door/Handle". Several roots may
    // share the head, so the search goes on to the next one when the rest is not found.
    std::string head = ref.substr(0, slash), rest = ref.substr(slash + 1);
    for (auto& root : scene_.roots())
      if (root->name() == head)
        if (SceneObject* o = root->child(rest)) return o;
    std::vector<std::string> paths;
    scene_.forEach([&](SceneObject& o) { paths.push_back(o.path()); });
    fail(p.where, "no object " + shown + " in this scene" + didYouMean(ref, paths, "@"));
  }

  SceneFiles& files_;
  Scene& scene_;
  std::string sceneFile_;
  std::vector<std::string> including_;  // prefabs being copied, outermost first
  std::unordered_map<std::string, std::shared_ptr<const json>> prefabs_;  // read in this load
  std::vector<Pending> pending_;
  std::vector<Check> checks_;
  // Fields a file set, and where the last value came from.
  std::map<std::pair<const Component*, const FieldInfo*>, Where> given_;
  Reading reading_;
  int depth_ = 0;  // of the entry being built, prefab copies included
  int built_ = 0;  // objects built, prefab copies included
};

// Null means that the name is invalid or has no file; a fault in a file throws instead. The scene
// is returned only after every pass succeeds, so callers never get a partly built one.
std::unique_ptr<Scene> loadScene(SceneFiles& files, std::string_view name) {
  if (!validName(name)) return nullptr;
  std::string rel = std::string(name) + ".json";
  std::shared_ptr<const json> doc = files.read(rel);
  if (!doc) return nullptr;
  auto scene = std::make_unique<Scene>(std::string(name));
  Builder(files, *scene, files.display(rel)).build(*doc);
  return scene;
}

}  // namespace

SceneLibrary::SceneLibrary(std::string folder)
    : folder_(std::move(folder)), files_(std::make_shared<SceneFiles>()) {
  files_->folder = folder_;
  // A trailing slash leaves an empty last part, so its parent is taken: "data/scenes/" is shown as
  // "scenes". For "." or "/" no usable name remains, and the folder is shown as given.
  fs::path p = fs::path(folder_).lexically_normal();
  if (p.filename().empty()) p = p.parent_path();
  files_->shown = p.filename().empty() || p.filename() == "." ? folder_ : p.filename().string();
}

std::vector<std::string> SceneLibrary::sceneNames() const {
  return files_->stems("");
}

// Looks only for the file and does not parse it, so load can still throw for a name that passes
// here.
bool SceneLibrary::has(std::string_view name) const {
  std::error_code ec;
  return validName(name) && fs::is_regular_file(fs::path(folder_) / (std::string(name) + ".json"), ec);
}

std::unique_ptr<Scene> SceneLibrary::load(std::string_view name) const {
  return loadScene(*files_, name);
}

SceneFactory SceneLibrary::factory() const {
  // Captures the shared files rather than this, so the factory keeps working after the library is
  // gone.
  return [files = files_](std::string_view name) { return loadScene(*files, name); };
}

// Each scene is built in full and dropped at once. The first fault throws out of the loop, so
// later scenes are not checked.
void SceneLibrary::checkAll() const {
  for (auto& name : sceneNames()) load(name);
}

}  // namespace gc
