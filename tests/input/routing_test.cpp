#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

using Journal = std::vector<std::string>;

// Notes every pointer hook it gets as "id:hook"; `onDownDo` runs inside onPointerDown.
struct PointerLog : Behaviour {
  Journal* journal = nullptr;
  std::string id;
  std::function<void(PointerLog&)> onDownDo, onDragDo;
  void note(const char* hook) { journal->push_back(id + ":" + hook); }
  void onPointerDown() override {
    note("down");
    if (onDownDo) onDownDo(*this);
  }
  void onDrag() override {
    note("drag");
    if (onDragDo) onDragDo(*this);
  }
  void onPointerUp() override { note("up"); }
  void onTap() override { note("tap"); }
};

PointerLog& logOn(SceneObject& o, Journal& j, std::string id) {
  auto& l = o.add<PointerLog>();
  l.journal = &j;
  l.id = std::move(id);
  return l;
}

// A world object with a 2 x 2 box at (x, y).
SceneObject& boxAt(test::TestEngine& t, const char* name, float x, float y) {
  auto& o = t.scene().create(name);
  o.setLocalPosition({x, y, 0});
  o.add<BoxCollider2D>().size = {2, 2};
  return o;
}

// A UI element of 200 x 100 reference pixels centred on a screen point (1920 x 1080).
SceneObject& uiAt(test::TestEngine& t, const char* name, Vec2 screen) {
  auto& o = t.scene().create(name);
  auto& r = o.add<RectTransform>();
  r.anchorMin = r.anchorMax = {0, 0};
  r.anchoredPosition = screen;
  r.size = {200, 100};
  return o;
}

Vec2 screenOf(float x, float y) {
  return camera().worldToScreen({x, y, 0}).xy();
}

struct Pointer {
  test::TestEngine& t;
  Vec2 at;
  void down(Vec2 p) { feed(p, true); }
  void hold(int frames = 1) { t.frames(frames); }
  void move(Vec2 p) { feed(p, true); }
  void up(Vec2 p) { feed(p, false); }
  void up() { feed(at, false); }
  void hover(Vec2 p) { feed(p, false); }
  void feed(Vec2 p, bool isDown) {
    at = p;
    input().feedPointer(p, isDown);
    t.frames(1);
  }
};

}  // namespace

TEST(Routing, PressDragsEveryFrameWhileHeldThenUpAndTap) {
  test::TestEngine t;
  Journal j;
  auto& tool = boxAt(t, "Tool", 1, 1);
  logOn(tool, j, "tool");
  Pointer p{t};
  p.down(screenOf(1.5f, 0.5f));
  EXPECT_EQ(j, Journal{"tool:down"});  // no drag in the frame of the press
  EXPECT_EQ(input().pressedObject(), &tool);
  p.hold(3);  // without moving
  p.up();
  EXPECT_EQ(j, (Journal{"tool:down", "tool:drag", "tool:drag", "tool:drag", "tool:up", "tool:tap"}));
  EXPECT_EQ(input().pressedObject(), nullptr);
  t.frames(2);
  EXPECT_EQ(j.size(), 6u);
}

TEST(Routing, ReleaseAwayFromThePressedObjectIsNoTap) {
  test::TestEngine t;
  Journal j;
  logOn(boxAt(t, "A", -3, 0), j, "a");
  logOn(boxAt(t, "B", 3, 0), j, "b");
  Pointer p{t};
  p.down(screenOf(-3, 0));
  p.move(screenOf(3, 0));
  p.up();  // over B, which was not pressed
  EXPECT_EQ(j, (Journal{"a:down", "a:drag", "a:up"}));
  // Away and back again before the release is a tap.
  j.clear();
  p.down(screenOf(-3, 0));
  p.move(screenOf(0, 4));
  p.move(screenOf(-3, 0.5f));
  p.up();
  EXPECT_EQ(j, (Journal{"a:down", "a:drag", "a:drag", "a:up", "a:tap"}));
  // A press on nothing reaches nobody.
  j.clear();
  p.down(screenOf(0, -4));
  p.move(screenOf(3, 0));
  p.up();
  EXPECT_TRUE(j.empty());
}

