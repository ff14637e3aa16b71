// Small things stage scripts do to the objects they find by name, written once.
#pragma once

#include <string_view>

#include "platform/core/object.h"
#include "platform/physics/collider.h"

namespace gc {

// Starts an object's animation, or stops it and puts it back to its first frame.
void runAnimation(SceneObject& o, bool on);
// Plays or stops an object's particles.
void runParticles(SceneObject& o, bool on);
// The sorting order of the object's sprite.
void setSorting(SceneObject& o, int order);
// The number at the end of a name ("Tool3" is 3; none is 0).
int numberOf(std::string_view name);
bool startsWith(std::string_view s, std::string_view prefix);

// A tool's work is done: its drag (the stage's class, `Drag`) goes, then its box, so the
// finger finds nothing more on it.
template <class Drag>
void endTool(SceneObject& tool) {
  if (auto* drag = tool.get<Drag>()) tool.removeComponent(*drag);
  if (auto* box = tool.get<BoxCollider2D>()) tool.removeComponent(*box);
}

}  // namespace gc
