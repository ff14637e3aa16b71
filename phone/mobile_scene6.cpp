#include "phone/mobile_scene6.h"

#include <string>

#include "phone/mobile_scene5.h"

#include "platform/render/sprite.h"
#include "platform/tween/tween.h"
#include "stage/frame_buttons.h"
#include "stage/moves.h"
#include "stage/tool_arrival.h"

namespace gc {

namespace {

constexpr Vec2 kPhoneArrow{-3.96f, 0.38f};
constexpr Vec2 kLidArrow{-3.42f, 0.38f};
constexpr Vec2 kBoxArrow{1.79f, 0.06f};
constexpr Rect kPhoneTarget[] = {{0.83f, 2.61f, -1.5f, 0.09f}};
// Clamp and target must overlap, or the lid could not be delivered: its y is held to -1.35 ..
// -0.42 and the target spans -0.9 .. -0.38, which leaves -0.9 .. -0.42.
constexpr Rect kLidTarget[] = {{1.23f, 1.99f, -0.9f, -0.38f}};

const ToolRow kTools[] = {
    {.tool = ToolMatch::name("MobileBack"),
     .pressArrow = ArrowStep::at(kBoxArrow),
     .releaseArrow = ArrowStep::at(kPhoneArrow),
     .clamp = Rect{-5.29f, 5.29f, -2.19f, 0.5f},
     .targets = kPhoneTarget},
    {.tool = ToolMatch::name("BoxClose"),
     .pressArrow = ArrowStep::at(kBoxArrow),
     .releaseArrow = ArrowStep::at(kLidArrow),
     .clamp = Rect{-4.44f, 4.08f, -1.35f, -0.42f},
     .targets = kLidTarget},
};

// The stage's moves: half a second, springy where the stage says so.
Tween springTo(SceneObject& o, Vec3 to, float delay = 0) {
  return tweens().move(o, to, 0.5f).ease(Ease::OutElastic, 0.25f, 0.25f).delay(delay);
}

}  // namespace

// ---- the stage ----

void MobileScene6::stageStart() {
  for (SceneObject* o : {HomeBtn, ReplayBtn, RateBtn}) o->setActive(false);
  // The end screen's Home and Replay are all that is left to do: they leave at once.
  for (SceneObject* o : {HomeBtn, ReplayBtn}) ConfirmExit::leaveAtOnce(*o);
  // The phone wears the cover chosen in the cover stage (the scene's own, the first,
  // when none was).
  if (int cover = MobileScene5::CoverNumber; cover > 0)
    named("MobileBack").get<SpriteRenderer>()->sprite =
        &spriteByPath("MobileProcess/Scene6/mobile_back" + std::to_string(cover));
  springTo(named("Box"), {1.89f, -0.78f, 0}, 0.5f);
  startSequence(*this, phoneArrives());
}

Sequence MobileScene6::phoneArrives() {
  co_await springTo(named("MobileBack"), {-4.16f, -0.29f, 0}, 0.5f);
  toolReady<MobileScene6Drag>(named("MobileBack"), kPhoneArrow);
}

void MobileScene6::MobileSet() {
  startSequence(*this, phoneInTheBox());
}

Sequence MobileScene6::phoneInTheBox() {
  SceneObject& phone = named("MobileBack");
  co_await tweens().move(phone, {1.73f, -0.73f, 0}, 0.5f);
  taskCelebration();
  co_await tweens().scale(phone, {0.9f, 0.95f, 0}, 0.5f);
  co_await springTo(named("BoxClose"), {-3.82f, -1.23f, 0});
  toolReady<MobileScene6Drag>(named("BoxClose"), kLidArrow);
}

void MobileScene6::MobileBoxCLose() {
  startSequence(*this, lidOn());
}

Sequence MobileScene6::lidOn() {
  SceneObject& lid = named("BoxClose");
  co_await tweens().move(lid, {1.59f, -0.7899f, 0}, 0.5f);
  taskCelebration();
  co_await tweens().scale(lid, {0.9133006f, 0.9390607f, 0}, 0.5f);
  SceneObject& box = named("Box");
  named("MobileBack").setParent(&box);
  named("BoxClose").setParent(&box);
  BoxSet();
}

void MobileScene6::BoxSet() {
  startSequence(*this, boxToTheMiddle());
}

Sequence MobileScene6::boxToTheMiddle() {
  co_await springTo(named("Box"), {0, -0.29f, 0});
  finalCelebration();
  SettingBtn->setActive(false);
  for (SceneObject* o : {HomeBtn, ReplayBtn, RateBtn}) o->setActive(true);
  gameLog("Next Button");
}

// ---- the phone and the lid ----

MobileScene6Drag::MobileScene6Drag() {
  returnTo = Return::World;
  onlyListedTools = true;
}

std::span<const ToolRow> MobileScene6Drag::tools() const {
  return kTools;
}

void MobileScene6Drag::reached(const ToolRow&, size_t) {
  MobileScene6::hideArrow();
  bool phone = tool() == "MobileBack";
  finish();
  setSortingOrder(phone ? 6 : 7);
  if (phone)
    StageController::current<MobileScene6>().MobileSet();
  else
    StageController::current<MobileScene6>().MobileBoxCLose();
}

void registerMobileScene6Types(TypeRegistry& registry) {
  // The stage uses these four buttons with no null test, so all of them must be set.
  registry.add<MobileScene6>("MobileScene6")
      .base<StageController>()
      .field("SettingBtn", &MobileScene6::SettingBtn)
      .required()
      .field("HomeBtn", &MobileScene6::HomeBtn)
      .required()
      .field("ReplayBtn", &MobileScene6::ReplayBtn)
      .required()
      .field("RateBtn", &MobileScene6::RateBtn)
      .required();
  registry.add<MobileScene6Drag>("MobileScene6Drag").base<ToolDrag>();
}

}  // namespace gc
