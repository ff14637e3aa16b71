/*
 * Ties the SDL window and the GL renderer to the engine. createSurface has to succeed before
 * anything is drawn, because it opens the window and makes the renderer. After that, polling
 * carries the window's size to the camera and its focus to the pause state, and each present
 * rebuilds the draw list, draws it and swaps.
 */
#include "platform/backends/sdl/sdl_backend.h"

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace gc {

namespace {
// The sky colour shows wherever a scene paints nothing.
constexpr Color kClear{0.56f, 0.83f, 1.0f, 1};
}  // namespace

bool SdlBackend::createSurface(Engine& engine, const SurfaceOptions& options, std::string& error) {
  WindowOptions w = options_;
  if (options_.offscreen) {
    w.width = options.width;
    w.height = options.height;
  }
  if (!window_.open(w)) {
    error = window_.error();
    return false;
  }
  gl_ = std::make_unique<GlRenderer>();
  engine_ = &engine;
  engine.service<Camera>().setScreenSize(window_.width(), window_.height());
  return true;
}

void SdlBackend::pollEvents(Engine& engine) {
  // The window reports a quit only from the poll that met it, so it is latched here for
  // wantsQuit().
  if (!window_.pollEvents(engine.service<Input>())) closed_ = true;
  engine.service<Camera>().setScreenSize(window_.width(), window_.height());
  bool away = !window_.focused();
  // Acts only when focus changes, so engine and sound are not told again each frame.
  if (away != engine.pausedFor(PauseReason::Away)) {
    engine.setPaused(PauseReason::Away, away);
    if (Audio* a = engine.findService<Audio>()) a->setPaused(away);
  }
}

void SdlBackend::draw(Engine& engine) {
  list_.build(engine, engine.service<Camera>());
  gl_->draw(list_, window_.width(), window_.height(), kClear);
}

void SdlBackend::present(Engine& engine) {
  draw(engine);
  window_.present();
}

bool SdlBackend::screenshot(const std::string& file, std::string& error) {
  if (!gl_ || !engine_) {
    error = "no window to take a screenshot of";
    return false;
  }
  // Drawn again into the back buffer, so the picture is exactly the current state.
  draw(*engine_);
  if (!gl_->screenshot(file, window_.width(), window_.height())) {
    error = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace gc
