#include "stage/tool_drag.h"

#include <algorithm>
#include <cstring>

#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"

namespace gc {

Vec3 DragEvents::pointerWorld() const {
  Vec2 p = input().pointerPosition();
  return camera().screenToWorld({p.x, p.y, screenPoint.z});
}

void ToolDrag::onStart() {
  if (SpriteRenderer* s = sprite()) Sort = s->sortingOrder;
  Pos = object().localPosition();
}

void ToolDrag::onPointerDown() {
  offset = object().position() - pointerWorld();
  pressed();
  ActionDownEvent.raise();
}

void ToolDrag::onDrag() {
  Vec3 p = pointerWorld() + offset;
  beforeMove();
  for (const Bounds& b : bounds()) {
    if (b.tool && tool() != b.tool) continue;
    p.x = std::clamp(p.x, b.minX, b.maxX);
    p.y = std::clamp(p.y, b.minY, b.maxY);
    break;
  }
  object().setPosition({p.x, p.y, 0});
  dragged();
  ActionMoveEvent.raise();
}

void ToolDrag::onPointerUp() {
  input().cursorVisible = true;
  released();
  ActionUpEvent.raise();
}

const std::string& ToolDrag::tool() const {
  return object().name();
}

SpriteRenderer* ToolDrag::sprite() const {
  return object().get<SpriteRenderer>();
}

void ToolDrag::setSortingOrder(int order) {
  if (SpriteRenderer* s = sprite()) s->sortingOrder = order;
}

void ToolDrag::restore() {
  setSortingOrder(Sort);
  object().setLocalPosition(Pos);
}

void ToolDrag::finish() {
  if (auto* box = object().get<BoxCollider2D>()) object().removeComponent(*box);
  object().removeComponent(*this);
}

}  // namespace gc
