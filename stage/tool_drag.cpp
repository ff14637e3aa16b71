#include "stage/tool_drag.h"

#include <cctype>

#include "platform/input/input.h"
#include "platform/render/sprite.h"
#include "stage/stage_controller.h"

namespace gc {

namespace {

// A tool no row names: moved, nothing else.
const ToolRow kUnlisted{.pickUpOrder = std::nullopt, .restoreOrder = false};

// "Tool12" after "Tool": 12; -1 when the rest is not a number.
int numberAfter(std::string_view name, std::string_view prefix) {
  // The bare prefix is no match: "Tool" after "Tool" gives -1, not 0.
  if (name.size() <= prefix.size() || !name.starts_with(prefix)) return -1;
  int n = 0;
  for (char c : name.substr(prefix.size())) {
    // The size test comes before the multiplication, so n never passes 999999 and cannot overflow:
    // "Tool1234567" has n = 123456 when the 7 arrives and gives -1.
    if (!std::isdigit(static_cast<unsigned char>(c)) || n > 99999) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

Vec3 DragEvents::pointerWorld() const {
  Vec2 p = input().pointerWorld();
  return {p.x, p.y, 0};
}

bool ToolMatch::matches(const SceneObject& o) const {
  switch (by) {
    case By::Nothing:
      return false;
    case By::Name:
      return o.name() == text;
    case By::Numbered:
      return numberAfter(o.name(), text) >= 0;
    case By::Tag:
      return o.tag == text;
  }
  return false;
}

void ArrowStep::apply() const {
  if (what == Do::Hide) StageController::hideArrow();
  if (what == Do::Point) StageController::downArrow(point.x, point.y);
}

void ToolDrag::onStart() {
  if (SpriteRenderer* s = sprite()) Sort = s->sortingOrder;
  Pos = object().localPosition();
  Position = object().position();
}

const ToolRow* ToolDrag::row() const {
  // The first matching row wins, so a specific name must stand above a numbered or tag row that
  // also fits it.
  for (const ToolRow& r : tools())
    if (r.tool.matches(object())) return &r;
  return onlyListedTools ? nullptr : &kUnlisted;
}

void ToolDrag::onPointerDown() {
  takePress();
}

void ToolDrag::takePress() {
  pressTaken_ = true;
  held_ = row();
  if (!held_) return;
  offset = object().position() - pointerWorld();
  held_->pressArrow.apply();
  if (held_->pickUpOrder) setSortingOrder(*held_->pickUpOrder);
  if (held_->loop) sounds().PlayLoop1(sounds().*held_->loop);
  pressed(*held_);
  ActionDownEvent.raise();
}

void ToolDrag::onDrag() {
  // Added while the finger was already on the tool (it landed under the finger): the
  // press is this component's from now on, as if it had begun here.
  if (!pressTaken_) takePress();
  if (!held_) return;
  beforeMove(*held_);
  Vec3 p = pointerWorld() + offset;
  if (held_->clamp) p = held_->clamp->clamp(p);
  object().setPosition({p.x, p.y, 0});
  Vec3 at = object().position();
  for (size_t i = 0; i < held_->targets.size() && !removed(); ++i)
    if (held_->targets[i].contains(at)) reached(*held_, i);
  if (!removed()) moved(*held_);
  ActionMoveEvent.raise();
}

void ToolDrag::onPointerUp() {
  pressTaken_ = false;
  if (!held_) return;
  const ToolRow& r = *held_;
  held_ = nullptr;
  if (r.loop) sounds().StopLoop1();
  r.releaseArrow.apply();
  released(r);
  if (r.restoreOrder) setSortingOrder(Sort);
  if (returnTo == Return::World)
    object().setPosition(Position);
  else
    object().setLocalPosition(Pos);
  ActionUpEvent.raise();
}

const std::string& ToolDrag::tool() const {
  return object().name();
}

int ToolDrag::toolNumber() const {
  for (const ToolRow& r : tools())
    if (r.tool.by == ToolMatch::By::Numbered && r.tool.matches(object()))
      return numberAfter(object().name(), r.tool.text);
  return 0;
}

SpriteRenderer* ToolDrag::sprite() const {
  return object().get<SpriteRenderer>();
}

void ToolDrag::setSortingOrder(int order) {
  if (SpriteRenderer* s = sprite()) s->sortingOrder = order;
}

void ToolDrag::finish() {
  removeTouch(*this);
}

}  // namespace gc
