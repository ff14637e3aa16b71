#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "tests/support/test_engine.h"

using namespace gc;
namespace fs = std::filesystem;

namespace {

// Only the resolution differs from the usual test options, so the fixed seed and in-memory
// settings stay.
EngineOptions screen(int w, int h) {
  EngineOptions o = test::TestEngine::defaults();
  o.screenWidth = w;
  o.screenHeight = h;
  return o;
}

// Where the two anchors differ, size is added to the span between them: anchors 0 to 1 with size 0
// fill the whole parent on that axis.
RectTransform& element(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
  auto& r = o.add<RectTransform>();
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  r.pivot = pivot;
  r.anchoredPosition = pos;
  r.size = size;
  return r;
}

// The tolerance absorbs float rounding from scales such as 768 / 1080.
void expectRect(const PixelRect& r, PixelRect e) {
  EXPECT_NEAR(r.x, e.x, 0.01f);
  EXPECT_NEAR(r.y, e.y, 0.01f);
  EXPECT_NEAR(r.width, e.width, 0.01f);
  EXPECT_NEAR(r.height, e.height, 0.01f);
}

PixelRect scaled(PixelRect r, float s) {
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

// A behaviour whose operation a button binds to.
struct ClickCounter : Behaviour {
  int count = 0;
  std::string last;
  void Count() { ++count; }
  void Say(const std::string& s) { last = s; }
};

// The static flag outlives each test, so the type is added once per process. Each test that needs
// it calls this itself and so can run alone or in any order.
void registerClickCounter() {
  static bool done = false;
  if (done) return;
  done = true;
  types().add<ClickCounter>("ClickCounter").op("Count", &ClickCounter::Count).op("Say", &ClickCounter::Say);
}

// Call registerClickCounter first: the type found here is used without a check. The text is the
// argument handed to Say; Count takes none.
Binding bind(SceneObject& o, const char* op, std::string text = {}) {
  const TypeInfo* type = types().find("ClickCounter");
  return Binding{&o, type, type->operation(op), std::move(text), 0};
}

// Each pointer state gets a frame of its own: pressed at down, still held at up, then released at
// up. With different points this is a drag.
void tapAt(test::TestEngine& t, Vec2 down, Vec2 up) {
  input().feedPointer(down, true);
  t.frames(1);
  input().feedPointer(up, true);
  t.frames(1);
  input().feedPointer(up, false);
  t.frames(1);
}

}  // namespace

TEST(Anchoring, CornersEdgesCentreAndChildrenOnThreeScreens) {
  // Expected rectangles in reference pixels, bottom left origin; the canvas is 1080
  // high and as wide as the screen's aspect makes it.
  struct Case {
    int w, h;
    float canvasWidth;
    // All but child are placed against the canvas; child sits inside topRight, 10 pixels in from
    // its bottom left corner, so 1760 becomes 1770.
    PixelRect topRight, bar, child, bottomLeft, centre;
  };
  // Canvas width is screen width * 1080 / height, so 1024 x 768 gives 1440. There the top right
  // box starts at 1440 - 40 - 120 = 1280, while its y stays 1080 - 40 - 120 = 920 on each screen.
  const Case cases[] = {
      {1920,
       1080,
       1920,
       {1760, 920, 120, 120},
       {0, 980, 1920, 100},
       {1770, 930, 20, 20},
       {20, 30, 200, 80},
       {810, 490, 300, 100}},
      {2340,
       1080,
       2340,
       {2180, 920, 120, 120},
       {0, 980, 2340, 100},
       {2190, 930, 20, 20},
       {20, 30, 200, 80},
       {1020, 490, 300, 100}},
      {1024,
       768,
       1440,
       {1280, 920, 120, 120},
       {0, 980, 1440, 100},
       {1290, 930, 20, 20},
       {20, 30, 200, 80},
       {570, 490, 300, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    test::TestEngine t(screen(c.w, c.h));
    // Reference to screen pixels: 1 on the first two screens, about 0.711 on the third.
    float s = c.h / 1080.0f;
    EXPECT_NEAR(ui().canvasSize().x, c.canvasWidth, 0.01f);
    auto& topRight = t.scene().create("Settings");
    auto& tr = element(topRight, {1, 1}, {1, 1}, {1, 1}, {-40, -40}, {120, 120});
    auto& bar = element(t.scene().create("Bar"), {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 100});
    auto& child = element(topRight.addChild(std::make_unique<SceneObject>("Badge")), {0, 0}, {0, 0}, {0, 0},
                          {10, 10}, {20, 20});
    auto& bottomLeft = element(t.scene().create("Home"), {0, 0}, {0, 0}, {0, 0}, {20, 30}, {200, 80});
    auto& centre =
        element(t.scene().create("Panel"), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 100});
    expectRect(tr.screenRect(), scaled(c.topRight, s));
    expectRect(bar.screenRect(), scaled(c.bar, s));
    expectRect(child.screenRect(), scaled(c.child, s));
    expectRect(bottomLeft.screenRect(), scaled(c.bottomLeft, s));
    expectRect(centre.screenRect(), scaled(c.centre, s));
    // The centre lies 60 reference pixels in from the corner, half of the 120 pixel side.
    Vec2 mid = tr.screenCenter();
    EXPECT_NEAR(mid.x, (c.topRight.x + 60) * s, 0.01f);
    EXPECT_NEAR(mid.y, (c.topRight.y + 60) * s, 0.01f);
  }
}

TEST(Anchoring, ObjectTransformAppliesOnTopAboutThePivot) {
  test::TestEngine t(screen(1280, 720));  // two screen pixels for three reference ones
  auto& o = t.scene().create("Wobbly");
  auto& r = element(o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 60});
  o.setLocalPosition({30, -15, 0});
  // The centred box is 200 by 40 on screen and starts at 540, 340. The offset of 30, -15 reference
  // pixels moves it by 20, -10, to 560, 330.
  expectRect(r.screenRect(), {640 - 100 + 20, 360 - 20 - 10, 200, 40});
  // Each part of the transform is put back before the next is tried, so each rectangle shows one
  // effect.
  o.setLocalPosition({});
  o.setLocalScale({2, 2, 1});
  expectRect(r.screenRect(), {640 - 200, 360 - 40, 400, 80});
  o.setLocalScale({1, 1, 1});
  o.setLocalEulerAngles({0, 0, 90});  // standing up: 40 wide, 200 high
  expectRect(r.screenRect(), {640 - 20, 360 - 100, 40, 200});
  // These two points tell the turned box from the unturned one: 640, 450 is only inside once it
  // stands up, and 700, 360 only while it lies flat.
  EXPECT_TRUE(r.containsScreenPoint({640, 450}));
  EXPECT_FALSE(r.containsScreenPoint({700, 360}));
  o.setLocalScale({0, 0, 1});  // shrunk away: nothing to hit
  // The point is the pivot itself, the one place a box of zero size could still claim to cover.
  EXPECT_FALSE(r.containsScreenPoint({640, 360}));
}

TEST(Image, FillAmountIsClamped) {
  test::TestEngine t;
  auto& o = t.scene().create("FillingBar");
  auto& image = o.add<Image>();
  // Only the first pair spells out its type; the braced ones after it take the same type. The
  // values go past each limit and once between them.
  for (auto [given, kept] : {std::pair{1.5f, 1.0f}, {-0.25f, 0.0f}, {0.4f, 0.4f}}) {
    image.setFillAmount(given);
    EXPECT_FLOAT_EQ(image.fillAmount(), kept);
  }
}

TEST(Button, FiresItsBindingsOnReleaseOverTheButtonOnly) {
  registerClickCounter();
  test::TestEngine t;
  auto& target = t.scene().create("Target");
  auto& counter = target.add<ClickCounter>();
  auto& o = t.scene().create("NextBtn");
  element(o, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100});
  auto& button = o.add<Button>();
  // Two bindings on one button: a single click must run both.
  button.onClick = {bind(target, "Count"), bind(target, "Say", "LaptopScene2")};
  auto& image = o.add<Image>();
  image.tint = {1, 0.5f, 1, 1};
  Vec2 on{200, 150}, off{600, 150};

