// The browser backend: the page's canvas with a WebGL 1 context for the GLES2 renderer,
// the html5 mouse, touch and key events into the engine's input, and the page's life
// (size, orientation, visibility, the back button) turned into what the game knows.
//
//   auto b = std::make_unique<WebBackend>(true);   // false: a scenario run (headless rules)
//   b->createSurface(engine, {}, error);            // the <canvas id="canvas"> of the page
//   b->runFrames(frame);                            // one frame per animation frame; never returns
//
// What the page gets:
//   - the canvas always fills the window; its drawing buffer follows the window's size
//     times the device pixel ratio, checked every frame, and so does the camera;
//   - one finger plays: the first touch down is the pointer until it lifts, further
//     fingers are extra touches; a mouse is the pointer too. Every press, release and
//     key goes to the input service in order (which spreads them over frames, so a tap
//     quicker than a frame is still a tap);
//   - Escape and the browser's back (gesture or button) are the back key: one history
//     entry is pushed at start and pushed again after each back, so back stays in the game;
//   - a portrait window (the page shows its turn-the-device picture) and a hidden page
//     pause the engine and its sound until the game can be seen again, and nothing is
//     drawn meanwhile (but a scene's first frame);
//   - the data packs the page fetches after the start: their states reach the resources
//     (setPackSource), whose loading screen waits for what a scene needs;
//   - Web Audio starts suspended: it is resumed on the first touch, click or key;
//   - when the run ends the page is told (Module.onEnded(status, quit)): a quit shows the
//     page's goodbye screen, since a page cannot close itself; the frame a scene is first
//     drawn in is told too (Module.onPresented(scene)), which ends the loading screen.
//
// Left out: pointer lock, gamepads, fullscreen requests, WebGL 2, resizing the canvas to
// anything but the whole window, and a lost WebGL context (the page offers a reload).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/backends/backend.h"
#include "platform/core/math.h"
#include "platform/render/draw_list.h"

namespace gc {

class GlRenderer;

class WebBackend : public Backend {
 public:
  explicit WebBackend(bool interactive);
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  const char* name() const override { return "web"; }
  bool createSurface(Engine& engine, const SurfaceOptions& options, std::string& error) override;
  void pollEvents(Engine& engine) override;
  void present(Engine& engine) override;
  bool wantsQuit() const override { return false; }
  bool interactive() const override { return interactive_; }
  bool screenshot(const std::string& file, std::string& error) override;
  int runFrames(const std::function<std::optional<int>()>& frame) override;

  // Device events as the page delivers them, between frames (the html5 callbacks).
  struct Event {
    enum class Kind { Pointer, Key, Back } kind;
    Vec2 css;  // Pointer: CSS pixels from the canvas's top left
    bool down = false;
    bool touch = false;
    char key = 0;  // Key
  };
  void queue(const Event& e) { events_.push_back(e); }
  void setExtraTouches(std::map<long, Vec2> css);
  void visibilityChanged(bool hidden);
  void sizeChanged();
  // The finger that is the pointer, or -1.
  long pointerFinger = -1;

 private:
  static void animationFrame(void* self);
  void updateSize();
  void updateBlocked();
  Vec2 toPixels(Vec2 css) const;
  void feedQueued();

  bool interactive_;
  Engine* engine_ = nullptr;
  std::unique_ptr<GlRenderer> gl_;
  int context_ = 0;
  DrawList list_;
  std::function<std::optional<int>()> frame_;
  std::deque<Event> events_;
  bool pointerDown_ = false, backDown_ = false;
  int width_ = 0, height_ = 0;  // drawing buffer pixels
  double cssWidth_ = 1, cssHeight_ = 1;
  bool hidden_ = false, portrait_ = false, blocked_ = false;
  bool sizeChanged_ = false;  // a resize came since the size was last asked
  std::string presentedScene_;
};

}  // namespace gc
