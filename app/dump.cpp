/*
 * Builds a JSON picture of a running engine and writes it to a file or to standard output.
 * dumpState takes the engine's clock and pause state, walks the loaded scenes depth first through
 * dumpTree, and then lets the statics and the services add their parts. dumpObject describes a
 * single object without its children, which dumpTree appends as further entries of one flat list.
 */
#include "app/dump.h"

#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "platform/core/statics.h"
#include "platform/core/types.h"

namespace gc::app {

namespace {

// Four decimals: a ten-thousandth of a world unit or a degree is below anything a player
// sees, and float noise (99.999985 degrees, 1e-8 units) reads as the round number.
double rounded(float v) {
  // NaN and infinity pass through unrounded; the JSON library writes them as null.
  if (!std::isfinite(v)) return v;
  // The product is taken in double, so no float precision is lost before rounding: 99.999985
  // becomes 999999.85, then 1000000, then 100.
  double r = std::round(double(v) * 1e4) / 1e4;
  return r == 0 ? 0.0 : r;  // no "-0" in the file
}

nlohmann::json vec(Vec3 v) {
  return {rounded(v.x), rounded(v.y), rounded(v.z)};
}

nlohmann::json dumpBehaviour(const Component& c) {
  nlohmann::json b;
  // A component without registered type information gets the compiler's own type name and an empty
  // fields object, so the key is there in both cases.
  b["type"] = c.type() ? c.type()->name : typeid(c).name();
  b["enabled"] = c.enabled();
  nlohmann::json fields = nlohmann::json::object();
  if (c.type())
    for (auto& f : c.type()->fields) fields[f.name] = f.write(c);
  b["fields"] = std::move(fields);
  return b;
}

// Parent first, then its children in order. The caller checks that o itself is not destroyed; the
// loop checks the children.
void dumpTree(const SceneObject& o, nlohmann::json& out) {
  out.push_back(dumpObject(o));
  for (auto& child : o.children())
    if (!child->isDestroyed()) dumpTree(*child, out);
}

}  // namespace

nlohmann::json dumpObject(const SceneObject& o) {
  nlohmann::json e;
  e["path"] = o.path();
  e["scene"] = o.scene() ? nlohmann::json(o.scene()->name()) : nlohmann::json(nullptr);
  e["name"] = o.name();
  e["tag"] = o.tag;
  e["layer"] = o.layer;
  e["active"] = o.activeSelf();
  e["activeInHierarchy"] = o.activeInHierarchy();
  e["position"] = vec(o.position());
  e["localPosition"] = vec(o.localPosition());
  e["rotation"] = vec(o.eulerAngles());
  e["localRotation"] = vec(o.localEulerAngles());
  e["scale"] = vec(o.localScale());
  nlohmann::json behaviours = nlohmann::json::array();
  // Behaviours are collected in a list, while other parts write their sections directly into the
  // object's entry and so share its key names.
  for (auto& c : o.components()) {
    if (c->removed()) continue;
    if (c->isBehaviour())
      behaviours.push_back(dumpBehaviour(*c));
    else
      c->dumpPart(e);
  }
  e["behaviours"] = std::move(behaviours);
  return e;
}

nlohmann::json dumpState(const Engine& engine) {
  nlohmann::json root;
  root["frame"] = engine.time.frameCount;
  root["time"] = engine.time.time;
  root["unscaledTime"] = engine.time.unscaledTime;
  root["timeScale"] = engine.time.timeScale;
  root["paused"] = engine.paused();
  // An empty list when no reason applies; otherwise several reasons can stand side by side.
  nlohmann::json& why = root["pausedFor"] = nlohmann::json::array();
  for (PauseReason r : {PauseReason::Advertisement, PauseReason::Away, PauseReason::Modal})
    if (engine.pausedFor(r)) why.push_back(pauseReasonName(r));
  root["scene"] = engine.activeSceneName();
  nlohmann::json scenes = nlohmann::json::array(), objects = nlohmann::json::array();
  for (auto& s : engine.scenes()) {
    scenes.push_back(s->name());
    for (auto& r : s->roots())
      if (!r->isDestroyed()) dumpTree(*r, objects);
  }
  root["scenes"] = std::move(scenes);
  root["objects"] = std::move(objects);
  root["statics"] = statics().dump();
  // Services come last and receive the whole root, so their keys must differ from those set above.
  for (auto& s : engine.services()) s->dump(root);
  return root;
}

bool writeDump(const Engine& engine, const std::string& file, std::string& error) {
  // The text is complete before the file is opened, so an exception while building it leaves an
  // existing file as it was.
  std::string text = dumpState(engine).dump(2) + "\n";
  if (file == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return true;
  }
  std::FILE* out = std::fopen(file.c_str(), "wb");
  bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // fclose writes out what is still buffered, so a full disk may show up only here.
  if (out && std::fclose(out) != 0) written = false;
  if (!written) error = "cannot write the dump to " + file;
  return written;
}

}  // namespace gc::app
