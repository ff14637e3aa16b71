/*
 * Checks collider contacts, shape geometry, canvas ray hits, the collider dump and the hierarchy
 * order on small scenes built in code. The contact tests move or change objects, run frames, and
 * compare a journal to which each logged object adds a line when it is told of a contact. A
 * contact between two logged objects therefore adds two lines, one from each side. The geometry
 * tests call the shape and ray functions directly and need no frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/order.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

using Journal = std::vector<std::string>;

// Notes "self<other" for each contact its object is told of.
struct ContactLog : Behaviour {
  // Borrowed from the test. withLog sets it as soon as the component is added, before a frame can
  // report a contact.
  Journal* journal = nullptr;
  void onTriggerEnter(SceneObject& other) override {
    journal->push_back(object().name() + "<" + other.name());
  }
};

// Returns the same object, so a test can wrap the call that creates it.
SceneObject& withLog(SceneObject& o, Journal& j) {
  o.add<ContactLog>().journal = &j;
  return o;
}

SceneObject& circleAt(test::TestEngine& t, const char* name, float x, float y, float r, bool trigger) {
  auto& o = t.scene().create(name);
  o.setLocalPosition({x, y, 0});
  auto& c = o.add<CircleCollider2D>();
  c.radius = r;
  c.isTrigger = trigger;
  return o;
}

}  // namespace

// Walks the cloth through apart, touching, moved but still touching, apart and touching again.
// Only the two changes from apart to touching may add lines.
TEST(Contacts, EnterOnceWhileOverlappingAndAgainAfterSeparating) {
  test::TestEngine t;
  Journal j;
  auto& cloth = withLog(circleAt(t, "Cloth", -5, 0, 1, false), j);
  withLog(circleAt(t, "Drop", 0, 0, 0.5f, true), j);
  t.frames(2);
  EXPECT_TRUE(j.empty());
  cloth.setPosition({-1, 0, 0});  // 1 apart, the radii add up to 1.5
  t.frames(1);
  EXPECT_EQ(j, (Journal{"Cloth<Drop", "Drop<Cloth"}));
  // Still about 0.82 from the drop, within the 1.5 at which they touch, so three more frames must
  // stay silent.
  cloth.setPosition({-0.8f, 0.2f, 0});
  t.frames(3);
  EXPECT_EQ(j.size(), 2u);
  cloth.setPosition({-4, 0, 0});
  // This frame sees the two apart and so ends the contact. Without it the next move would look
  // like one unbroken overlap, and nothing would be reported.
  t.frames(1);
  cloth.setPosition({0.5f, 0, 0});
  t.frames(1);
  EXPECT_EQ(j, (Journal{"Cloth<Drop", "Drop<Cloth", "Cloth<Drop", "Drop<Cloth"}));
  // Counts touching pairs, not notices: one pair, although the journal holds four lines.
  EXPECT_EQ(physics().contactCount(), 1u);
}

// A and B overlap but neither is a trigger. C's circle and box overlap and both are triggers, but
// they belong to one object. C stands 20 away, so it can't meet the other two.
TEST(Contacts, NeedATriggerAndTwoObjects) {
  test::TestEngine t;
  Journal j;
  withLog(circleAt(t, "A", 0, 0, 1, false), j);
  withLog(circleAt(t, "B", 0.5f, 0, 1, false), j);
  auto& c = withLog(circleAt(t, "C", 20, 0, 1, true), j);
  auto& second = c.add<BoxCollider2D>();  // two colliders of one object never meet
  second.isTrigger = true;
  t.frames(2);
  EXPECT_TRUE(j.empty());
}

// Each round ends the contact in a different way and then restores the overlap, so the journal
// grows by two each time: 2, 4, 6, 8.
TEST(Contacts, RemovingDisablingOrDeactivatingEndsContacts) {
  test::TestEngine t;
  Journal j;
  auto& tool = withLog(circleAt(t, "Tool", 0, 0, 1, false), j);
  auto& drop = withLog(circleAt(t, "Drop", 0.5f, 0, 0.5f, true), j);
  t.frames(1);
  ASSERT_EQ(j.size(), 2u);

  // Each way of ending a contact, then the same overlap begins anew.
  drop.get<CircleCollider2D>()->setEnabled(false);
  // The size checked after re-enabling also covers these frames: a notice while the collider was
  // off would make it more than 4.
  t.frames(2);
  drop.get<CircleCollider2D>()->setEnabled(true);
  t.frames(1);
  EXPECT_EQ(j.size(), 4u);

  tool.setActive(false);
  t.frames(2);
  tool.setActive(true);
  t.frames(1);
  EXPECT_EQ(j.size(), 6u);

  drop.setPosition({5, 0, 0});
  t.frames(1);
  drop.setPosition({0.5f, 0, 0});
  // Removed after the move back but before a frame runs, so the new overlap is never seen with
  // this collider.
  drop.removeComponent(*drop.get<CircleCollider2D>());
  t.frames(2);
  EXPECT_EQ(j.size(), 6u);  // a removed collider meets nothing, even in its last frame
  auto& again = drop.add<CircleCollider2D>();
  again.radius = 0.5f;
  again.isTrigger = true;
  t.frames(1);
  EXPECT_EQ(j.size(), 8u);
  // The tool's circle and the new one; the removed collider must be off the list.
  EXPECT_EQ(physics().colliders().size(), 2u);

  // A handler that destroys the other object: the other is told nothing more.
  j.clear();
  // Placed 10 away from the tool and the drop, so only the victim can touch it.
  auto& bomb = withLog(circleAt(t, "Bomb", 10, 0, 1, true), j);
  struct Destroyer : Behaviour {
    void onTriggerEnter(SceneObject& other) override { other.destroy(); }
  };
  bomb.add<Destroyer>();
  auto& victim = withLog(circleAt(t, "Victim", 10.5f, 0, 1, false), j);
  (void)victim;
  t.frames(2);
  // Bomb is told first and its handler destroys the victim, so the line Victim<Bomb must not
  // follow. The object itself is gone by the end of these frames.
  EXPECT_EQ(j, Journal{"Bomb<Victim"});
  EXPECT_EQ(t.engine.find("Victim"), nullptr);
}

TEST(Contacts, CircleRadiusSetAtRunTimeTakesEffect) {
  test::TestEngine t;
  Journal j;
  auto& grow = withLog(circleAt(t, "Grow", 0, 0, 0.1f, true), j);
  withLog(circleAt(t, "Near", 2, 0, 0.5f, false), j);
  t.frames(1);
  EXPECT_TRUE(j.empty());
  // The radii first add up to 0.6, short of the distance of 2; now they add up to 2.1. The field
  // is written directly, so the next frame has to pick up the new value without being told.
  grow.get<CircleCollider2D>()->radius = 1.6f;
  t.frames(1);
  EXPECT_EQ(j.size(), 2u);
}

// The object gets its place and turn from its parent and its stretch from itself, so a shape that
// ignored either one would fail some of the points.
TEST(Shapes, FollowTheObjectsWorldTransform) {
  test::TestEngine t;
  auto& parent = t.scene().create("Parent");
  parent.setLocalPosition({2, 1, 0});
  parent.setLocalEulerAngles({0, 0, 90});
  auto& o = parent.addChild(std::make_unique<SceneObject>("Thing"));
  o.setLocalScale({2, 1, 1});
  auto& box = o.add<BoxCollider2D>();
  box.size = {2, 1};
  box.offset = {1, 0};
  auto& circle = o.add<CircleCollider2D>();
  circle.radius = 0.5f;
  // Box: local x from 0 to 2, y from -0.5 to 0.5; scaled x by 2 (0..4), then turned 90
  // degrees: world x from 1.5 to 2.5, y from 1 to 5. Circle: radius 0.5 times 2.
  struct Case {
    Vec2 p;
    bool inBox, inCircle;
  };
  // The last two points lie 0.9 from the circle's centre. They are inside only because the radius
  // follows the larger scale, 2, and becomes 1; with the y scale it would stay 0.5.
  const Case cases[] = {
      {{2, 1.1f}, true, true},   {{2, 4.9f}, true, false}, {{2.6f, 3}, false, false},
      {{1.4f, 3}, false, false}, {{2, 0.1f}, false, true}, {{2.9f, 1}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
    EXPECT_EQ(box.containsPoint(c.p), c.inBox);
    EXPECT_EQ(circle.containsPoint(c.p), c.inCircle);
  }
  // No frame has run since the objects were made, so the query must work from their present
  // transforms. It gives the object that owns the collider, or null where there is none.
  EXPECT_EQ(physics().pointHit({2, 4.5f}), &o);
  EXPECT_EQ(physics().pointHit({0, 0}), nullptr);
}

TEST(Shapes, OverlapTests) {
  // Describes a box by its centre and two half axes: u and v point along its turned sides and are
  // as long as half of each side.
  auto box = [](Vec2 c, Vec2 half, float degrees) {
    float a = degrees * kDegToRad;
    WorldShape s;
    s.center = c;
    s.u = Vec2{std::cos(a), std::sin(a)} * half.x;
    s.v = Vec2{-std::sin(a), std::cos(a)} * half.y;
    return s;
  };
  auto circle = [](Vec2 c, float r) {
    WorldShape s;
    s.kind = WorldShape::Kind::Circle;
    s.center = c;
    s.radius = r;
    return s;
  };
  struct Case {
    const char* what;
    WorldShape a, b;
    bool overlap;
  };
  // A square of half side 1 turned by 45 degrees reaches 1.414 along x. The second box starts at
  // 1.3 in the hit and at 1.5 in the miss. The circle off the corner is 0.8 away on both axes,
  // about 1.13 in all, so it misses with radius 1 although the bounds of the two overlap. Touching
  // edges count as an overlap.
  const Case cases[] = {
      {"boxes apart", box({0, 0}, {1, 1}, 0), box({2.1f, 0}, {1, 1}, 0), false},
      {"boxes touching", box({0, 0}, {1, 1}, 0), box({2, 0}, {1, 1}, 0), true},
      {"turned box reaches with its corner", box({0, 0}, {1, 1}, 45), box({2.3f, 0}, {1, 1}, 0), true},
      {"turned box's corner falls short", box({0, 0}, {1, 1}, 45), box({2.5f, 0}, {1, 1}, 0), false},
      {"circle off a box's corner", box({0, 0}, {1, 1}, 0), circle({1.8f, 1.8f}, 1), false},
      {"circle on a box's side", box({0, 0}, {1, 1}, 0), circle({1.8f, 0}, 1), true},
      {"circle inside a turned box", box({0, 0}, {3, 1}, 90), circle({0, 2}, 0.2f), true},
      {"circles apart", circle({0, 0}, 1), circle({2.01f, 0}, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(overlaps(c.a, c.b), c.overlap);
    // Tried both ways round, since the answer must not depend on which shape comes first.
    EXPECT_EQ(overlaps(c.b, c.a), c.overlap);
  }
}

TEST(CanvasRay, TextureCoordinateOfATurnedMovedQuad) {
  test::TestEngine t;
  auto& canvas = t.scene().create("Canvas");
  canvas.layer = 8;
  canvas.setLocalPosition({2, 1, 0});
  canvas.setLocalEulerAngles({0, 0, 90});
  canvas.add<QuadCollider3D>().size = {4, 2};
  Vec2 uv;
  SceneObject* hit = nullptr;
  // The quad's local x runs up the screen after the turn, its local y to the left.
  struct Case {
    Vec2 world, uv;
  };
  // For (2.9, -0.9) the offset from the centre is (0.9, -1.9). Undoing the turn gives local (-1.9,
  // -0.9); divided by the size (4, 2) and moved by a half, that is (0.025, 0.05).
  const Case cases[] = {{{2, 1}, {0.5f, 0.5f}},
                        {{2.9f, -0.9f}, {0.025f, 0.05f}},
                        {{1.1f, 2.9f}, {0.975f, 0.95f}},
                        {{2.5f, 2}, {0.75f, 0.25f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.world.x << ", " << c.world.y);
    Vec2 screen = camera().worldToScreen({c.world.x, c.world.y, 0}).xy();
    ASSERT_TRUE(raycastQuad(screen, 1 << 8, uv, hit));
    EXPECT_EQ(hit, &canvas);
    EXPECT_NEAR(uv.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(uv.y, c.uv.y, 1e-4f);
  }
  Vec2 centre = camera().worldToScreen({2, 1, 0}).xy();
  EXPECT_FALSE(raycastQuad(centre, 1 << 3, uv, hit));  // not in the mask
  // The mask accepts every layer here, so the miss comes from the position alone: the turned quad
  // spans x from 1 to 3.
  EXPECT_FALSE(raycastQuad(camera().worldToScreen({5, 1, 0}).xy(), ~0, uv, hit));

  // The nearest of two quads, under a perspective camera and a quad turned about y.
  camera().orthographic = false;
  auto& front = t.scene().create("Front");
  front.layer = 8;
  front.setLocalPosition({2, 1, -2});
  front.setLocalEulerAngles({0, 180, 0});  // seen from behind: u runs the other way
  front.add<QuadCollider3D>().size = {4, 4};
  // The ray through the canvas point (2.9, 2, 0) crosses z = -2 at (2.32, 1.6).
  Vec2 screen = camera().worldToScreen({2.9f, 2, 0}).xy();
  ASSERT_TRUE(raycastQuad(screen, ~0, uv, hit));
  EXPECT_EQ(hit, &front);
  // The hit is 0.32 right of the quad's centre, which the half turn makes -0.32 in local x: -0.32
  // / 4 + 0.5 is 0.42. The height is unaffected: 0.6 / 4 + 0.5 is 0.65.
  EXPECT_NEAR(uv.x, 0.42f, 1e-3f);
  EXPECT_NEAR(uv.y, 0.65f, 1e-3f);
  front.layer = 1;
  // The front quad is still nearer, but its layer is now outside the mask, so the same ray must
  // pass it and reach the canvas.
  ASSERT_TRUE(raycastQuad(screen, 1 << 8, uv, hit));
  EXPECT_EQ(hit, &canvas);
  EXPECT_NEAR(uv.x, 0.75f, 1e-3f);
  EXPECT_NEAR(uv.y, 0.05f, 1e-3f);
}

TEST(Colliders, DumpListsAllOfAnObjectsCollidersOnce) {
  test::TestEngine t;
  auto& o = t.scene().create("Button");
  o.add<BoxCollider2D>().size = {1, 2};
  auto& c = o.add<CircleCollider2D>();
  c.radius = 0.25f;
  c.isTrigger = true;
  nlohmann::json entry;
  // All parts write into one entry, so the second collider has to join the first in the list and
  // not replace it.
  for (auto& part : o.components()) part->dumpPart(entry);
  EXPECT_EQ(entry["colliders"], nlohmann::json::parse(R"([
      {"type": "BoxCollider2D", "size": [1, 2], "isTrigger": false},
      {"type": "CircleCollider2D", "radius": 0.25, "isTrigger": true}])"));
}

// The expected order puts the persistent scene first, then each root followed by its children,
// before the next root.
TEST(HierarchyOrder, ScenesThenParentsThenSiblings) {
  test::TestEngine t;
  auto& a = t.scene().create("A");
  auto& a1 = a.addChild(std::make_unique<SceneObject>("A1"));
  auto& a2 = a.addChild(std::make_unique<SceneObject>("A2"));
  auto& b = t.scene().create("B");
  auto& kept = t.engine.persistentScene().create("Kept");
  const SceneObject* expected[] = {&kept, &a, &a1, &a2, &b};
  std::vector<uint32_t> earlier, later;
  // Compares neighbours only. Both directions are checked, so two paths that came out equal would
  // fail as well.
  for (size_t i = 0; i + 1 < std::size(expected); ++i) {
    hierarchyPath(*expected[i], earlier);
    hierarchyPath(*expected[i + 1], later);
    EXPECT_TRUE(hierarchyBefore(earlier, later)) << expected[i]->name();
    EXPECT_FALSE(hierarchyBefore(later, earlier)) << expected[i]->name();
  }
}
