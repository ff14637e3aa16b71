#include "stage/stage_controller.h"

#include <cassert>
#include <cstdio>
#include <typeindex>
#include <typeinfo>

#include "audio/sound_manager.h"
#include "platform/assets/resources.h"
#include "platform/core/colored.h"
#include "platform/data/scene_loader.h"
#include "platform/effects/particles.h"
#include "platform/input/input.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/tween/tween.h"
#include "platform/ui/elements.h"
#include "stage/camera_controls.h"
#include "stage/frame_buttons.h"
#include "stage/scene_path.h"
#include "stage/tool_drag.h"

namespace gc {

namespace {

[[noreturn]] void missingObject(std::string_view name) {
  throw SceneDataError("error: scene \"" + Engine::current().activeSceneName() +
                       "\" has no active object \"" + std::string(name) +
                       "\", which the stage looks up by name");
}

// Takes the first match in component order and passes over components already marked removed,
// which can still be in the list. Null means the object has no tint: setColor then does nothing
// and colorOf returns a default Color.
Colored* coloredPart(SceneObject& o) {
  for (auto& c : o.components())
    if (!c->removed())
      if (auto* colored = dynamic_cast<Colored*>(c.get())) return colored;
  return nullptr;
}

// A random clip of the list but its first, which is never played.
const AudioClip* drawClip(const std::vector<const AudioClip*>& clips, const char* list) {
  if (clips.size() < 2)
    throw SceneDataError(std::string("error: the sound manager's ") + list +
                         " needs at least two clips (the first is never played)");
  // The upper bound is exclusive: with three clips, range(1, 3) gives index 1 or 2. A single clip
  // would leave an empty range, hence the size check.
  return clips[size_t(Engine::current().random.range(1, int(clips.size())))];
}

}  // namespace

SceneObject& named(std::string_view name) {
  SceneObject* o = Engine::current().find(name);
  if (!o) missingObject(name);
  return *o;
}

SceneObject& named(std::string_view base, int number) {
  char buffer[64];
  // The precision argument bounds the copy because a string_view need not end in a null. "Screw"
  // and 3 give "Screw3" with n = 6.
  int n = std::snprintf(buffer, sizeof buffer, "%.*s%d", int(base.size()), base.data(), number);
  assert(n > 0 && size_t(n) < sizeof buffer && "a numbered object's name fits in 63 characters");
  return named(std::string_view(buffer, size_t(n)));
}

void setColor(SceneObject& o, Color c) {
  if (Colored* part = coloredPart(o)) part->setColor(c);
}

Color colorOf(SceneObject& o) {
  Colored* part = coloredPart(o);
  return part ? part->color() : Color{};
}

const Sprite& spriteByPath(const std::string& path) {
  const Sprite* s = findSprite(path);
  if (!s) throw SceneDataError("error: there is no sprite \"" + path + "\"");
  return *s;
}

// Falls back to the compiler's type name when T is not registered, so on<T>() can still report the
// failure.
void StageController::missingController(SceneObject& o, const std::type_info& type) {
  const TypeInfo* info = types().find(std::type_index(type));
  throw SceneDataError("error: scene \"" + Engine::current().activeSceneName() + "\": object \"" + o.path() +
                       "\" has no " + (info ? info->name : std::string(type.name())));
}

void StageController::noController(const std::type_info& type) {
  const TypeInfo* info = types().find(std::type_index(type));
  throw SceneDataError("error: scene \"" + Engine::current().activeSceneName() + "\" has no active " +
                       (info ? info->name : std::string(type.name())));
}

void StageController::onStart() {
  ads().hideBanner();
  input().multiTouchEnabled = false;
  // Hidden before stageStart runs, so a stage that wants the button visible at once can show it
  // there.
  if (NextBtn) NextBtn->setActive(false);
  stageStart();
}

void StageController::downArrow(float pX, float pY) {
  SceneObject& arrow = named("Arrow");
  setColor(arrow, {1, 1, 1, 0});
  // The bob loops without end, so the earlier one is halted before the arrow moves; otherwise it
  // would go on driving the position.
  tweens().pauseAll(arrow);
  if (auto* down = arrow.get<DownArrowEffect>()) arrow.removeComponent(*down);
  if (auto* left = arrow.get<LeftArrowEffect>()) arrow.removeComponent(*left);
  // Must precede adding the effect, which takes the arrow's position at its start as the top of
  // the bob.
  arrow.setPosition({pX, pY, 0});
  arrow.add<DownArrowEffect>();
  setColor(arrow, {1, 1, 1, 1});
}

void StageController::hideArrow() {
  // Only the alpha changes. The object stays active because named() finds active objects only, and
  // the next downArrow looks it up again.
  setColor(named("Arrow"), {1, 1, 1, 0});
}

void StageController::taskCelebration() {
  // range(1, 15) yields 1 to 14, matching TaskP1 to TaskP14.
  if (auto* burst = named("TaskP", Engine::current().random.range(1, 15)).get<ParticleSystem>())
    burst->play();
  sounds().PlayEffect(drawClip(sounds().TaskSound, "TaskSound"));
}

void StageController::finalCelebration() {
  taskCelebration();
  sounds().PlayEffect(drawClip(sounds().FrontSound, "FrontSound"));
}

void StageController::setFill(float amount) {
  if (auto* bar = named("FillingBar").get<Image>()) bar->setFillAmount(amount);
}

float StageController::fill() {
  auto* bar = named("FillingBar").get<Image>();
  return bar ? bar->fillAmount() : 0;
}

void StageController::NextScene(const std::string& NextSceneName) {
  sounds().PlayEffect(sounds().ClickSound);
  goThroughLoading(NextSceneName);
}

void StageController::HomeBtn() {
  // Undoes any pause or slow motion before leaving; NextScene leaves the time scale as it is.
  Engine::current().time.timeScale = 1;
  sounds().PlayEffect(sounds().buttonClick);
  Engine::current().loadScene("MainMenu");
}

void StageController::ReplayBtn() {
  Engine::current().time.timeScale = 1;
  sounds().PlayEffect(sounds().buttonClick);
  Engine::current().loadScene("SelectionScene");
}

void StageController::RateBtnPress() {
  sounds().PlayEffect(sounds().buttonClick);
  device().openLink("market://details?id=" + std::string(appId()));
}

void DownArrowEffect::onStart() {
  Vec3 p = object().position();
  // Started at y = -0.08, the arrow swings between -0.08 and -0.28; -1 repeats the tween
  // endlessly.
  tweens().move(object(), {p.x, p.y - 0.2f, 0}, 0.5f).ease(Ease::OutSine).loops(-1, LoopType::Yoyo);
}

void LeftArrowEffect::onStart() {
  Vec3 p = object().position();
  tweens().move(object(), {p.x + 0.2f, p.y, 0}, 0.5f).ease(Ease::OutSine).loops(-1, LoopType::Yoyo);
}

namespace {

// A stage's Next leads on: the frame binds it to NextScene with no scene, and each stage's
// file names the scene after it. A stage without a Next (an end screen) leaves NextBtn null.
void checkNextLeadsOn(StageController& stage) {
  if (!stage.NextBtn) return;
  const Button* next = stage.NextBtn->get<Button>();
  const std::string at = "its NextBtn \"" + stage.NextBtn->path() + "\"";
  if (!next) throw FieldError(at + " is not a button");
  for (const Binding& b : next->onClick)
    if (b.operation && b.operation->name == "NextScene" && b.object == &stage.object()) {
      if (b.text.empty())
        throw FieldError(at + " leads nowhere: give its NextScene binding the next scene's name as \"arg\"");
      return;
    }
  throw FieldError(at + " does not call this stage's NextScene");
}

}  // namespace

void registerStageTypes(TypeRegistry& registry) {
  registry.add<StageController>("StageController")
      .field("NextBtn", &StageController::NextBtn)
      .op("NextScene", &StageController::NextScene)
      .op("HomeBtn", &StageController::HomeBtn)
      .op("HomeBtnPress", &StageController::HomeBtnPress)
      .op("ReplayBtn", &StageController::ReplayBtn)
      .op("ReplayBtnPress", &StageController::ReplayBtnPress)
      .op("RateBtnPress", &StageController::RateBtnPress)
      .validate(checkNextLeadsOn);
  registry.add<ToolDrag>("ToolDrag")
      .field("offset", &ToolDrag::offset)
      .field("Sort", &ToolDrag::Sort)
      .field("Pos", &ToolDrag::Pos);
  registry.add<DownArrowEffect>("DownArrowEffect");
  registry.add<LeftArrowEffect>("LeftArrowEffect");
  registerCameraControlTypes(registry);
  registerFrameButtonTypes(registry);
}

}  // namespace gc
