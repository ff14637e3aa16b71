#include "platform/backends/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/stack.h>

#include <cctype>
#include <cmath>
#include <vector>

#include "platform/assets/resources.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"

namespace gc {

namespace {

constexpr const char* kCanvas = "#canvas";
// The sky colour shows wherever a scene paints nothing (as on the desktop).
constexpr Color kClear{0.56f, 0.83f, 1.0f, 1};

// ---- the page's side ----

EM_JS(int, gc_page_portrait, (), { return window.matchMedia('(orientation: portrait)').matches ? 1 : 0; });

// Back stays in the game: one entry of our own on top of the page's, pushed again after
// each back. Returns nothing; gc_page_take_backs counts the backs since the last call.
EM_JS(void, gc_page_watch_back, (), {
  Module['gcBacks'] = 0;
  history.pushState({gadgetClinic : 1}, "");
  window.addEventListener(
      'popstate', function() {
        Module['gcBacks']++;
        history.pushState({gadgetClinic : 1}, "");
      });
});
EM_JS(int, gc_page_take_backs, (), {
  var n = Module['gcBacks'] | 0;
  Module['gcBacks'] = 0;
  return n;
});

// Web Audio may only start from a person's gesture: resume every OpenAL context on the
// first touch, click or key (and on later ones, should the browser suspend it again).
EM_JS(void, gc_page_unlock_audio, (), {
  function resume() {
    if (typeof AL == 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx && c.audioCtx.state == 'suspended') c.audioCtx.resume();
    }
  }
  [ 'pointerup', 'touchend', 'mousedown', 'keydown' ].forEach(
      function(type) { window.addEventListener(type, resume, {capture : true, passive : true}); });
});

EM_JS(void, gc_page_presented, (const char* scene), {
  if (Module['onPresented']) Module['onPresented'](UTF8ToString(scene));
});

// Starting the browser's frame loop ends main() by throwing past it (there is no other way
// back to the browser), and Emscripten's exception wrappers then give the stack above
// this point back. The run's objects live there, in the frames of main and its callees:
// once main is gone, the stack is set to start below them for good, so that nothing
// called later (frames, event callbacks) writes over them.
// Marks too that the frame loop took over: main() returning without it is a failed start.
EM_JS(void, gc_keep_stack_above, (uintptr_t sp), {
  Module['gcLooping'] = 1;
  addOnPostRun(function() { stackRestore(sp); });
});

// How a data pack stands (page.js): 1 when it is in (or the page streams nothing), else 0
// with the bytes come and due, and whether the last try failed.
EM_JS(int, gc_page_pack, (const char* name, double* loaded, double* total, int* unreachable), {
  if (!Module['gcPack']) return 1;
  var s = Module['gcPack'](UTF8ToString(name));
  HEAPF64[loaded >> 3] = s[1];
  HEAPF64[total >> 3] = s[2];
  HEAP32[unreachable >> 2] = s[3];
  return s[0];
});

EM_JS(void, gc_page_ended, (int status, int quit), {
  if (Module['onEnded']) Module['onEnded'](status, !!quit);
});

// ---- html5 callbacks: they only queue; the frame takes the queue in ----

WebBackend& self(void* user) {
  return *static_cast<WebBackend*>(user);
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  WebBackend& b = self(user);
  if (b.pointerFinger >= 0) return EM_FALSE;  // a finger has the pointer
  bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN || (type == EMSCRIPTEN_EVENT_MOUSEMOVE && (e->buttons & 1));
  b.queue({WebBackend::Event::Kind::Pointer, {float(e->clientX), float(e->clientY)}, down, false, 0});
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  WebBackend& b = self(user);
  bool ending = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
  std::map<long, Vec2> extra;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    Vec2 css{float(t.clientX), float(t.clientY)};
    bool lifted = ending && t.isChanged;
    if (b.pointerFinger < 0 && type == EMSCRIPTEN_EVENT_TOUCHSTART && t.isChanged)
      b.pointerFinger = t.identifier;
    if (t.identifier == b.pointerFinger) {
      if (t.isChanged) b.queue({WebBackend::Event::Kind::Pointer, css, !lifted, true, 0});
      if (lifted) b.pointerFinger = -1;
    } else if (!lifted) {
      extra[t.identifier] = css;
    }
  }
  b.setExtraTouches(std::move(extra));
  return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  std::string_view key = e->key;
  if (key == "Escape" || key == "GoBack" || key == "BrowserBack") {
    if (!e->repeat) self(user).queue({WebBackend::Event::Kind::Back, {}, down, false, 0});
    return EM_TRUE;
  }
  if (key.size() == 1 && std::isprint(static_cast<unsigned char>(key[0])) && !e->ctrlKey && !e->metaKey &&
      !e->altKey) {
    if (!e->repeat) {
      char k = char(std::tolower(static_cast<unsigned char>(key[0])));
      self(user).queue({WebBackend::Event::Kind::Key, {}, down, false, k});
    }
  }
  return EM_FALSE;  // the browser's own keys (reload, zoom) keep working
}

