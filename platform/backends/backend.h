// Backend: what the run loop needs of the machine it runs on, one implementation per
// platform: headless/ (no window, for tests and the demo), sdl/ (the desktop window, or
// SDL's offscreen driver for screenshots) and web/ (the page's canvas in the browser).
//
//   std::unique_ptr<Backend> b = std::make_unique<HeadlessBackend>();
//   if (!b->createSurface(engine, {1920, 1080}, error)) ...
//   while (!b->wantsQuit()) { b->pollEvents(engine); engine.step(dt); b->present(engine); }
//
// A backend feeds the device's events into gc::input() (pointer, touch, back key) and
// sets the camera's screen size when the surface changes; it never calls the game.
// Audio devices, storage and links are services of their own, not part of this list.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/engine.h"

namespace gc {

struct SurfaceOptions {
  int width = 1920;  // pixels
  int height = 1080;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // "headless", "sdl", "web": for diagnostics.
  virtual const char* name() const = 0;
  // Makes the window or the offscreen surface. Returns false with a message when it cannot.
  virtual bool createSurface(Engine& engine, const SurfaceOptions& options, std::string& error) = 0;
  // Takes in the device's events since the last call; called before each frame.
  virtual void pollEvents(Engine& engine) = 0;
  // Shows the frame just drawn.
  virtual void present(Engine& engine) = 0;
  // The person closed the window (or the platform asked the game to end).
  virtual bool wantsQuit() const = 0;
  // Someone is watching: frames follow the clock, and a run goes on after its scenario
  // ends. Headless runs are not interactive: fixed frame times, as fast as they can.
  virtual bool interactive() const = 0;
  // Writes the last presented frame to a PNG file. Returns false with a message when it
  // cannot (a backend with no renderer).
  virtual bool screenshot(const std::string& file, std::string& error) = 0;
  // Runs frames until one returns an exit status, and returns that status: a plain loop
  // here. The browser's backend instead runs one frame per animation frame and never
  // returns (the caller's stack frame stays in place; the end is reported to the page).
  virtual int runFrames(const std::function<std::optional<int>()>& frame) {
    for (;;)
      if (std::optional<int> status = frame()) return *status;
  }
};

}  // namespace gc
