// The dragged tool frame. A stage adds its own ToolDrag class to a tool once the tool
// has flown to its working place; from then on the tool follows the finger, the stage's
// target steps test where it is, and a release sends it back to that place.
//
// A stage describes its tools in a table, one row per tool; only what a row cannot say
// stays code:
//
//   const ToolRow kTools[] = {
//       {.tool = ToolMatch::name("Brush"),
//        .pressArrow = ArrowStep::hide(),               // the arrow while the tool is held
//        .releaseArrow = ArrowStep::at({5.44f, 0.64f}), // and once it is let go
//        .loop = &SoundManager::BrushSound},            // played on press, stopped on release
//       {.tool = ToolMatch::name("Spray"),
//        .pressArrow = ArrowStep::at({-0.33f, 1.37f}),
//        .releaseArrow = ArrowStep::at({5.44f, 0.64f}),
//        .loop = &SoundManager::SpraySound,
//        .targets = kScreen},                            // Rect kScreen[] = {{minX, maxX, minY, maxY}}
//   };
//   class LaptopScene1Drag : public ToolDrag {
//     std::span<const ToolRow> tools() const override { return kTools; }
//     void reached(const ToolRow& row, size_t target) override;  // every frame it is inside
//   };
//   tool.add<LaptopScene1Drag>();
//
// A row names its tool by object name, by a numbered name ("Tool" + n:
// ToolMatch::numbered("Tool"), and toolNumber() tells n) or by tag. On a press the frame
// takes `offset` (tool minus the finger's world point), points the arrow (or hides it),
// lifts the tool to `pickUpOrder` (std::nullopt: the order is kept throughout) and
// starts the loop sound, then calls pressed(row). Every frame while held it calls
// beforeMove(row), moves the tool to the finger plus the offset, clamped into `clamp`,
// at depth 0, then calls reached(row, i) for each target rectangle i that holds the
// tool, then moved(row). A release shows the system cursor, stops the loop sound, points
// the arrow, calls released(row), and puts the tool back: at its local position Pos (or
// its world position Position, when the class sets returnTo = Return::World), with the
// sorting order Sort if the row's `restoreOrder`. Each of the three ends by raising its
// event (ActionDownEvent, ActionMoveEvent, ActionUpEvent).
//
// When the frame starts, Sort, Pos and Position take the tool's sorting order, local and
// world position. A tool no row names is moved like a row with nothing in it, unless
// the class sets onlyListedTools, which leaves such a tool where it is. A step that
// removes the component (finish(): the tool reached its target) ends the frame's work
// for that tool: the engine sends a removed component no release. A component added
// while the finger already holds its tool (the child caught it as it flew in) takes
// that press as its own: the press step runs in its first drag frame, the offset taken
// then, and the tool follows the finger from that frame on.
//
// Registration: the stage's class takes the frame's fields from the registered base,
//   registry.add<LaptopScene2Drag>("LaptopScene2Drag").base<ToolDrag>();
//
// DragRotation and other drags that share the events derive from DragEvents.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "audio/sound_manager.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/types.h"
#include "stage/action_event.h"
#include "stage/moves.h"

namespace gc {

class SpriteRenderer;

// The fields and events every drag component has.
class DragEvents : public Behaviour {
 public:
  Vec3 offset;  // from the pointer's world point to the tool's, taken at the press
  ActionEvent ActionDownEvent;
  ActionEvent ActionMoveEvent;
  ActionEvent ActionUpEvent;

 protected:
  // The pointer's world point, on the plane z = 0.
  Vec3 pointerWorld() const;
};

// Which tool a row is about.
struct ToolMatch {
  enum class By { Nothing, Name, Numbered, Tag };
  By by = By::Nothing;
  const char* text = "";

  static constexpr ToolMatch name(const char* n) { return {By::Name, n}; }
  // text followed by a number: "Tool1", "Tool12".
  static constexpr ToolMatch numbered(const char* prefix) { return {By::Numbered, prefix}; }
  static constexpr ToolMatch tag(const char* t) { return {By::Tag, t}; }
  bool matches(const SceneObject& o) const;
};

// What a press or a release does with the hint arrow.
struct ArrowStep {
  enum class Do { Keep, Hide, Point };
  Do what = Do::Keep;
  Vec2 point;

  static constexpr ArrowStep keep() { return {}; }
  static constexpr ArrowStep hide() { return {Do::Hide, {}}; }
  static constexpr ArrowStep at(Vec2 p) { return {Do::Point, p}; }
  void apply() const;
};

// One tool of a drag class.
struct ToolRow {
  ToolMatch tool;
  ArrowStep pressArrow;
  ArrowStep releaseArrow;
  std::optional<int> pickUpOrder = 50;             // nullopt: the tool keeps its order throughout
  bool restoreOrder = true;                        // a release puts the order back to Sort
  const AudioClip* SoundManager::*loop = nullptr;  // the tool channel's clip while held
  std::optional<Rect> clamp;                       // where the tool may be dragged
  std::span<const Rect> targets;                   // where reached() is called
};

class ToolDrag : public DragEvents {
 public:
  int Sort = 0;
  Vec3 Pos;       // the working place, local
  Vec3 Position;  // the working place, world

  void onStart() override;
  void onPointerDown() final;
  void onDrag() final;
  void onPointerUp() final;

 protected:
  enum class Return { Local, World };
  // Set in a class's constructor: where a release puts the tool back, and whether tools
  // no row names stay put.
  Return returnTo = Return::Local;
  bool onlyListedTools = false;

  // The class's tools.
  virtual std::span<const ToolRow> tools() const = 0;

  // The stage's special steps, after the row's own (before, for beforeMove).
  virtual void pressed(const ToolRow&) {}
  virtual void beforeMove(const ToolRow&) {}
  // The dragged tool is inside the row's target rectangle number `target`.
  virtual void reached(const ToolRow&, size_t /*target*/) {}
  // After the move and the target tests, while the component stays: a test no fixed
  // rectangle can hold (a target that follows another object).
  virtual void moved(const ToolRow&) {}
  virtual void released(const ToolRow&) {}

  const std::string& tool() const;
  // The n of a numbered tool ("Tool3": 3); 0 for a name without a number.
  int toolNumber() const;
  SpriteRenderer* sprite() const;
  void setSortingOrder(int order);
  // The tool's task is done: the tool's first collider goes, then this component.
  void finish();

 private:
  const ToolRow* row() const;
  // The press step: the row, the offset, the arrow, the order, the loop, pressed().
  void takePress();
  const ToolRow* held_ = nullptr;
  bool pressTaken_ = false;  // the press under way has had its press step
};

}  // namespace gc
