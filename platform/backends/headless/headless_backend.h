// The headless backend: no window, no device events, nothing drawn. The surface is only
// a size for the camera; scenarios and tests feed the input themselves. It is the
// backend of --headless and of every test run.
#pragma once

#include "platform/backends/backend.h"

namespace gc {

class HeadlessBackend : public Backend {
 public:
  const char* name() const override { return "headless"; }
  bool createSurface(Engine& engine, const SurfaceOptions& options, std::string& error) override;
  void pollEvents(Engine&) override {}
  void present(Engine&) override {}
  bool wantsQuit() const override { return false; }
  bool interactive() const override { return false; }
  bool screenshot(const std::string& file, std::string& error) override;
};

}  // namespace gc
