// The desktop backend: an SDL window with the GLES2 renderer. Interactive: frames follow
// the clock and a run goes on until the window closes. With `offscreen` it renders
// through SDL's offscreen driver instead (no display needed) and runs like a headless
// backend, at a fixed frame time, which is what screenshots and pixel tests use.
//
// Losing focus or being minimised pauses the game and its sound; coming back resumes.
#pragma once

#include <memory>

#include "platform/backends/backend.h"
#include "platform/backends/sdl/sdl_window.h"
#include "platform/render/draw_list.h"
#include "platform/render/gl_renderer.h"

namespace gc {

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(WindowOptions options) : options_(std::move(options)) {}
  const char* name() const override { return options_.offscreen ? "offscreen" : "sdl"; }
  bool createSurface(Engine& engine, const SurfaceOptions& options, std::string& error) override;
  void pollEvents(Engine& engine) override;
  void present(Engine& engine) override;
  bool wantsQuit() const override { return closed_; }
  bool interactive() const override { return !options_.offscreen; }
  bool screenshot(const std::string& file, std::string& error) override;

  // The last frame's figures, for benchmarks and tests.
  const DrawList& drawList() const { return list_; }
  GlRenderer& renderer() { return *gl_; }
  // Draws the engine's scenes into the back buffer (present() also swaps).
  void draw(Engine& engine);

 private:
  WindowOptions options_;
  SdlWindow window_;
  std::unique_ptr<GlRenderer> gl_;
  DrawList list_;
  Engine* engine_ = nullptr;
  bool closed_ = false;
};

}  // namespace gc
