// Hierarchy order: the order in which the loaded scenes list their objects, scene by
// scene (the survivors' scene first), parents before their children, siblings in order.
// Later in this order is drawn later, so on top among equals. Pointer hits and the UI's
// draw order use it.
//
//   std::vector<uint32_t> a, b;
//   hierarchyPath(x, a);
//   hierarchyPath(y, b);
//   bool xFirst = hierarchyBefore(a, b);
//
// Paths are built on demand (a walk up the parents); nothing is cached.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"

namespace gc {

// The object's place as indices: its scene among the loaded ones, then its root, then
// each child index down to the object.
inline void hierarchyPath(const SceneObject& o, std::vector<uint32_t>& out) {
  out.clear();
  const SceneObject* cur = &o;
  while (const SceneObject* parent = cur->parent()) {
    auto& siblings = parent->children();
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == cur; });
    out.push_back(uint32_t(it - siblings.begin()));
    cur = parent;
  }
  uint32_t root = 0, sceneIndex = 0;
  if (Scene* s = cur->scene()) {
    auto& roots = s->roots();
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& r) { return r.get() == cur; });
    root = uint32_t(it - roots.begin());
    if (Engine* e = s->engine()) {
      auto& scenes = e->scenes();
      auto si = std::find_if(scenes.begin(), scenes.end(), [&](auto& p) { return p.get() == s; });
      sceneIndex = uint32_t(si - scenes.begin());
    }
  }
  out.push_back(root);
  out.push_back(sceneIndex);
  std::reverse(out.begin(), out.end());
}

// A parent's path is a prefix of its children's, so it sorts first.
inline bool hierarchyBefore(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace gc
