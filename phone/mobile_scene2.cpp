#include "phone/mobile_scene2.h"

#include <cmath>

#include "platform/physics/collider.h"
#include "platform/tween/tween.h"
#include "stage/ambient.h"
#include "stage/moves.h"
#include "stage/object_steps.h"
#include "stage/scene_path.h"
#include "stage/tool_arrival.h"

namespace gc {

// Per turn n (index n - 1).
struct MobileScene2::Turn {
  Vec2 arrow;        // where the arrow points while the pliers or the machine are held
  Rect target[1];    // where the pliers and the machine are taken
  Vec3 pliersPlace;  // the pliers' working place
  Vec3 partPlace;    // the new part's place on the board
  Vec2 waypoints[5];
};

namespace {

// ---- the first visit ----

constexpr int kTools = 4;
// Where the tools fly in to, beside the phone, one after the other.
constexpr Vec3 kToolPlaces[kTools] = {
    {3.98f, -1.67f, 0}, {4.11f, -0.42f, 0}, {5.28f, -0.64f, 0}, {5.17f, -1.75f, 0}};
// A tool this close to its own slot stays there.
constexpr float kSlotReach = 0.5f;
constexpr Vec3 kPliersPlace{4.51f, -1.39f, 0};
constexpr Vec2 kPliersArrow{4.52f, 0.71f};
constexpr Vec2 kGlassArrow{0.17f, 1.01f};
constexpr Rect kPhone[] = {{-1.94f, 2.01f, -3.51f, 2.77f}};
// The slot test runs in every drag frame of a tool, wherever it is.
constexpr Rect kAnywhere[] = {{-1e9f, 1e9f, -1e9f, 1e9f}};

// ---- the second visit ----

using Turn = MobileScene2::Turn;

const Turn kTurns[2] = {
    {{0.77f, 2.63f},
     {{-0.64f, 1.29f, 0.47f, 2.59f}},
     {0.124f, 1.812f, 0},
     {0.808f, 2.091f, 0},
     {{0.23f, 2.38f}, {0.26f, 1.66f}, {1.17f, 1.64f}, {1.22f, 2.47f}, {0.36f, 2.48f}}},
    {{0.89f, 1.25f},
     {{-0.61f, 1.65f, -0.82f, 1.27f}},
     {0.321f, 0.443f, 0},
     {0.924f, 0.722f, 0},
     {{0.46f, 1.07f}, {0.43f, 0.26f}, {1.19f, 0.28f}, {1.18f, 1.1f}, {0.559f, 1.154f}}},
};
// Seconds the machine takes to each waypoint.
constexpr float kWaypointTimes[5] = {0.2f, 1, 0.5f, 1, 1};
constexpr Vec3 kPliers2Place{-4.61f, -2.18f, 0};
constexpr Vec3 kPliers2Gone{-12.91f, -1.07f, 0};
constexpr Vec2 kPliers2Arrow{-5.25f, -1.3f};
constexpr Vec3 kMachinePlace{-3.28f, -2.57f, 0};
constexpr Vec3 kMachineGone{-12.36f, -4.72f, 0};
constexpr Vec2 kMachineArrow{-5.07f, -2.13f};

const Turn* turnOf(int n) {
  return n == 1 || n == 2 ? &kTurns[n - 1] : nullptr;
}

// A tool of the second visit, by its name: the arrow points at its turn's box while it is
// held, and it keeps its sorting order throughout.
constexpr ToolRow secondVisit(const char* name, Vec2 held, Vec2 waiting, const Rect (&box)[1]) {
  return {.tool = ToolMatch::name(name),
          .pressArrow = ArrowStep::at(held),
          .releaseArrow = ArrowStep::at(waiting),
          .pickUpOrder = std::nullopt,
          .restoreOrder = false,
          .targets = box};
}
// The first visit's tools are told apart by their tag, the rest by name.
const ToolRow kToolRows[] = {
    {.tool = ToolMatch::tag("Tool"), .targets = kAnywhere},
    {.tool = ToolMatch::name("Plyer1"),
     .pressArrow = ArrowStep::at(kGlassArrow),
     .releaseArrow = ArrowStep::at(kPliersArrow),
     .targets = kPhone},
    secondVisit("Plyer2nd1", kTurns[0].arrow, kPliers2Arrow, kTurns[0].target),
    secondVisit("Plyer2nd2", kTurns[1].arrow, kPliers2Arrow, kTurns[1].target),
    secondVisit("Machine1", kTurns[0].arrow, kMachineArrow, kTurns[0].target),
    secondVisit("Machine2", kTurns[1].arrow, kMachineArrow, kTurns[1].target),
};

// The glass is complete when it holds the four slot pictures. Only those are counted, so
// anything else a scene puts on the glass neither brings the pliers early nor keeps
// them away for good.
int slotPicturesOn(const SceneObject& glass) {
  int n = 0;
  for (const auto& child : glass.children()) n += startsWith(child->name(), "ToolSet");
  return n;
}

}  // namespace

// ---- the stage ----

void MobileScene2::stageStart() {
  Counter = 1;
  ScreenChildCount = false;
  if (MobileCheking == 1) {
    ToolButton->setActive(true);
  } else {
    setColor(named("BrokenGlass"), {1, 1, 1, 0});
    ToolButton->setActive(false);
    SecondPlyerMove();
  }
}

void MobileScene2::ToolBtnPress() {
  clickAndHide(*ToolButton);
  startSequence(*this, toolsHopIn());
}

// The four tools hop in one after another, each a little springily, and wobble.
Sequence MobileScene2::toolsHopIn() {
  Tween last;
  for (int i = 1; i <= kTools; ++i)
    last = tweens()
               .move(named("Tool", i), kToolPlaces[i - 1], 0.5f)
               .ease(Ease::OutElastic, 0.25f, 0.25f)
               .delay(0.1f + 0.1f * float(i));
  co_await last;
  ScreenChildCount = true;
  for (int t = 1; t <= kTools; ++t) {
    SceneObject& tool = named("Tool", t);
    tool.add<MobileScene2Drag>();
    tool.add<ButtnEffect>();
  }
}

void MobileScene2::onUpdate() {
  if (!ScreenChildCount || slotPicturesOn(named("BrokenGlass")) != kTools) return;
  taskCelebration();
  toolArrives<MobileScene2Drag>(named("Plyer1"), kPliersPlace, kPliersArrow);
  ScreenChildCount = false;
}

void MobileScene2::PlyerPick() {
  startSequence(*this, pliersTakeTheGlass());
  startSequence(*this, gripOrders(named("Plyer1"), named("BrokenGlass"), named("Plyer2")));
}

// The pliers hop onto the glass, grip it and carry it off.
Sequence MobileScene2::pliersTakeTheGlass() {
  SceneObject& pliers = named("Plyer1");
  co_await tweens().jump(pliers, {0.39f, 3.49f, 0}, 1.5f, 1, 0.5f);
  taskCelebration();
  named("BrokenGlass").setParent(&pliers);
  co_await flyOut(pliers, {16.78f, 2.69f, 0});
  named("TaskParit").setLocalPosition({0, 0, 0});
  finalCelebration();
  NextBtn->setActive(true);
}

void MobileScene2::SecondPlyerMove() {
  toolArrives<MobileScene2Drag>(named("Plyer2nd", Counter), kPliers2Place, kPliers2Arrow);
}

void MobileScene2::PlayerSet() {
  if (const Turn* turn = turnOf(Counter)) startSequence(*this, fitPart(*turn));
}

// The pliers set the turn's part, then its machine comes for it.
Sequence MobileScene2::fitPart(const Turn& turn) {
  int n = Counter;
  co_await pliersSetPart(named("Plyer2nd", n), named("Item", n),
                         {turn.pliersPlace, turn.partPlace, kPliers2Gone}, Positions);
  toolArrives<MobileScene2Drag>(named("Machine", n), kMachinePlace, kMachineArrow);
}

void MobileScene2::MachineSet() {
  if (const Turn* turn = turnOf(Counter)) startSequence(*this, machineWorks(*turn));
}

// The machine runs round the new part: a short hop onto its corner, then the sparks
// come on and it goes round the part's four sides and leaves. The next turn's pliers
// come, or after the second the stage is done.
Sequence MobileScene2::machineWorks(const Turn& turn) {
  SceneObject& machine = named("Machine", Counter);
  co_await machineRuns(machine, named("Flare", Counter), {turn.waypoints, kWaypointTimes}, MachinePositions);
  co_await flyOut(machine, kMachineGone).delay(0.2f);
  Counter = Counter + 1;
  if (Counter <= 2) {
    SecondPlyerMove();
    co_return;
  }
  named("TaskParit").setLocalPosition({0, 0, 0});
  finalCelebration();
  NextBtn->setActive(true);
}

// ---- the tools, the pliers and the machines ----

std::span<const ToolRow> MobileScene2Drag::tools() const {
  return kToolRows;
}

// A tool taken up stops wobbling and shows its slot faintly.
void MobileScene2Drag::pressed(const ToolRow&) {
  if (object().tag != "Tool") return;
  setColor(named("ToolSet", numberOf(tool())), {1, 1, 1, 0.3f});
  if (auto* wobble = object().get<ButtnEffect>()) object().removeComponent(*wobble);
  tweens().stopAll(object());
  object().setLocalEulerAngles({0, 0, 0});
}

void MobileScene2Drag::reached(const ToolRow&, size_t) {
  const std::string& name = tool();
  if (object().tag == "Tool") {
    placeTools();
    return;
  }
  MobileScene2::hideArrow();
  finish();
  if (name == "Plyer1")
    StageController::current<MobileScene2>().PlyerPick();
  else if (startsWith(name, "Plyer2nd"))
    StageController::current<MobileScene2>().PlayerSet();
  else
    StageController::current<MobileScene2>().MachineSet();
}

// Every tool near its own slot stays there: it goes, and its picture on the glass shows
// in its place and goes with the glass. A tool placed earlier passes again and nothing
// changes.
void MobileScene2Drag::placeTools() {
  SceneObject& glass = named("BrokenGlass");
  for (int i = 1; i <= kTools; ++i) {
    SceneObject& tool = named("Tool", i);
    SceneObject& slot = named("ToolSet", i);
    Vec3 d = tool.position() - slot.position();
    distance = std::sqrt(d.x * d.x + d.y * d.y);
    if (distance > kSlotReach) continue;
    if (auto* drag = tool.get<MobileScene2Drag>()) {
      if (auto* box = tool.get<BoxCollider2D>()) tool.removeComponent(*box);
      tool.removeComponent(*drag);
    }
    setColor(tool, {1, 1, 1, 0});
    setColor(slot, {1, 1, 1, 1});
    slot.setParent(&glass);
  }
}

void MobileScene2Drag::released(const ToolRow&) {
  if (object().tag != "Tool") return;
  setColor(named("ToolSet", numberOf(tool())), {1, 1, 1, 0});
  object().add<ButtnEffect>();
}

void registerMobileScene2Types(TypeRegistry& registry) {
  registry.add<MobileScene2>("MobileScene2")
      .base<StageController>()
      .required("NextBtn")
      .field("ToolButton", &MobileScene2::ToolButton)
      .required()
      .field("ScreenChildCount", &MobileScene2::ScreenChildCount)
      .field("Positions", &MobileScene2::Positions)
      .field("MachinePositions", &MobileScene2::MachinePositions)
      .op("ToolBtnPress", &MobileScene2::ToolBtnPress);
  registry.add<MobileScene2Drag>("MobileScene2Drag")
      .base<ToolDrag>()
      .field("distance", &MobileScene2Drag::distance);
}

}  // namespace gc