// The window's size, zoom or orientation changed: the canvas's size is asked again at the
// next frame (asking every frame costs a style query and a media query per frame).
EM_BOOL onResize(int, const EmscriptenUiEvent*, void* user) {
  self(user).sizeChanged();
  return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  self(user).visibilityChanged(e->hidden);
  return EM_FALSE;
}

}  // namespace

WebBackend::WebBackend(bool interactive) : interactive_(interactive) {}

WebBackend::~WebBackend() {
  gl_.reset();
  if (context_) emscripten_webgl_destroy_context(context_);
}

bool WebBackend::createSurface(Engine& engine, const SurfaceOptions&, std::string& error) {
  engine_ = &engine;
  // The page's WebGL check made the canvas's context with these same settings (page.js),
  // so this finds that one.
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;  // an opaque canvas composites for free
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  attrs.majorVersion = 1;
  attrs.minorVersion = 0;
  context_ = emscripten_webgl_create_context(kCanvas, &attrs);
  if (context_ <= 0) {
    context_ = 0;
    error = "this browser cannot draw with WebGL";
    return false;
  }
  emscripten_webgl_make_context_current(context_);
  gl_ = std::make_unique<GlRenderer>();

  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onResize);
  gc_page_watch_back();
  gc_page_unlock_audio();
  setPackSource([](const std::string& pack) {
    PackState state;
    int unreachable = 0;
    state.in = gc_page_pack(pack.c_str(), &state.loaded, &state.total, &unreachable) != 0;
    state.unreachable = unreachable != 0;
    return state;
  });

  EmscriptenVisibilityChangeEvent v;
  if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = v.hidden;
  updateSize();
  updateBlocked();
  return true;
}

void WebBackend::sizeChanged() {
  sizeChanged_ = true;
}

void WebBackend::updateSize() {
  double cw = 0, ch = 0;
  emscripten_get_element_css_size(kCanvas, &cw, &ch);
  cssWidth_ = cw > 0 ? cw : 1;
  cssHeight_ = ch > 0 ? ch : 1;
  double dpr = emscripten_get_device_pixel_ratio();
  int w = std::max(1, int(std::lround(cssWidth_ * dpr))), h = std::max(1, int(std::lround(cssHeight_ * dpr)));
  if (w != width_ || h != height_) {
    width_ = w;
    height_ = h;
    // Resizing reallocates the drawing buffer: not when it has that size already (the
    // page makes the context at the window's size).
    int bufferWidth = 0, bufferHeight = 0;
    emscripten_get_canvas_element_size(kCanvas, &bufferWidth, &bufferHeight);
    if (bufferWidth != w || bufferHeight != h) emscripten_set_canvas_element_size(kCanvas, w, h);
    camera().setScreenSize(w, h);
  }
  portrait_ = gc_page_portrait() != 0;
}

void WebBackend::visibilityChanged(bool hidden) {
  hidden_ = hidden;
  // At once: a hidden page gets no more animation frames, but its sound would play on.
  updateBlocked();
}

