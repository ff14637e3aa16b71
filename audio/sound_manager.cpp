/*
 * Drives the sound manager's channels, registers the manager, and loads and checks its scene data.
 * On creation the first manager stores itself in the class-level instance, which sounds() hands to
 * the rest of the game; the play and stop operations then work on the channel pointers. Those
 * pointers are filled either from scene data, through the AudioSource codec and then the
 * validator, or in code by buildSoundManager. They must be set before any operation runs, since
 * each one dereferences its channel unchecked.
 */
#include "audio/sound_manager.h"

namespace gc {

// The handle follows the object's life while the raw pointer is only remembered; get() returns the
// pointer only while the handle still resolves. A null manager leaves both empty.
SoundManagerRef::SoundManagerRef(SoundManager* manager)
    : object_(manager ? &manager->object() : nullptr), manager_(manager) {}

void SoundManager::onCreate() {
  // This flag is separate from the instance: it stays true even when the instance reads null
  // because its object is gone. Resetting the class-level values lets a new manager register.
  if (isInstantiated) return;
  instance = SoundManagerRef(this);
  Engine::current().keepAcrossLoads(object());
  isInstantiated = true;
}

void SoundManager::PlayEffect(const AudioClip* x) {
  effectSource->playOneShot(x);
}

void SoundManager::PlayEffectDrag(const AudioClip* x) {
  effectSource->setClip(x);
  // The clip is already in place here, so a silent channel starts with x, while repeated calls
  // during a drag do not restart the sound.
  if (!effectSource->isPlaying()) effectSource->play();
}

void SoundManager::PlayLoop(const AudioClip* x) {
  loopSource->setClip(x);
  loopSource->play();
}

void SoundManager::PlayLoop1(const AudioClip* x) {
  loopSource1->setClip(x);
  if (!loopSource1->isPlaying()) loopSource1->play();
}

// Has no isPlaying check, unlike PlayLoop1, so it suits one call at the start of a sound, not one
// per frame.
void SoundManager::PlayLoop2(const AudioClip* x) {
  loopSource2->setClip(x);
  loopSource2->play();
}

void SoundManager::PlayLoopEffect(const AudioClip* x) {
  effectloopSource->setClip(x);
  effectloopSource->play();
}

void SoundManager::PlayLoopEffect1(const AudioClip* x) {
  effectloopSource1->setClip(x);
  effectloopSource1->play();
}

namespace {
void stopAndClear(AudioSource& channel) {
  channel.stop();
  channel.setClip(nullptr);
}
}  // namespace

// Also ends a drag sound, since PlayEffectDrag plays on this same channel.
void SoundManager::StopEffect() {
  stopAndClear(*effectSource);
}
void SoundManager::StopLoop() {
  stopAndClear(*loopSource);
}
void SoundManager::StopLoop1() {
  stopAndClear(*loopSource1);
}
void SoundManager::StopLoop2() {
  stopAndClear(*loopSource2);
}
void SoundManager::StopLoopEffect() {
  stopAndClear(*effectloopSource);
}
void SoundManager::StopLoopEffect1() {
  stopAndClear(*effectloopSource1);
}

void FieldCodec<AudioSource*>::read(const nlohmann::json& j, AudioSource*& v, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected a reference to an object with an AudioSource, \"@Name\"");
  std::string ref = j.get<std::string>();
  // The callback writes through a reference to the slot, so the slot must not move or die before
  // the callback has run.
  ctx.resolveObject(ref, [&v, ref](SceneObject* o) {
    v = o ? o->get<AudioSource>() : nullptr;
    // An object without an AudioSource is an error; a null object just leaves the slot null, which
    // the sound manager's validator then refuses.
    if (o && !v) throw FieldError("object \"" + o->path() + "\" has no AudioSource");
  });
}

nlohmann::json FieldCodec<AudioSource*>::write(const AudioSource* v) {
  // An empty slot becomes JSON null, which read turns back into a null pointer.
  if (!v) return nullptr;
  return v->object().path();
}

