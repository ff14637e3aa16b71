#include "stage/progress_counters.h"

#include <vector>

namespace gc {

namespace {

std::vector<ProgressRoute>& routes() {
  static std::vector<ProgressRoute> all;
  return all;
}

}  // namespace

void addProgressRoute(const ProgressRoute& route) {
  for (ProgressRoute& r : routes())
    if (r.counted == route.counted && r.scene == route.scene) {
      r = route;
      return;
    }
  routes().push_back(route);
}

const ProgressRoute* progressRoute(Counted counted, std::string_view scene) {
  const ProgressRoute* anyScene = nullptr;
  for (const ProgressRoute& r : routes()) {
    if (r.counted != counted) continue;
    if (r.scene == scene) return &r;
    if (r.scene.empty()) anyScene = &r;
  }
  return anyScene;
}

}  // namespace gc
