// Every tool of every stage as a child meets it: each visit's scenario is played once to
// find the moments a tool arrives (its drag component appears), then played again up to
// just before each arrival, where the test takes over the finger.
//
// - A tool caught as it lands follows the finger from the press it was caught with.
// - Pressing a waiting tool's art, or the art of what it carries, picks up that tool and
//   no other.
// - Every collider a finger may press is big enough for a child's finger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/scenario.h"
#include "laptop/laptop_scene2.h"
#include "laptop/laptop_scene5.h"
#include "laptop/laptop_scene6.h"
#include "phone/mobile_scene3.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "stage/tool_drag.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

constexpr float kFrame = 1.0f / 60;
// The smallest hit area across, in world units: 11 mm on a 6.5-inch phone of 2340 x 1080
// pixels, whose 1080 rows show the 10 units of the view's height.
constexpr float kFingerSize = 1.6f;

// A stage as the paths reach it: its scene and the scenario that plays it.
struct Visit {
  const char* scene;
  const char* scenario;
};
const Visit kVisits[] = {
    {"LaptopScene1", "LaptopScene1"},
    {"LaptopScene2", "LaptopScene2"},
    {"LaptopScene4", "LaptopScene4"},
    {"LaptopScene5", "LaptopScene5"},
    {"LaptopScene6", "LaptopScene6"},
    {"LaptopScene7", "LaptopScene7"},
    {"MobileProcessScene1", "MobileProcessScene1"},
    {"MobileProcessScene2", "MobileProcessScene2"},
    {"MobileProcessScene2", "MobileProcessScene2_second"},
    {"MobileProcessScene3", "MobileProcessScene3"},
    {"MobileProcessScene3", "MobileProcessScene3_second"},
    {"MobileProcessScene4", "MobileProcessScene4"},
    {"MobileProcessScene6", "MobileProcessScene6"},
};

template <class F>
void forEachObject(Engine& engine, F&& f) {
  for (auto& scene : engine.scenes()) scene->forEach(f);
}

ToolDrag* dragOf(SceneObject& o) {
  for (auto& c : o.components())
    if (auto* d = dynamic_cast<ToolDrag*>(c.get()); d && !c->removed()) return d;
  return nullptr;
}

// Whether a finger does something here: a drag (a tool, a screw to turn) or a tap.
bool touchable(SceneObject& o) {
  for (auto& c : o.components()) {
    Component* p = c.get();
    if (!p->removed() &&
        (dynamic_cast<DragEvents*>(p) || dynamic_cast<KeyBoardBtn*>(p) || dynamic_cast<LaptopScene5Btn*>(p) ||
         dynamic_cast<LaptopScene6Btn*>(p) || dynamic_cast<MobileScene3Btn*>(p)))
      return true;
  }
  return false;
}

// A visit's scenario, played a frame at a time.
struct Play {
  test::StageFixture f;
  app::ScenarioRunner runner;
  int frame = 0;
  explicit Play(const Visit& v)
      : f(v.scene),
        runner(app::loadScenario(std::string(GC_SOURCE_DIR) + "/scenarios/" + v.scenario + ".txt"),
               f.engine(), kFrame) {}
  // One frame of the scenario; false once it is over.
  bool step() {
    auto state = runner.step();
    EXPECT_NE(state, app::ScenarioRunner::State::Failed) << (runner.error() ? runner.error()->what() : "");
    if (state != app::ScenarioRunner::State::Running || frame > 60 * 150) return false;
    f.engine().step(kFrame);
    ++frame;
    return true;
  }
};

// A tool takes its drag component (or a part its tap) at the end of frame `frame` of
// the scenario.
struct Arrival {
  std::string tool;
  int frame;
  bool drag;
};

