// Keyframe animations: an object's local position, rotation, scale, colour and sprite
// frames played from keys in the scene file.
//
//   {"type": "Animation", "loop": true,
//    "position": [[0, [0, 0]], [0.5, [0, 0.2]], [1, [0, 0]]],
//    "rotation": [[0, 0], [1, 360]],                 // a number turns about z; or [x, y, z]
//    "scale":    [[0, 1], [0.5, [1.1, 1.1]], [1, 1]], // a number scales evenly; or [x, y(, z)]
//    "color":    [[0, "#FFFFFF"], [1, "#FFFFFF00"]],
//    "sprite":   [[0, "fx/dust1"], [0.1, "fx/dust2"], [0.2, "fx/dust3"]]}
//   anim->setEnabled(false); anim->reset();          // stop, and back to the first frame
//
// A track is a list of [time, value] keys with times rising. Between two keys a value
// goes in a straight line (rotations as plain numbers, so 0 to 360 is a full turn);
// sprite frames step: each shows from its time until the next key. Before its first
// key a track holds the first value, after its last key the last. Tracks set local
// values: the colour goes to the object's first Colored part, sprite frames to its
// first part that HasSprite (a sprite renderer, a UI image). The clip lasts `length`
// seconds, or, when that is 0, up to its last key; a looping clip starts again, a clip
// played once holds its last frame. Only the tracks given are touched.
//
// Animations advance in game time during Phase::Tweens, after tweens (a value that both
// move shows the animation's), while enabled on an active object: disabling stops where
// it is, enabling goes on from there. Left out: eases and curves between keys, events,
// blending between clips, animating other parts' fields.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/types.h"
#include "platform/render/sprite.h"

namespace gc {

enum class TrackKind { Position, Rotation, Scale, Color, Sprite };

// Keys of one value: times[i] holds values[i].
template <class V, TrackKind K>
struct Track {
  std::vector<float> times;
  std::vector<V> values;
  bool empty() const { return times.empty(); }
  float end() const { return times.empty() ? 0 : times.back(); }
};

using PositionTrack = Track<Vec3, TrackKind::Position>;
using RotationTrack = Track<Vec3, TrackKind::Rotation>;
using ScaleTrack = Track<Vec3, TrackKind::Scale>;
using ColorTrack = Track<Color, TrackKind::Color>;
using SpriteTrack = Track<const Sprite*, TrackKind::Sprite>;

class Animation : public Component {
 public:
  PositionTrack position;
  RotationTrack rotation;
  ScaleTrack scale;
  ColorTrack color;
  SpriteTrack sprite;
  bool loop = true;
  float length = 0;  // seconds; 0: up to the last key

  // Back to time 0, and shows the first frame at once.
  void reset();
  float time() const { return time_; }
  // The clip's length in seconds.
  float duration() const;
  // Played once and at its end.
  bool finished() const { return !loop && time_ >= duration(); }
  // Moves on by dt seconds and shows the frame (the Animations service calls it).
  void advance(float dt);
  // Shows the frame at the current time.
  void apply();

  void dumpPart(nlohmann::json& entry) const override;  // "animation": {enabled, time}
  void onEnable() override;
  void onDisable() override;

 private:
  float time_ = 0;
};

// The enabled animations on active objects; it advances them every frame.
class Animations : public Service {
 public:
  const std::vector<Animation*>& all() const { return list_; }
  void join(Animation& a) { list_.push_back(&a); }
  void leave(Animation& a);
  void onPhase(Phase phase) override;

 private:
  std::vector<Animation*> list_;
};

// [[time, value], ...]; see the header comment for the values of each kind.
template <class V, TrackKind K>
struct FieldCodec<Track<V, K>> {
  static void read(const nlohmann::json& j, Track<V, K>& v, LoadContext& ctx);
  static nlohmann::json write(const Track<V, K>& v);
};

}  // namespace gc