void WebBackend::updateBlocked() {
  bool blocked = hidden_ || portrait_;
  if (blocked == blocked_ || !engine_) return;
  blocked_ = blocked;
  Audio* sound = engine_->findService<Audio>();
  engine_->setPaused(PauseReason::Away, blocked);
  if (sound) sound->setPaused(blocked);
  if (blocked)
    diag(hidden_ ? "page hidden: the game waits" : "portrait window: the game waits for landscape");
  else
    diag("the game goes on");
}

void WebBackend::setExtraTouches(std::map<long, Vec2> css) {
  std::vector<Vec2> pixels;
  for (auto& [id, p] : css) pixels.push_back(toPixels(p));
  input().feedExtraTouches(std::move(pixels));
}

Vec2 WebBackend::toPixels(Vec2 css) const {
  // CSS pixels, origin top left, to drawing-buffer pixels, origin bottom left.
  float sx = float(width_ / cssWidth_), sy = float(height_ / cssHeight_);
  return {css.x * sx, float(height_) - css.y * sy};
}

void WebBackend::feedQueued() {
  // Every event, in the order it came: the input service spreads the changes over frames.
  Input& in = input();
  for (const Event& e : events_) {
    switch (e.kind) {
      case Event::Kind::Pointer:
        pointerDown_ = e.down;
        in.feedPointer(toPixels(e.css), e.down, e.touch);
        break;
      case Event::Kind::Back:
        backDown_ = e.down;
        in.feedBack(e.down);
        break;
      case Event::Kind::Key:
        in.feedKey(e.key, e.down);
        break;
    }
  }
  events_.clear();
}

void WebBackend::pollEvents(Engine&) {
  if (sizeChanged_) {
    sizeChanged_ = false;
    updateSize();
    updateBlocked();
  }
  for (int n = gc_page_take_backs(); n > 0; --n) {
    queue({Event::Kind::Back, {}, true, false, 0});
    queue({Event::Kind::Back, {}, false, false, 0});
  }
  if (blocked_) {
    // Nothing reaches the game while it cannot be seen; a held finger lets go.
    events_.clear();
    if (pointerDown_) queue({Event::Kind::Pointer, {}, false, pointerFinger >= 0, 0});
    if (backDown_) queue({Event::Kind::Back, {}, false, false, 0});
  }
  feedQueued();
}

void WebBackend::present(Engine& engine) {
  const std::string& scene = engine.activeSceneName();
  // Nothing is drawn while the game cannot be seen (hidden, or behind the turn picture),
  // but for a scene's first frame, which tells the page the game is there.
  if (blocked_ && scene == presentedScene_) return;
  list_.build(engine, camera());
  gl_->draw(list_, width_, height_, kClear);
  if (scene != presentedScene_) {
    presentedScene_ = scene;
    gc_page_presented(scene.c_str());
  }
}

bool WebBackend::screenshot(const std::string& file, std::string& error) {
  // The browser has shown and cleared the last frame by now: draw it again to read it.
  gl_->draw(list_, width_, height_, kClear);
  if (gl_->screenshot(file, width_, height_)) return true;
  error = "cannot write " + file;
  return false;
}

void WebBackend::animationFrame(void* user) {
  WebBackend& b = self(user);
  // A person watching gets one frame per animation frame; a scenario run (fixed frame
  // times) runs as many as fit in a part of one, as a headless run goes as fast as it can.
  double until = emscripten_get_now() + (b.interactive_ ? 0 : 10);
  do {
    if (std::optional<int> status = b.frame_()) {
      emscripten_cancel_main_loop();
      gc_page_ended(*status, b.engine_ && b.engine_->quitRequested());
      return;
    }
  } while (emscripten_get_now() < until);
}

int WebBackend::runFrames(const std::function<std::optional<int>()>& frame) {
  frame_ = frame;
  // The frame function refers to objects in its callers' stack frames: keep them.
  gc_keep_stack_above(emscripten_stack_get_current());
  emscripten_set_main_loop_arg(&WebBackend::animationFrame, this, 0, EM_TRUE);
  return 0;  // not reached
}

}  // namespace gc
