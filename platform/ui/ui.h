// The UI service: the live UI elements, their draw order and the pointer test that input
// routing uses.
//
//   for (RectTransform* e : ui().drawOrder()) { ... }   // the renderer, after the world
//   SceneObject* target = ui().raycast(pointer);           // what a press there goes to
//
// UI draws above the world, in hierarchy order: scene by scene, parents before their
// children, later siblings on top. An element catches the pointer when its object has
// an interactable Button or an Image marked raycastTarget; the topmost one under the
// point wins, and the press goes to the nearest object from it up through its parents
// that has a Button (so an icon inside a button presses the button), or else to the
// element itself. One object's subtree can be set topmost (a modal card): it is drawn
// after, so above, every other element, and so is also hit first.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/types.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"

namespace gc {

class UI : public Service {
 public:
  // Screen pixels per reference pixel, and the canvas size in reference pixels.
  float scale() const;
  Vec2 canvasSize() const;

  // Elements on active objects, in draw order. Rebuilt at each call; the list is valid
  // until the next call.
  const std::vector<RectTransform*>& drawOrder();
  // The object that a press at this screen point goes to, or nullptr when no element
  // catches the pointer there.
  SceneObject* raycast(Vec2 screenPoint);
  // The subtree drawn above all others (nullptr: none).
  void setTopmost(SceneObject* root) { topmost_ = root; }

 private:
  friend class RectTransform;
  void add(RectTransform& r);
  void remove(RectTransform& r);

  bool onTop(const SceneObject& o) const;

  std::vector<RectTransform*> live_;
  ObjectHandle topmost_;
  // Scratch of drawOrder, kept to avoid allocating every frame.
  std::vector<RectTransform*> listed_, order_;
  std::vector<std::vector<uint32_t>> paths_;
  std::vector<uint32_t> sorted_;
  std::vector<char> top_;
};

inline UI& ui() {
  return Engine::current().service<UI>();
}

// Registers RectTransform, Image, Button and Text for scene files.
void registerUITypes(TypeRegistry& registry);

}  // namespace gc