  input().feedPointer(on, true);
  t.frames(2);
  EXPECT_TRUE(button.pressed());
  // Pressing multiplies red, green and blue by 0.8 and leaves alpha alone, so the 0.5 green
  // becomes 0.4.
  EXPECT_EQ(image.drawColor(), (Color{0.8f, 0.4f, 0.8f, 1}));
  // The pivot is the bottom left corner, so that corner stays at 100, 100 while 200 by 100 shrinks
  // by 0.95 to 190 by 95.
  expectRect(o.get<RectTransform>()->screenRect(), {100, 100, 190, 95});  // pressed scale, about the pivot
  EXPECT_EQ(counter.count, 0);                                            // nothing until the release
  input().feedPointer(on, false);
  t.frames(1);
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(counter.last, "LaptopScene2");
  EXPECT_FALSE(button.pressed());
  EXPECT_EQ(image.drawColor(), image.tint);

  struct Case {
    const char* what;
    Vec2 down, up;
    bool interactable;
    int clicks;
  };
  // The last case ends at 280, 110, which is inside even the shrunken pressed box that reaches
  // 290, 195.
  const Case cases[] = {
      {"dragged off before the release", on, off, true, 0},
      {"pressed elsewhere, released on it", off, on, true, 0},
      {"not interactable", on, on, false, 0},
      {"moved within the button", on, on + Vec2{80, -40}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one button and counter, so both are set afresh; otherwise the
    // non-interactable case would spoil the one after it.
    counter.count = 0;
    button.interactable = c.interactable;
    tapAt(t, c.down, c.up);
    EXPECT_EQ(counter.count, c.clicks);
  }
}

TEST(UI, DrawOrderAndTopmostHitFollowTheHierarchy) {
  test::TestEngine t;
  auto& panel = t.scene().create("Panel");
  element(panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});  // the whole screen
  panel.add<Image>();
  auto& yes = panel.addChild(std::make_unique<SceneObject>("Yes"));
  element(yes, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 200});
  yes.add<Button>();
  // Created after the panel yet drawn before it: the scene an object belongs to counts ahead of
  // creation order.
  auto& kept = t.engine.persistentScene().create("Fader");  // survivors' scene: drawn first
  element(kept, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  kept.add<Image>();
  auto& hidden = t.scene().create("Hidden");
  element(hidden, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  hidden.setActive(false);

  // Listed from first drawn to last, so the topmost element is at the end. The inactive object
  // must not appear at all.
  std::vector<std::string> names;
  for (RectTransform* r : ui().drawOrder()) names.push_back(r->object().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Fader", "Panel", "Yes"}));
  // Yes covers 860 to 1060 by 440 to 640, so it takes the centre, with a Button and no Image of
  // its own. At 100, 100 the panel behind it answers.
  EXPECT_EQ(ui().raycast({960, 540}), &yes);
  EXPECT_EQ(ui().raycast({100, 100}), &panel);
  // Switching off the panel takes its child Yes out as well, which leaves the full-screen Fader to
  // be hit.
  panel.setActive(false);
  EXPECT_EQ(ui().raycast({960, 540}), &kept);
}

// A small icon catches the square of its button's hitSize round its centre, at every
// screen height (the size is in reference pixels), and only while it can be pressed.
TEST(UI, AButtonsHitSizeCatchesAroundASmallIcon) {
  for (int h : {768, 1080, 2160}) {
    test::TestEngine t(screen(h * 16 / 9, h));
    float s = float(h) / 1080;
    auto& icon = t.scene().create("Icon");
    element(icon, {0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 200}, {150, 150});
    Button& b = icon.add<Button>();
    b.hitSize = 176;
    Vec2 justOutside{(200 + 80) * s, 200 * s}, beyond{(200 + 90) * s, 200 * s};
    EXPECT_EQ(ui().raycast(justOutside), &icon) << h;
    EXPECT_EQ(ui().raycast({200 * s, (200 - 87) * s}), &icon) << h;
    EXPECT_EQ(ui().raycast(beyond), nullptr) << h;
    b.hitSize = 0;
    EXPECT_EQ(ui().raycast(justOutside), nullptr) << h;
    b.hitSize = 176;
    b.interactable = false;
    EXPECT_EQ(ui().raycast(justOutside), nullptr) << h;
  }
}

TEST(UI, PartsWriteTheirDumpSections) {
  registerClickCounter();
  test::TestEngine t;
  auto& target = t.scene().create("Target");
  target.add<ClickCounter>();
  auto& o = t.scene().create("Meter");
  // Hangs 20 below the top left corner. The dump counts y from the top, so it shows 20, where a
  // bottom left origin would give 1080 - 20 - 50 = 1010.
  auto& r = element(o, {0, 1}, {0, 1}, {0, 1}, {10, -20}, {300, 50});
  (void)r;
  auto& image = o.add<Image>();
  // 0.25 has an exact binary form, so the exact JSON comparison below holds.
  image.setFillAmount(0.25f);
  auto& text = o.add<Text>();
  text.text = "12.5";
  text.setColor({1, 0, 0, 1});
  auto& button = o.add<Button>();
  button.interactable = false;
  button.onClick = {bind(target, "Say", "MainMenu")};
  nlohmann::json entry;
  // The parts write into one shared entry, each under its own key. Comparing the whole entry also
  // catches a key too many.
  for (auto& part : o.components()) part->dumpPart(entry);
  EXPECT_EQ(entry, nlohmann::json::parse(R"json({
      "rect": [10, 20, 300, 50],
      "image": {"sprite": null, "color": [1, 1, 1, 1], "fillAmount": 0.25},
      "text": {"text": "12.5", "color": [1, 0, 0, 1]},
      "button": {"interactable": false, "onClick": ["ClickCounter.Say(MainMenu)"]}})json"));
}

TEST(UI, PartsLoadFromSceneFiles) {
  registerClickCounter();
  test::TestEngine t;
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  fs::path folder = fs::path(testing::TempDir()) / ("gc_ui_scenes_" + std::to_string(getpid())) / "scenes";
  fs::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the file is complete before
  // anything loads it.
  auto write = [&](const char* name, const char* text) { std::ofstream(folder / name) << text; };
  write("Menu.json", R"json({"objects": [
    {"name": "Target", "components": [{"type": "ClickCounter"}]},
    {"name": "PlayBtn", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 1], "pivot": [1, 0.5],
       "anchoredPosition": [-5, 0], "size": [80, 0]},
      {"type": "Image", "fillAmount": 2, "fillMethod": "horizontal", "color": "#FF000080", "raycastTarget": false},
      {"type": "Button", "pressedScale": 0.9,
       "onClick": [{"object": "@Target", "type": "ClickCounter", "op": "Say", "arg": "SelectionScene"}]},
      {"type": "Text", "text": "Play", "size": 48, "alignment": "center", "font": "Comfortaa"},
      {"type": "CircleCollider2D", "radius": 0.5, "isTrigger": true, "offset": [0, 1]}]}]})json");
  write("Bad.json", R"json({"objects": [
    {"name": "Bar", "components": [{"type": "Image", "fillMethod": "radial"}]}]})json");
  write("BadRadius.json", R"json({"objects": [
    {"name": "Drop", "components": [{"type": "CircleCollider2D", "radius": -1}]}]})json");
  SceneLibrary lib(folder.string());
  Scene& scene = t.engine.addScene(lib.load("Menu"));
  // Roots keep the order of the file: Target is 0 and PlayBtn is 1.
  SceneObject* play = scene.roots()[1].get();
  auto* image = play->get<Image>();
  // Stops the test here if a part is missing, since the lines below use these pointers unchecked.
  ASSERT_TRUE(image && play->get<Text>() && play->get<Button>() && play->get<CircleCollider2D>());
  // The file says 2; loading clamps it just as the setter does.
  EXPECT_FLOAT_EQ(image->fillAmount(), 1);
  EXPECT_EQ(image->fillMethod, FillMethod::Horizontal);
  // Hex 80 is 128 of 255, about 0.502, hence the wider tolerance.
  EXPECT_NEAR(image->color().a, 0.5f, 0.01f);
  EXPECT_EQ(play->get<Text>()->alignment, TextAlign::Center);
  EXPECT_EQ(play->get<Text>()->font, "Comfortaa");
  EXPECT_EQ(play->get<CircleCollider2D>()->offset, (Vec2{0, 1}));
  // The right edge is 1920 - 5 = 1915 and the width 80, so x is 1835. Anchors 0 to 1 with size 0
  // give the full height.
  expectRect(play->get<RectTransform>()->screenRect(),
             {1920 - 85, 0, 80, 1080});  // the right edge, full height

  // Both points lie within 1835 to 1915, so this is a click. It shows that "@Target" was resolved
  // to the object and that the image's raycastTarget of false does not stop the button.
  tapAt(t, {1870, 300}, {1870, 310});
  EXPECT_EQ(scene.roots()[0]->get<ClickCounter>()->last, "SelectionScene");

  struct Case {
    const char* scene;
    const char* message;
  };
  // Each broken file must be refused with a message that names the faulty field.
  for (Case c : {Case{"Bad", "field \"fillMethod\": expected \"none\" or \"horizontal\""},
                 Case{"BadRadius", "radius: must not be negative"}}) {
    try {
      lib.load(c.scene);
      // Reached only when load did not throw. The failure is not fatal, so the other file is still
      // tried.
      ADD_FAILURE() << c.scene << " loaded";
    } catch (const SceneDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The parent is the folder named after the process; removing it takes the scenes folder along.
  fs::remove_all(folder.parent_path());
}
