// SoundManager: the game's one audio hub. Every other part plays sound only through it:
//
//   sounds().PlayEffect(sounds().buttonClick);  // a click
//   sounds().PlayLoop1(sounds().BrushSound);    // a tool held
//   sounds().StopLoop1();                       // the tool let go, or done
//
// sounds() is SoundManager::instance, the one the program creates before the first scene.
//
// The first SoundManager whose object is created registers itself as `instance` and keeps
// its object across scene loads; a later copy (a scene that carries one too) does
// nothing and goes with its scene. The game's one comes from the prefab
// scenes/prefabs/SoundManager.json, placed in scenes/DontDestroyOnLoad.json, whose
// objects the program creates before the first scene, whatever scene that is.
//
// The six channels are AudioSources on children of the sound manager's object; the
// music channel sits on the child named "loopsound", and the settings panel treats every
// other child as an effect channel. Which channels loop, their clips and volumes are
// scene data; the code never changes a loop flag. The operations assume the slots they
// are given are filled (a null clip plays nothing).
//
// Left out: per-clip volumes, fading, and any sound that bypasses the channels.
#pragma once

#include <cassert>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/statics.h"
#include "platform/core/types.h"

namespace gc {

class SoundManager;

// A class-level reference to the registered sound manager; it reads null once its
// object is gone (a test's engine ending).
class SoundManagerRef {
 public:
  SoundManagerRef() = default;
  explicit SoundManagerRef(SoundManager* manager);
  SoundManager* get() const { return object_ ? manager_ : nullptr; }
  SoundManager* operator->() const {
    assert(get() && "no sound manager has registered (scenes/DontDestroyOnLoad.json has it)");
    return get();
  }
  explicit operator bool() const { return get() != nullptr; }
  nlohmann::json dumpValue() const { return object_.dumpValue(); }

 private:
  ObjectHandle object_;
  SoundManager* manager_ = nullptr;
};

class SoundManager : public Behaviour {
 public:
  static inline ClassValue<SoundManagerRef> instance{"SoundManager.instance", SoundManagerRef{}};
  static inline ClassValue<bool> isInstantiated{"SoundManager.isInstantiated", false};

  // Channels.
  AudioSource* effectSource = nullptr;
  AudioSource* loopSource = nullptr;
  AudioSource* loopSource1 = nullptr;
  AudioSource* loopSource2 = nullptr;
  AudioSource* effectloopSource = nullptr;
  AudioSource* effectloopSource1 = nullptr;

  // Clip slots.
  const AudioClip* buttonClick = nullptr;
  const AudioClip* ClickSound = nullptr;
  const AudioClip* BGSound = nullptr;
  const AudioClip* SpraySound = nullptr;
  const AudioClip* BrushSound = nullptr;
  const AudioClip* MachineSound = nullptr;
  const AudioClip* SparkSound = nullptr;
  const AudioClip* ScrewSound = nullptr;
  const AudioClip* PaintBrush = nullptr;
  // Index 0 of each list is never drawn by the celebrations.
  std::vector<const AudioClip*> TaskSound;
  std::vector<const AudioClip*> FrontSound;

  // Once, over whatever the effect channel plays; its own clip is not changed.
  void PlayEffect(const AudioClip* x);
  // Every frame of a drag: the channel's clip becomes x, started only if it is silent.
  void PlayEffectDrag(const AudioClip* x);
  // The music, from its beginning, also if it was playing.
  void PlayLoop(const AudioClip* x);
  // Every frame of a tool's work: started only if it is silent, so one continuous sound.
  void PlayLoop1(const AudioClip* x);
  void PlayLoop2(const AudioClip* x);
  void PlayLoopEffect(const AudioClip* x);
  void PlayLoopEffect1(const AudioClip* x);
  // Each stops its channel and clears the channel's clip.
  void StopEffect();
  void StopLoop();
  void StopLoop1();
  void StopLoop2();
  void StopLoopEffect();
  void StopLoopEffect1();

  void onCreate() override;
};

// Scene files name a channel by its object ("@loopsound"); that object must carry an
// AudioSource.
template <>
struct FieldCodec<AudioSource*> {
  static void read(const nlohmann::json& j, AudioSource*& v, LoadContext& ctx);
  static nlohmann::json write(const AudioSource* v);
};

// The game's sound manager (SoundManager::instance; the program creates it before the
// first scene).
SoundManager& sounds();

// Builds a sound manager in code in `scene`: the object "SoundManager" with the six
// channels on children named as in the prefab, the music on "loopsound", every channel
// but the effects looping, no clips. For tests that need a sound manager but not the
// game's sounds; it registers like any other.
SoundManager& buildSoundManager(Scene& scene);

void registerSoundManagerTypes(TypeRegistry& registry);

}  // namespace gc
