// The desktop window: SDL2 with an OpenGL ES 2.0 context (desktop GL 2.1 where ES is
// missing), mouse, touch and keys into the engine's input. With SDL's offscreen video
// driver the same code renders without a display (EGL on Mesa's llvmpipe), which is how
// the tests and screenshots run.
//
//   SdlWindow w;
//   if (!w.open({1280, 720})) ...        // message in w.error()
//   while (w.pollEvents(input())) { engine.step(dt); w.present(); }
#pragma once

#include <map>
#include <string>

#include "platform/input/input.h"

struct SDL_Window;

namespace gc {

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool offscreen = false;  // SDL's offscreen driver: no display needed
  std::string title = "Gadget Clinic";
};

class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Whether a window could be shown here (a display server is reachable).
  static bool displayAvailable();
  bool open(const WindowOptions& options);
  const std::string& error() const { return error_; }

  // Takes in the pending events; false once the window was closed.
  bool pollEvents(Input& input);
  void present();
  void toggleFullscreen();
  // The drawable size in pixels (larger than the window on high-DPI screens).
  int width() const { return width_; }
  int height() const { return height_; }
  // False while minimised or in the background: the game pauses.
  bool focused() const { return focused_; }

 private:
  void updateSize();
  Vec2 toPixels(int x, int y) const;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::string error_;
  int width_ = 0, height_ = 0, windowW_ = 1, windowH_ = 1;
  bool focused_ = true, fullscreen_ = false, mouseDown_ = false;
  long long pointerFinger_ = -1;
  std::map<long long, Vec2> extra_;  // fingers beyond the pointer, for pinches
};

}  // namespace gc