SoundManager& buildSoundManager(Scene& scene) {
  auto root = std::make_unique<SceneObject>("SoundManager");
  // Returns a plain pointer to the new source; the child owns it, and the child belongs to root.
  auto channel = [&root](const char* name, bool loop) {
    SceneObject& child = root->addChild(std::make_unique<SceneObject>(name));
    auto& source = child.add<AudioSource>();
    source.playOnAwake = false;
    source.setLoop(loop);
    return &source;
  };
  auto manager = std::make_unique<SoundManager>();
  manager->effectSource = channel("effectsound", false);
  manager->loopSource = channel("loopsound", true);
  manager->loopSource1 = channel("loopsound1", true);
  manager->loopSource2 = channel("loopsound2", true);
  manager->effectloopSource = channel("effectloopsound", true);
  manager->effectloopSource1 = channel("effectloopsound1", true);
  // Taken before the move below: moving the unique_ptr hands over ownership but leaves the manager
  // at the same address, so m stays valid.
  SoundManager& m = *manager;
  root->addComponent(std::move(manager));
  // Added last, so the scene receives a manager whose six channels are already assigned.
  scene.addRoot(std::move(root));
  return m;
}

void registerSoundManagerTypes(TypeRegistry& registry) {
  registry.add<SoundManager>("SoundManager")
      .field("effectSource", &SoundManager::effectSource)
      .field("loopSource", &SoundManager::loopSource)
      .field("loopSource1", &SoundManager::loopSource1)
      .field("loopSource2", &SoundManager::loopSource2)
      .field("effectloopSource", &SoundManager::effectloopSource)
      .field("effectloopSource1", &SoundManager::effectloopSource1)
      .field("buttonClick", &SoundManager::buttonClick)
      .field("ClickSound", &SoundManager::ClickSound)
      .field("BGSound", &SoundManager::BGSound)
      .field("SpraySound", &SoundManager::SpraySound)
      .field("BrushSound", &SoundManager::BrushSound)
      .field("MachineSound", &SoundManager::MachineSound)
      .field("SparkSound", &SoundManager::SparkSound)
      .field("ScrewSound", &SoundManager::ScrewSound)
      .field("PaintBrush", &SoundManager::PaintBrush)
      .field("TaskSound", &SoundManager::TaskSound)
      .field("FrontSound", &SoundManager::FrontSound)
      .validate([](SoundManager& m) {
        const std::pair<const char*, AudioSource*> channels[] = {
            {"effectSource", m.effectSource},         {"loopSource", m.loopSource},
            {"loopSource1", m.loopSource1},           {"loopSource2", m.loopSource2},
            {"effectloopSource", m.effectloopSource}, {"effectloopSource1", m.effectloopSource1}};
        for (auto& [name, source] : channels) {
          // Must come first, because the checks below dereference the channels.
          if (!source)
            throw FieldError(std::string(name) + ": every channel needs an object with an AudioSource");
          // Only a direct child passes: a source on the manager's own object or on a grandchild is
          // refused.
          if (source->object().parent() != &m.object())
            throw FieldError(std::string(name) + ": a channel sits on a child of the sound manager's object");
        }
        // The settings panel tells music from effects by this name.
        if (m.loopSource->object().name() != "loopsound")
          throw FieldError("loopSource: the music channel sits on the child named \"loopsound\"");
        // Whole names are compared, so "loopsound1" passes.
        for (AudioSource* other :
             {m.effectSource, m.loopSource1, m.loopSource2, m.effectloopSource, m.effectloopSource1})
          if (other->object().name() == "loopsound")
            throw FieldError("only the music channel may sit on \"loopsound\"");
      });
}

// Going through operator-> keeps its assert, so with asserts enabled a call before registration
// stops with a message.
SoundManager& sounds() {
  return *SoundManager::instance.value.operator->();
}

}  // namespace gc