TEST(Routing, TopmostBySortingOrderThenHierarchyOrder) {
  struct Case {
    const char* what;
    int orderA, orderB;  // INT_MIN: no sprite renderer (counts as 0)
    bool bUnderA;        // B a child of A instead of a later root
    const char* expected;
  };
  const Case cases[] = {
      {"higher sorting order wins though earlier", 5, 2, false, "A"},
      {"equal orders: later root wins", 3, 3, false, "B"},
      {"equal orders: child drawn after its parent", 0, 0, true, "B"},
      {"no renderer counts as 0", INT_MIN, -1, false, "A"},
      {"no renderer ties with 0, later wins", 0, INT_MIN, false, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestEngine t;
    Journal j;
    auto& a = boxAt(t, "A", 0, 0);
    SceneObject* bp;
    if (c.bUnderA) {
      bp = &a.addChild(std::make_unique<SceneObject>("B"));
      bp->add<BoxCollider2D>().size = {2, 2};
    } else {
      bp = &boxAt(t, "B", 0.5f, 0);
    }
    if (c.orderA != INT_MIN) a.add<SpriteRenderer>().sortingOrder = c.orderA;
    if (c.orderB != INT_MIN) bp->add<SpriteRenderer>().sortingOrder = c.orderB;
    logOn(a, j, "A");
    logOn(*bp, j, "B");
    Pointer p{t};
    p.down(screenOf(0.25f, 0));
    p.up();
    EXPECT_EQ(j, (Journal{std::string(c.expected) + ":down", std::string(c.expected) + ":up",
                          std::string(c.expected) + ":tap"}));
  }
}

TEST(Routing, UIElementTakesThePressBeforeTheWorld) {
  test::TestEngine t;
  Journal j;
  auto& world = boxAt(t, "World", 0, 0);
  logOn(world, j, "world");
  Vec2 centre = screenOf(0, 0);
  auto& button = uiAt(t, "Button", centre);
  button.add<Button>();
  logOn(button, j, "button");
  Pointer p{t};
  p.hover(centre + Vec2{300, 0});
  EXPECT_FALSE(input().pointerOverUI());
  p.down(centre);
  EXPECT_TRUE(input().pointerOverUI());
  p.up();
  EXPECT_EQ(j, (Journal{"button:down", "button:up", "button:tap"}));
  EXPECT_EQ(input().selectedUI(), &button);

  // What catches the pointer: an interactable button, or an image marked as a target.
  struct Case {
    const char* what;
    bool interactable, withImage, raycastTarget;
    const char* expected;
  };
  const Case cases[] = {
      {"non-interactable button alone lets the press through", false, false, false, "world"},
      {"non-interactable button with an image still blocks", false, true, true, "button"},
      {"image that is no target lets the press through", false, true, false, "world"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    button.get<Button>()->interactable = c.interactable;
    if (auto* old = button.get<Image>()) button.removeComponent(*old);
    t.frames(1);
    if (c.withImage) button.add<Image>().raycastTarget = c.raycastTarget;
    j.clear();
    p.down(centre);
    p.up();
    EXPECT_EQ(j.front(), std::string(c.expected) + ":down");
  }
  // A press elsewhere clears the selection.
  EXPECT_EQ(input().selectedUI(), nullptr);
}

TEST(Routing, SelectedUIIsTheLastElementPressedAndIconsPressTheirButton) {
  test::TestEngine t;
  Journal j;
  auto& settings = uiAt(t, "Settings", {200, 200});
  settings.add<Button>();
  auto& icon = settings.addChild(std::make_unique<SceneObject>("Icon"));
  icon.add<RectTransform>().size = {50, 50};
  icon.add<Image>();
  auto& panel = uiAt(t, "Panel", {800, 200});
  panel.add<Image>();
  logOn(settings, j, "settings");
  Pointer p{t};
  p.down({200, 200});  // on the icon, inside the button
  EXPECT_EQ(input().selectedUI(), &settings);
  p.up();
  EXPECT_EQ(j, (Journal{"settings:down", "settings:up", "settings:tap"}));
  p.down({800, 200});
  p.up();
  EXPECT_EQ(input().selectedUI(), &panel);
  p.down({1500, 900});
  EXPECT_EQ(input().selectedUI(), nullptr);
  p.up();
}

TEST(Routing, RemovedComponentsStopAndAddedOnesJoinThePress) {
  test::TestEngine t;
  Journal j;
  auto& tool = boxAt(t, "Tool", 0, 0);
  auto& first = logOn(tool, j, "first");
  first.onDragDo = [&](PointerLog& self) {
    // The stage's usual ending: the tool component removes itself and the collider.
    self.object().removeComponent(*self.object().get<BoxCollider2D>());
    self.object().removeComponent(self);
    self.onDragDo = nullptr;
    logOn(self.object(), j, "late");
  };
  Pointer p{t};
  p.down(screenOf(0, 0));
  p.hold(2);
  p.up();
  // The late one joins from the next frame; with the collider gone there is no tap.
  EXPECT_EQ(j, (Journal{"first:down", "first:drag", "late:drag", "late:up"}));

  // A component disabled during the press skips the rest; a destroyed object ends it.
  j.clear();
  auto& other = boxAt(t, "Other", 3, 0);
  auto& quiet = logOn(other, j, "quiet");
  logOn(other, j, "loud");
  p.down(screenOf(3, 0));
  quiet.setEnabled(false);
  p.hold();
  other.destroy();
  p.hold();
  p.up();
  EXPECT_EQ(j, (Journal{"quiet:down", "loud:down", "loud:drag"}));
  EXPECT_EQ(input().pressedObject(), nullptr);
}

TEST(Routing, PressOnAnInactiveOrHiddenObjectFindsWhatIsUnder) {
  test::TestEngine t;
  Journal j;
  auto& back = boxAt(t, "Back", 0, 0);
  logOn(back, j, "back");
  auto& front = boxAt(t, "Front", 0, 0);
  front.add<SpriteRenderer>().sortingOrder = 10;
  logOn(front, j, "front");
  front.setActive(false);
  Pointer p{t};
  p.down(screenOf(0, 0));
  p.up();
  front.setActive(true);
  front.get<BoxCollider2D>()->setEnabled(false);
  p.down(screenOf(0, 0));
  p.up();
  EXPECT_EQ(j, (Journal{"back:down", "back:up", "back:tap", "back:down", "back:up", "back:tap"}));
}

TEST(Routing, PressEndsWhenItsReleaseFellInAPause) {
  test::TestEngine t;
  Journal j;
  logOn(boxAt(t, "Tool", 0, 0), j, "tool");
  Pointer p{t};
  p.down(screenOf(0, 0));
  t.engine.setPaused(PauseReason::Advertisement, true);  // a full-screen card comes up mid-drag
  p.hold();
  p.up();
  t.engine.setPaused(PauseReason::Advertisement, false);
  t.frames(2);
  EXPECT_EQ(j, (Journal{"tool:down", "tool:up"}));
  // Released and pressed again during the pause: to routing the finger never lifted.
  j.clear();
  p.down(screenOf(0, 0));
  t.engine.setPaused(PauseReason::Advertisement, true);
  p.up();
  p.down(screenOf(0, 0));
  t.engine.setPaused(PauseReason::Advertisement, false);
  p.hold();
  EXPECT_EQ(j, (Journal{"tool:down", "tool:drag"}));
}

// Events the device delivers between two frames all reach the game, in order, one change
// of the button per frame: a click quicker than a frame is a tap like any other.
TEST(Routing, EveryPressAndReleaseBetweenTwoFramesReachesTheGameInOrder) {
  test::TestEngine t;
  Journal j;
  Vec2 a = screenOf(-3, 0), b = screenOf(3, 0), nothing = screenOf(0, -4);
  logOn(boxAt(t, "A", -3, 0), j, "a");
  logOn(boxAt(t, "B", 3, 0), j, "b");
  struct Event {
    Vec2 at;
    bool down;
  };
  struct Case {
    const char* what;
    std::vector<Event> events;  // all fed before one frame
    Journal expected;           // after that frame and as many more as it takes
  };
  const Case cases[] = {
      {"a click", {{a, true}, {a, false}}, {"a:down", "a:up", "a:tap"}},
      {"a click that moved off before the release", {{a, true}, {b, false}}, {"a:down", "a:up"}},
      {"two clicks on two objects",
       {{a, true}, {a, false}, {b, true}, {b, false}},
       {"a:down", "a:up", "a:tap", "b:down", "b:up", "b:tap"}},
      {"a press where it was, not where it moved to",
       {{nothing, true}, {a, true}, {a, false}, {b, true}, {b, false}},
       {"b:down", "b:up", "b:tap"}},
      {"moves between the press and the release",
       {{a, true}, {b, true}, {a, true}, {a, false}},
       {"a:down", "a:up", "a:tap"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    j.clear();
    for (const Event& e : c.events) input().feedPointer(e.at, e.down);
    t.frames(int(c.events.size()) + 1);
    EXPECT_EQ(j, c.expected);
  }

  // A press and a release of the back key between two frames is one press too.
  int presses = 0;
  input().feedBack(true);
  input().feedBack(false);
  for (int i = 0; i < 3; ++i) {
    t.frames(1);
    presses += input().backPressed();
  }
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(input().backHeld());
}

// A modal card pauses the game and alone takes the pointer and the back key, in the
// paused frames; with another reason to pause on top, nothing is routed.
TEST(Routing, AModalCardAloneTakesThePointerAndTheBackKey) {
  test::TestEngine t;
  Journal j;
  logOn(boxAt(t, "World", 0, 0), j, "world");
  Vec2 behindAt{300, 300}, cardAt{1200, 300};
  auto& behind = uiAt(t, "Behind", behindAt);
  behind.add<Button>();
  logOn(behind, j, "behind");
  auto& root = t.scene().create("Modal");
  auto& card = root.addChild(std::make_unique<SceneObject>("Card"));
  auto& r = card.add<RectTransform>();
  r.anchorMin = r.anchorMax = {0, 0};
  r.anchoredPosition = cardAt;
  r.size = {200, 100};
  card.add<Button>();
  logOn(card, j, "card");
  int backs = 0;
  Pointer p{t};
  input().beginModal(root, [&] { ++backs; });
  EXPECT_TRUE(t.engine.pausedOnlyFor(PauseReason::Modal));

  for (Vec2 at : {behindAt, screenOf(0, 0), cardAt}) {
    p.down(at);
    p.up();
  }
  EXPECT_EQ(j, (Journal{"card:down", "card:up", "card:tap"}));

  t.engine.setPaused(PauseReason::Away, true);
  j.clear();
  p.down(cardAt);
  p.up();
  input().feedBack(true);
  t.frames(1);
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(backs, 0);
  input().feedBack(false);
  t.engine.setPaused(PauseReason::Away, false);
  t.frames(1);

  input().feedBack(true);
  t.frames(3);
  EXPECT_EQ(backs, 1);
  EXPECT_FALSE(input().backHeld()) << "the card's back key is not the game's while held";
  input().feedBack(false);
  t.frames(1);

  input().endModal();
  t.frames(1);
  EXPECT_FALSE(t.engine.paused());
  input().feedBack(true);
  t.frames(1);
  EXPECT_TRUE(input().backPressed());
  input().feedBack(false);
  j.clear();
  p.down(behindAt);
  p.up();
  EXPECT_EQ(j, (Journal{"behind:down", "behind:up", "behind:tap"}));
}