std::vector<Arrival> arrivalsOf(const Visit& v, std::set<std::string>* small = nullptr) {
  Play p(v);
  std::vector<Arrival> found;
  std::set<const SceneObject*> had;
  while (p.step()) {
    std::set<const SceneObject*> has;
    forEachObject(p.f.engine(), [&](SceneObject& o) {
      if (!o.activeInHierarchy()) return;
      if (touchable(o)) {
        has.insert(&o);
        if (!had.contains(&o)) found.push_back({o.name(), p.frame, dragOf(o) != nullptr});
      }
      if (!small || !touchable(o)) return;
      for (auto& c : o.components()) {
        auto* collider = dynamic_cast<Collider2D*>(c.get());
        if (!collider || collider->removed() || !collider->isActiveAndEnabled() || collider->isTrigger)
          continue;
        WorldShape s = collider->worldShape();
        float across = s.kind == WorldShape::Kind::Circle
                           ? 2 * s.radius
                           : 2 * std::min(std::hypot(s.u.x, s.u.y), std::hypot(s.v.x, s.v.y));
        if (across >= kFingerSize - 1e-4f) continue;
        std::ostringstream line;
        line << p.f.engine().activeSceneName() << " \"" << o.path() << "\": " << across << " across";
        small->insert(line.str());
      }
    });
    had = std::move(has);
  }
  return found;
}

Vec2 colliderCentre(SceneObject& tool) {
  for (auto& c : tool.components())
    if (auto* collider = dynamic_cast<Collider2D*>(c.get());
        collider && !c->removed() && !collider->isTrigger)
      return collider->worldShape().center;
  ADD_FAILURE() << "\"" << tool.path() << "\" has no collider";
  return tool.position().xy();
}

// The visit replayed up to `framesEarly` frames before the arrival; the finger is lifted.
void replayTo(Play& p, const Arrival& a, int framesEarly) {
  while (p.frame < a.frame - framesEarly && p.step()) {
  }
  if (input().pointerHeld()) p.f.release();
}

// Points of an object's art that show (alpha over a half), in world units, about a tenth
// of a unit apart; a sprite that is not drawn (hidden, transparent) has none.
std::vector<Vec2> artPoints(SceneObject& o) {
  std::vector<Vec2> points;
  auto* r = o.get<SpriteRenderer>();
  if (!r || !r->isActiveAndEnabled() || !r->sprite || !r->sprite->texture || r->tint.a < 0.5f ||
      r->drawMode != DrawMode::Simple)
    return points;
  const Sprite& s = *r->sprite;
  std::vector<uint8_t> rgba(size_t(s.width) * s.height * 4);
  s.texture->getPixels(s.x, s.y, s.width, s.height, rgba.data());
  Vec2 lo, hi;
  r->localBounds(lo, hi);
  Vec2 wlo, whi;
  r->worldBounds(wlo, whi);
  int across = std::max(2, int(std::max(whi.x - wlo.x, whi.y - wlo.y) / 0.1f));
  for (int j = 0; j < across; ++j)
    for (int i = 0; i < across; ++i) {
      float u = (float(i) + 0.5f) / float(across), v = (float(j) + 0.5f) / float(across);
      int px = std::min(s.width - 1, int(u * float(s.width))),
          py = std::min(s.height - 1, int(v * float(s.height)));
      if (rgba[(size_t(py) * s.width + px) * 4 + 3] < 128) continue;
      Vec3 local{lo.x + (hi.x - lo.x) * u, lo.y + (hi.y - lo.y) * v, 0};
      points.push_back(o.toWorld(local).xy());
    }
  return points;
}

void collectArt(SceneObject& o, std::vector<Vec2>& points) {
  if (!o.activeInHierarchy()) return;
  std::vector<Vec2> own = artPoints(o);
  points.insert(points.end(), own.begin(), own.end());
  for (auto& c : o.children()) collectArt(*c, points);
}

}  // namespace

