/*
 * Turns JSON keyframes into tracks and plays them on an object. The codec at the end fills two
 * parallel arrays and refuses times that fall, which lets the samplers at the top binary-search
 * them. Each frame onPhase() calls advance(), which moves, wraps or clamps time_ and then has
 * apply() write the sampled values to the object. Enabling puts a clip in the service's list and
 * disabling takes it out, so a disabled clip keeps its time_.
 */
#include "platform/effects/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/colored.h"
#include "platform/core/object.h"

namespace gc {

namespace {

// The value at time t, in a straight line between the keys around it.
template <class V, TrackKind K>
V sample(const Track<V, K>& track, float t) {
  // Needs at least one key. With keys at 0, 0.5 and 1, t = 0.5 finds the key at 1, so k = 2 and
  // the fraction is 0. Since t0 <= t < t1 here, the divisor can't be zero even when two keys share
  // a time; such a pair makes a jump.
  auto next = std::upper_bound(track.times.begin(), track.times.end(), t);
  if (next == track.times.begin()) return track.values.front();
  if (next == track.times.end()) return track.values.back();
  size_t k = size_t(next - track.times.begin());
  float t0 = track.times[k - 1], t1 = track.times[k];
  return lerp(track.values[k - 1], track.values[k], (t - t0) / (t1 - t0));
}

// The key shown at time t: the last one at or before it (the first before any).
const Sprite* frameAt(const SpriteTrack& track, float t) {
  auto next = std::upper_bound(track.times.begin(), track.times.end(), t);
  size_t k = size_t(next - track.times.begin());
  return track.values[k == 0 ? 0 : k - 1];
}

void readValue(const nlohmann::json& j, Vec3& v, TrackKind kind, LoadContext& ctx) {
  if (j.is_number() && kind == TrackKind::Rotation) {
    v = {0, 0, j.get<float>()};
  } else if (j.is_number() && kind == TrackKind::Scale) {
    float s = j.get<float>();
    v = {s, s, s};
  } else {
    FieldCodec<Vec3>::read(j, v, ctx);
    // A scale written as [x, y] leaves depth unscaled, whatever z the codec set.
    if (kind == TrackKind::Scale && j.size() == 2) v.z = 1;
  }
}
void readValue(const nlohmann::json& j, Color& v, TrackKind, LoadContext&) {
  v = parseColor(j);
}
void readValue(const nlohmann::json& j, const Sprite*& v, TrackKind, LoadContext& ctx) {
  FieldCodec<const Sprite*>::read(j, v, ctx);
}

}  // namespace

float Animation::duration() const {
  // A positive length overrides the keys, even when it cuts some off. Empty tracks count as 0, so
  // a clip without keys lasts 0.
  if (length > 0) return length;
  return std::max({position.end(), rotation.end(), scale.end(), color.end(), sprite.end()});
}

void Animation::reset() {
  time_ = 0;
  apply();
}

void Animation::advance(float dt) {
  if (dt < 0) return;
  float d = duration();
  time_ += dt;
  // Handled first because fmod by 0 gives NaN. With d = 1, going from 0.9 by 0.3 gives 0.2 when
  // looping and 1 otherwise.
  if (d <= 0)
    time_ = 0;
  else if (loop)
    time_ = std::fmod(time_, d);
  else
    time_ = std::min(time_, d);
  apply();
}

void Animation::apply() {
  SceneObject& o = object();
  if (!position.empty()) o.setLocalPosition(sample(position, time_));
  if (!rotation.empty()) o.setLocalEulerAngles(sample(rotation, time_));
  if (!scale.empty()) o.setLocalScale(sample(scale, time_));
  if (!color.empty())
    if (auto* c = o.get<Colored>()) c->setColor(sample(color, time_));
  if (!sprite.empty())
    if (auto* s = o.get<HasSprite>()) s->setSprite(frameAt(sprite, time_));
}

void Animation::dumpPart(nlohmann::json& entry) const {
  entry["animation"] = {{"enabled", enabled()}, {"time", time_}};
}

void Animation::onEnable() {
  if (auto* list = Engine::current().findService<Animations>()) list->join(*this);
}

void Animation::onDisable() {
  if (auto* list = Engine::current().findService<Animations>()) list->leave(*this);
}

void Animations::leave(Animation& a) {
  auto it = std::find(list_.begin(), list_.end(), &a);
  if (it != list_.end()) list_.erase(it);
}

void Animations::onPhase(Phase phase) {
  if (phase != Phase::Tweens) return;
  float dt = Engine::current().time.deltaTime;
  // Indexing with size() read on each pass stays valid if the list grows during the loop, where an
  // iterator could dangle.
  for (size_t i = 0; i < list_.size(); ++i) list_[i]->advance(dt);
}

template <class V, TrackKind K>
void FieldCodec<Track<V, K>>::read(const nlohmann::json& j, Track<V, K>& v, LoadContext& ctx) {
  if (!j.is_array()) throw FieldError("expected a list of keys [[time, value], ...]");
  v.times.clear();
  v.values.clear();
  for (size_t i = 0; i < j.size(); ++i) {
    const nlohmann::json& key = j[i];
    std::string where = "key " + std::to_string(i) + ": ";
    if (!key.is_array() || key.size() != 2 || !key[0].is_number())
      throw FieldError(where + "expected [time, value]");
    float t = key[0].get<float>();
    if (t < 0) throw FieldError(where + "the time must not be negative");
    // Equal times pass, which is how a file writes a sudden jump.
    if (!v.times.empty() && t < v.times.back()) throw FieldError(where + "times must rise from key to key");
    V value{};
    try {
      readValue(key[1], value, K, ctx);
    } catch (const FieldError& e) {
      throw FieldError(where + e.what());
    }
    // Both arrays grow only once the value has parsed, so they keep equal lengths even after a
    // throw.
    v.times.push_back(t);
    v.values.push_back(value);
  }
}

template <class V, TrackKind K>
nlohmann::json FieldCodec<Track<V, K>>::write(const Track<V, K>& v) {
  nlohmann::json out = nlohmann::json::array();
  for (size_t i = 0; i < v.times.size(); ++i) out.push_back({v.times[i], FieldCodec<V>::write(v.values[i])});
  return out;
}

// The codec's bodies are in this source file, so other sources link to these instantiations; a new
// track type needs its own line.
template struct FieldCodec<PositionTrack>;
template struct FieldCodec<RotationTrack>;
template struct FieldCodec<ScaleTrack>;
template struct FieldCodec<ColorTrack>;
template struct FieldCodec<SpriteTrack>;

}  // namespace gc
