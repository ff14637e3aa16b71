// The debug bridge of the test build: what the browser tests ask of the running game,
// exported to the page, where page/bridge.js makes window.gadget of them. Only the test
// build links this file; the site people play has no bridge.
//
//   gc_bridge_locate("PlayBtn", xy)  // 1 and the screen point of the active object so
//                                    // named, in drawing-buffer pixels from the top left
//                                    // (a UI element: its rectangle's centre), else 0
//   gc_bridge_dump()                 // the state dump as JSON text (malloc'ed; free it)
//   gc_bridge_set_setting(key, v)    // stores a setting as the game does (settings().setInt)
#include <emscripten.h>

#include <cstdlib>
#include <cstring>

#include "app/dump.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/services/settings.h"
#include "platform/ui/rect.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE int gc_bridge_locate(const char* name, float* xy) {
  if (!gc::Engine::exists()) return 0;
  gc::Engine& engine = gc::Engine::current();
  gc::SceneObject* o = engine.find(name);
  if (!o) return 0;
  const gc::Camera& cam = engine.service<gc::Camera>();
  gc::Vec2 p;
  if (const gc::RectTransform* rect = o->get<gc::RectTransform>())
    p = rect->screenCenter();
  else
    p = cam.worldToScreen(o->position()).xy();
  xy[0] = p.x;
  xy[1] = float(cam.screenHeight()) - p.y;
  return 1;
}

EMSCRIPTEN_KEEPALIVE char* gc_bridge_dump() {
  if (!gc::Engine::exists()) return nullptr;
  std::string text = gc::app::dumpState(gc::Engine::current()).dump();
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

EMSCRIPTEN_KEEPALIVE int gc_bridge_set_setting(const char* key, int value) {
  if (!gc::Engine::exists()) return 0;
  gc::Engine::current().service<gc::Settings>().setInt(key, value);
  return 1;
}

}  // extern "C"