// The finger comes down on the tool a few frames before it settles and stays there; the
// tool then follows it from where it landed, and goes back to its place when let go.
TEST(ToolArrivals, AToolCaughtAsItLandsFollowsTheFingerAtOnce) {
  for (const Visit& v : kVisits) {
    std::vector<Arrival> found = arrivalsOf(v);
    EXPECT_FALSE(found.empty()) << v.scenario;
    for (const Arrival& a : found)
      for (int early : {2, 12}) {
        if (!a.drag) continue;
        SCOPED_TRACE(std::string(v.scenario) + ": " + a.tool + " at frame " + std::to_string(a.frame) +
                     ", caught " + std::to_string(early) + " frames early");
        Play p(v);
        replayTo(p, a, early);
        SceneObject& tool = p.f.obj(a.tool);
        Vec2 finger = colliderCentre(tool);
        p.f.press(finger);
        ASSERT_EQ(input().pressedObject(), &tool) << "the press missed the tool";
        ToolDrag* drag = nullptr;
        for (int i = 0; i < 120 && !(drag = dragOf(tool)); ++i) p.f.hold();
        ASSERT_TRUE(drag) << "the tool never arrived";
        int downs = 0, ups = 0;
        drag->ActionDownEvent.add([&] { ++downs; });
        drag->ActionUpEvent.add([&] { ++ups; });
        Vec3 place = tool.position();
        p.f.hold();  // the component's first frame: it takes the press, and the tool stays
        EXPECT_EQ(downs, 1) << "the press step ran " << downs << " times";
        EXPECT_NEAR(tool.position().x, place.x, 1e-3f);
        EXPECT_NEAR(tool.position().y, place.y, 1e-3f);

        const Vec2 by{-0.3f, 0.3f};
        p.f.dragTo(finger + by, 6);
        EXPECT_EQ(downs, 1) << "the press step ran " << downs << " times";
        EXPECT_NEAR(tool.position().x, place.x + by.x, 1e-3f);
        EXPECT_NEAR(tool.position().y, place.y + by.y, 1e-3f);

        p.f.release();
        EXPECT_EQ(ups, 1);
        EXPECT_NEAR(tool.position().x, place.x, 1e-3f);
        EXPECT_NEAR(tool.position().y, place.y, 1e-3f);
      }
  }
}

// Once a tool waits at its place, a press anywhere on its art or on the art of what it
// carries (the pliers' new screen, a part) reaches that tool, and not a neighbour whose
// hit area reaches over it; the same for a part waiting for a tap or a turn.
TEST(ToolArrivals, PressingAWaitingToolOrWhatItCarriesPicksUpThatTool) {
  for (const Visit& v : kVisits)
    for (const Arrival& a : arrivalsOf(v)) {
      SCOPED_TRACE(std::string(v.scenario) + ": " + a.tool);
      Play p(v);
      replayTo(p, a, -2);
      // At four moments of the phone tools' wobble (a fifth of a second each way), every
      // tool waiting then, the one that arrived among them.
      for (int moment = 0; moment < 4; ++moment) {
        if (moment > 0) p.f.hold(3);
        std::vector<SceneObject*> waiting;
        forEachObject(p.f.engine(), [&](SceneObject& o) {
          if (o.activeInHierarchy() && touchable(o)) waiting.push_back(&o);
        });
        for (SceneObject* tool : waiting) {
          std::vector<Vec2> art;
          collectArt(*tool, art);
          EXPECT_FALSE(art.empty()) << tool->name() << " shows nothing";
          int missed = 0;
          std::map<std::string, int> takenBy;
          Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
          for (Vec2 point : art) {
            SceneObject* hit = physics().pointHit(point);
            if (hit == tool) continue;
            ++missed;
            ++takenBy[hit ? hit->name() : "nothing"];
            lo = {std::min(lo.x, point.x), std::min(lo.y, point.y)};
            hi = {std::max(hi.x, point.x), std::max(hi.y, point.y)};
          }
          std::ostringstream by;
          for (auto& [name, n] : takenBy) by << " " << name << " (" << n << ")";
          EXPECT_EQ(missed, 0) << tool->name() << ": " << missed << " of " << art.size()
                               << " points of its art reach" << by.str() << ", within (" << lo.x << ", "
                               << lo.y << ") .. (" << hi.x << ", " << hi.y << "), " << 3 * moment
                               << " frames on";
        }
      }
    }
}

// Whatever a child presses (a tool, a seated screw, the keyboard, the meter's switch) is
// at least a finger across at every moment of every stage.
TEST(ToolArrivals, EveryPressableColliderIsAFingerAcross) {
  std::set<std::string> small;
  for (const Visit& v : kVisits) arrivalsOf(v, &small);
  std::ostringstream all;
  for (const std::string& s : small) all << "\n  " << s;
  EXPECT_TRUE(small.empty()) << "smaller than " << kFingerSize << " units:" << all.str();
}
