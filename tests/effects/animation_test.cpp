/*
 * Drives an Animation component with frames of fixed length and checks what it writes to its
 * object: position, rotation, scale, tint and sprite. Keys reach the component in two ways,
 * through the registered field readers as JSON or by direct assignment to its tracks. The engine
 * has to exist before a component is made, and time moves only when frames are run, so the
 * expected values follow from the number of frames.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/effects/animation.h"
#include "platform/render/sprite.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

constexpr float kDt = 0.25f;

// Object references are dropped without an error, so only fields that name no other object can be
// tested with it. `object` must be set before a reader calls self(), which dereferences it.
struct NoReferences : LoadContext {
  SceneObject* object = nullptr;
  void resolveObject(const std::string&, std::function<void(SceneObject*)>) override {}
  SceneObject& self() override { return *object; }
};

// Reads an Animation's fields as a scene file gives them.
Animation& animate(SceneObject& o, const nlohmann::json& fields) {
  auto& a = o.add<Animation>();
  const TypeInfo* info = types().find("Animation");
  NoReferences ctx;
  ctx.object = &o;
  for (auto& [k, v] : fields.items()) info->field(k)->read(a, v, ctx);
  return a;
}

// x runs from 0 to 2 in one second, so a frame of 0.25 s moves it by 0.5.
const nlohmann::json kSlide = {{"position", {{0, {0, 0}}, {1, {2, 0}}}}};

}  // namespace

TEST(Animation, LoopsOrHoldsItsLastFrame) {
  // Five frames are 1.25 s: a looping clip is back at 0.25 s with x = 0.5, while the other holds
  // its last key at x = 2.
  struct Case {
    bool loop;
    int frames;
    float x;
  } cases[] = {{true, 2, 1}, {true, 5, 0.5f}, {false, 2, 1}, {false, 5, 2}, {false, 40, 2}};
  for (const Case& c : cases) {
    test::TestEngine t;
    auto& o = t.scene().create("Hand");
    auto& a = animate(o, kSlide);
    a.loop = c.loop;
    t.frames(c.frames, kDt);
    EXPECT_NEAR(o.localPosition().x, c.x, 1e-5f) << c.loop << " " << c.frames;
    EXPECT_EQ(a.finished(), !c.loop && c.frames >= 4);
  }
}

TEST(Animation, DisableStopsWhereItIsAndResetGoesBackToTheFirstFrame) {
  test::TestEngine t;
  auto& o = t.scene().create("Dust");
  auto& a = animate(o, kSlide);
  t.frames(1, kDt);
  // The three frames that follow must not count: with them the clip would be at 1 s instead of
  // 0.25 s.
  a.setEnabled(false);
  t.frames(3, kDt);
  EXPECT_FLOAT_EQ(a.time(), 0.25f);
  EXPECT_FLOAT_EQ(o.localPosition().x, 0.5f);
  a.setEnabled(true);
  t.frames(1, kDt);
  EXPECT_FLOAT_EQ(o.localPosition().x, 1.0f);

  a.setEnabled(false);
  a.reset();
  EXPECT_EQ(a.time(), 0);
  EXPECT_EQ(o.localPosition().x, 0);  // at once, enabled or not
  nlohmann::json entry;
  a.dumpPart(entry);
  EXPECT_EQ(entry["animation"], nlohmann::json({{"enabled", false}, {"time", 0.0}}));
}

TEST(Animation, EveryTrackKind) {
  test::TestEngine t;
  auto sheet = std::make_shared<Texture>(4, 4);
  Sprite a = Sprite::ofTexture(sheet, "a"), b = Sprite::ofTexture(sheet, "b");
  auto& o = t.scene().create("Puff");
  auto& r = o.add<SpriteRenderer>();
  auto& anim = o.add<Animation>();
  anim.rotation = {{0, 1}, {{0, 0, 0}, {0, 0, 360}}};
  anim.scale = {{0, 1}, {{1, 1, 1}, {3, 2, 1}}};
  anim.color = {{0, 1}, {{1, 1, 1, 1}, {1, 0, 0, 0}}};
  // Sprites switch at their key and are not blended; the null key at 0.9 s falls between two
  // frames and first shows at 1 s.
  anim.sprite = {{0, 0.5f, 0.9f}, {&a, &b, nullptr}};
  anim.length = 2;  // the last second holds the last keys

  // The rows share one running clip, so their order matters and the frames add up: 1, 2, 4, 7 and
  // 9 in total. The last row is at 2.25 s, which a clip of 2 s wraps to 0.25 s, hence the same
  // values as the first.
  struct Frame {
    int frames;  // more, of a quarter second each
    float z, sx, alpha;
    const Sprite* shown;
  } expected[] = {
      {1, 90, 1.5f, 0.75f, &a},  // 0.25 s
      {1, 180, 2, 0.5f, &b},     // 0.5 s: a frame shows from its own time on
      {2, 360, 3, 0, nullptr},   // 1 s: every track at its last key
      {3, 360, 3, 0, nullptr},   // 1.75 s: held until the clip's end
      {2, 90, 1.5f, 0.75f, &a},  // 2.25 s: round again
  };
  for (const Frame& f : expected) {
    t.frames(f.frames, kDt);
    EXPECT_NEAR(o.localEulerAngles().z, f.z, 1e-3f) << anim.time();
    EXPECT_NEAR(o.localScale().x, f.sx, 1e-5f) << anim.time();
    EXPECT_NEAR(r.tint.a, f.alpha, 1e-5f) << anim.time();
    EXPECT_EQ(r.sprite, f.shown) << anim.time();
  }
}

TEST(Animation, KeysFromSceneFiles) {
  test::TestEngine t;
  auto& o = t.scene().create("Btn");
  // A lone number stands for a whole vector here: scale 1 becomes 1 on all three axes.
  auto& a = animate(o, {{"rotation", {{0, 0}, {0.5, {0, 0, 30}}}},
                        {"scale", {{0, 1}, {1, {2, 3}}}},
                        {"color", {{0, "#FFFFFF"}, {1, {1, 1, 1, 0}}}},
                        {"loop", false},
                        {"enabled", false}});
  EXPECT_FALSE(a.enabled());
  EXPECT_EQ(a.rotation.values[0], (Vec3{0, 0, 0}));
  EXPECT_EQ(a.rotation.values[1], (Vec3{0, 0, 30}));
  EXPECT_EQ(a.scale.values[0], (Vec3{1, 1, 1}));
  EXPECT_EQ(a.scale.values[1], (Vec3{2, 3, 1}));  // z stays 1 when left out
  EXPECT_EQ(a.color.values[1].a, 0);
  // The longest track sets the duration: rotation ends at 0.5 s, scale and color at 1 s.
  EXPECT_FLOAT_EQ(a.duration(), 1);

  const FieldInfo* position = types().find("Animation")->field("position");
  NoReferences ctx;
  ctx.object = &o;
  // Errors count keys from 0. The last case spells out its arrays because a braced pair that
  // begins with a string would turn into a JSON object.
  struct Case {
    nlohmann::json keys;
    const char* error;
  } bad[] = {
      {{{1, {0, 0}}, {0.5, {1, 1}}}, "key 1: times must rise from key to key"},
      {{{0, {0, 0}}, {1}}, "key 1: expected [time, value]"},
      {{{-1, {0, 0}}}, "key 0: the time must not be negative"},
      {{{0, "up"}}, "key 0: expected a list of 2 to 3 numbers"},
      {nlohmann::json::array({nlohmann::json::array({"0", {0, 0}})}), "key 0: expected [time, value]"},
  };
  for (const Case& c : bad) {
    try {
      position->read(a, c.keys, ctx);
      ADD_FAILURE() << c.keys.dump() << " was read";
    } catch (const FieldError& e) {
      EXPECT_STREQ(e.what(), c.error) << c.keys.dump();
    }
  }
  // Position was given no keys above, so an empty list shows that a failed read keeps nothing, not
  // even the valid keys before the bad one.
  EXPECT_EQ(position->write(a), nlohmann::json::array());
}
