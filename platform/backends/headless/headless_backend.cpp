/*
 * Reduces a surface to a size check and a camera update: a width or height of zero or less is
 * refused, a missing camera is tolerated, and screenshots fail with a message.
 */
#include "platform/backends/headless/headless_backend.h"

#include "platform/render/camera.h"

namespace gc {

bool HeadlessBackend::createSurface(Engine& engine, const SurfaceOptions& options, std::string& error) {
  if (options.width <= 0 || options.height <= 0) {
    error = "the screen size must be positive";
    return false;
  }
  if (Camera* c = engine.findService<Camera>()) c->setScreenSize(options.width, options.height);
  return true;
}

bool HeadlessBackend::screenshot(const std::string& file, std::string& error) {
  error = "cannot write " + file + ": a headless run has no renderer, so nothing is drawn";
  return false;
}

}  // namespace gc
