// The settings panel as a player meets it: the cog opens a fan of small buttons and
// pauses the game, the cross or the dark backdrop closes it, and the two switches set
// the channel volumes and are remembered.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_controller.h"
#include "audio/sound_manager.h"
#include "platform/input/input.h"
#include "platform/services/settings.h"
#include "platform/tween/tween.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

// Compared with EXPECT_EQ and no tolerance, so this has to be the very float that the controller
// sets.
constexpr float kVolumeOn = 0.3f;

Sprite spriteNamed(const char* name) {
  Sprite s;
  s.name = name;
  s.path = std::string("settings/") + name;
  return s;
}

// The panel as the prefab lays it out: the cog at the top right with four small
// buttons (children 0 to 3: Home, music, sound, Replay) and four markers below it, and
// the masking image over the whole screen behind it.
struct Panel {
  // The images and the controller hold pointers to these members, so a Panel has to stay where it
  // was built, neither copied nor moved, while frames run.
  Sprite settings = spriteNamed("Settings"), cross = spriteNamed("cross"), soundOn = spriteNamed("sound on"),
         soundOff = spriteNamed("sound off"), musicOn = spriteNamed("music on"),
         musicOff = spriteNamed("music off"), other = spriteNamed("home");
  SceneObject* root = nullptr;
  SceneObject* cog = nullptr;
  SceneObject* masking = nullptr;
  SceneObject* small[4] = {};
  SceneObject* markers[4] = {};
  SoundController* controller = nullptr;

  // Builds a click handler by name: the type registry supplies SoundController's operation, and
  // the text carries its argument, empty when it takes none. SoundController has to be registered
  // beforehand, because the lookup's result is used at once.
  static Binding bind(SceneObject& o, const char* op, std::string arg = {}) {
    Binding b;
    b.object = &o;
    b.type = types().find("SoundController");
    b.operation = b.type->operation(op);
    b.text = std::move(arg);
    return b;
  }
  // The new object belongs to its parent; the reference stays good only as long as the parent
  // keeps it. Siblings keep the order of the calls, and the panel relies on that.
  static SceneObject& element(SceneObject& parent, const char* name, Vec2 size, const Sprite* sprite,
                              bool button) {
    SceneObject& o = parent.addChild(std::make_unique<SceneObject>(name));
    o.add<RectTransform>().size = size;
    o.add<Image>().sprite = sprite;
    if (button) o.add<Button>();
    return o;
  }

  void build(Scene& scene) {
    root = &scene.create("SettingsPanel");
    // Created before the cog and so the earlier sibling: the cog and its buttons have to win a tap
    // over this full-screen button.
    masking = &element(*root, "MaskingImage", {0, 0}, nullptr, true);
    auto& stretch = *masking->get<RectTransform>();
    stretch.anchorMin = {0, 0};
    stretch.anchorMax = {1, 1};
    masking->setActive(false);
    cog = &element(*root, "SettingsBtn", {150, 150}, &settings, true);
    auto& corner = *cog->get<RectTransform>();
    // Both anchors sit on the top right corner, so the offset is measured from there and has to be
    // negative to come back into the screen.
    corner.anchorMin = corner.anchorMax = {1, 1};
    corner.anchoredPosition = {-105, -105};
    const char* names[4] = {"SettingHomeBtn", "MusicBtn", "SoundBtn", "SettingReplayBtn"};
    for (int i = 0; i < 4; ++i) {
      small[i] = &element(*cog, names[i], {130, 130}, &other, true);
      // The closed state. Opening has to undo both this and the deactivation below before a small
      // button can take a tap.
      small[i]->get<Button>()->interactable = false;
      small[i]->setActive(false);
    }
    // The markers follow the four buttons, which makes them children 4 to 7 of the cog. They stand
    // straight below it at -165, -315, -465 and -615.
    for (int i = 0; i < 4; ++i) {
      markers[i] = &cog->addChild(std::make_unique<SceneObject>("Pos" + std::to_string(i + 1)));
      markers[i]->setLocalPosition({0, -165.0f - 150.0f * i, 0});
    }
    // Adding a component to a live object runs its onCreate at once but its onStart only in the
    // next frame, so the slots below have to be filled before a frame passes.
    controller = &root->add<SoundController>();
    controller->soundButton = small[2];
    // soundButton1 is the music switch and soundButton the one for the other channels; swapping
    // them would cross the two settings.
    controller->soundButton1 = small[1];
    controller->maskingImage = masking;
    controller->soundOnSp = &soundOn;
    controller->soundOffSp = &soundOff;
    controller->musicOnSp = &musicOn;
    controller->musicOffSp = &musicOff;
    controller->crossSp = &cross;
    controller->settingsSp = &settings;
    cog->get<Button>()->onClick = {bind(*root, "showSettingsPanel")};
    // The only one of the four handlers with an argument: it passes the cog's object name. Home
    // and Replay get no handler here.
    masking->get<Button>()->onClick = {bind(*root, "ClikMaskingImager", "SettingsBtn")};
    small[2]->get<Button>()->onClick = {bind(*root, "SoundOnOff")};
    small[1]->get<Button>()->onClick = {bind(*root, "BGSoundOnOff")};
  }
  // Needs an object whose image has a sprite. The masking image is built without one, so it can't
  // be asked for its picture.
  const std::string& picture(SceneObject* o) const { return o->get<Image>()->sprite->name; }
};

// Presses and lets go over an element, a frame each, as a finger does.
void tap(test::TestEngine& t, SceneObject& o) {
  // Read once, before the press, so the release lands on the same spot even if the first frame
  // moves the element.
  Vec2 at = o.get<RectTransform>()->screenCenter();
  input().feedPointer(at, true);
  t.frames(1);
  input().feedPointer(at, false);
  t.frames(1);
}

void tapAt(test::TestEngine& t, Vec2 at) {
  input().feedPointer(at, true);
  t.frames(1);
  input().feedPointer(at, false);
  t.frames(1);
}

// The volumes of the sound manager's children in their order: effectsound, loopsound
// (the music), loopsound1, loopsound2, effectloopsound, effectloopsound1.
std::vector<float> expected(float effects, float music) {
  return {effects, music, effects, effects, effects, effects};
}

// Declaration order matters: the engine has to exist before the manager is built in its persistent
// scene, and manager is only a reference into that scene.
struct SettingsPanelTest : ::testing::Test {
  test::TestEngine t;
  SoundManager& manager = buildSoundManager(t.engine.persistentScene());
  Panel panel;

  // The volumes of the sound manager's children, in order; the music's is on "loopsound".
  std::vector<float> volumes() const {
    std::vector<float> v;
    for (auto& c : manager.object().children()) v.push_back(c->get<AudioSource>()->volume());
    return v;
  }
  // Kept out of the fixture's setup so that a test can first start channels or fill the click
  // slot. The single frame is what runs the controller's onStart.
  void start() {
    panel.build(t.scene());
    t.frames(1);
  }
  // Matches whole lines, so a leading space counts.
  bool logged(const std::string& line) const {
    auto& l = t.engine.log.lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
};

}  // namespace

TEST(SettingsPanelStart, StoredSwitchesDecidePicturesAndVolumes) {
  struct Case {
    int soundOff, musicOff;
    // Follows the sound switch alone: here1 when it is on, here2 when it is off, whatever the
    // music switch says.
    const char* log;
    const char *soundPicture, *musicPicture;
    float effects, music;
  };
  for (Case c :
       {Case{0, 0, "here1", "sound on", "music on", kVolumeOn, kVolumeOn},  // first run: nothing stored
        Case{1, 0, "here2", "sound off", "music on", 0, kVolumeOn},
        Case{0, 1, "here1", "sound on", "music off", kVolumeOn, 0},
        Case{1, 1, "here2", "sound off", "music off", 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.soundOff) + std::to_string(c.musicOff));
    // An engine for each row, so that neither the log nor the stored switches of one row reach the
    // next.
    test::TestEngine fresh;
    SoundManager& m = buildSoundManager(fresh.engine.persistentScene());
    // Neither 0 nor 0.3, so a channel that the start forgot to set shows up in the comparison
    // below.
    for (auto& ch : m.object().children()) ch->get<AudioSource>()->setVolume(0.77f);
    // Only a switch that is off gets written, so the first row really runs with both keys absent
    // and tests the defaults.
    if (c.soundOff) settings().setInt("SoundStatusIsOff", c.soundOff);
    if (c.musicOff) settings().setInt("BGSoundStatusIsOff", c.musicOff);
    Panel p;
    p.build(fresh.scene());
    fresh.frames(1);
    EXPECT_EQ(fresh.engine.log.lines(), std::vector<std::string>{c.log});
    EXPECT_EQ(p.picture(p.small[2]), c.soundPicture);
    EXPECT_EQ(p.picture(p.small[1]), c.musicPicture);
    std::vector<float> v;
    for (auto& ch : m.object().children()) v.push_back(ch->get<AudioSource>()->volume());
    // The row {1, 0}, for example, expects {0, 0.3, 0, 0, 0, 0}: the music alone stays audible.
    EXPECT_EQ(v, expected(c.effects, c.music));
  }
}

TEST_F(SettingsPanelTest, StartStopsTheToolChannelsAndLeavesTheMusic) {
  AudioClip clip;
  // The second of silence far outlasts the one frame that start() runs, so a channel found silent
  // was stopped and had not simply run out.
  clip.samples.assign(44100, 0);
  manager.PlayLoop(&clip);
  manager.PlayLoop1(&clip);  // a tool of the last scene still sounding
  manager.PlayLoop2(&clip);
  manager.PlayLoopEffect(&clip);
  manager.PlayLoopEffect1(&clip);
  start();
  EXPECT_TRUE(manager.loopSource->isPlaying());
  for (AudioSource* s :
       {manager.loopSource1, manager.loopSource2, manager.effectloopSource, manager.effectloopSource1}) {
    EXPECT_FALSE(s->isPlaying()) << s->object().name();
    EXPECT_EQ(s->clip(), nullptr) << s->object().name();
  }
}

TEST_F(SettingsPanelTest, OpeningFansTheButtonsOutAndPausesClosingUndoesIt) {
  start();
  auto& stageTool = t.scene().create("Brush");
  // Lasts longer than the whole test, so a tool that stands still has been paused and has not
  // arrived. Its x serves as a clock of game time.
  tweens().move(stageTool, {100, 0, 0}, 100);  // a stage's tween: 1 unit a second

  // Pressing the cross or the dark backdrop closes the panel alike.
  for (const char* closeWith : {"cross", "masking image"}) {
    // The second pass opens the panel that the first one closed, so it also shows that closing
    // leaves everything ready to open again.
    SCOPED_TRACE(closeWith);
    tap(t, *panel.cog);
    EXPECT_EQ(panel.picture(panel.cog), "cross");
    EXPECT_FALSE(panel.cog->get<Button>()->interactable) << "not until the fan is out";
    t.seconds(0.1);
    EXPECT_EQ(t.engine.time.timeScale, 0);
    EXPECT_TRUE(panel.masking->activeSelf());
    EXPECT_TRUE(panel.cog->get<Button>()->interactable);
    // Markers are children 4 to 7, so child 6 is markers[2]. Home therefore lands at -465, music
    // at -315, sound at -165 and Replay at -615.
    const int openAt[4] = {2, 1, 0, 3};  // child 0 stands on marker 6, 1 on 5, 2 on 4, 3 on 7
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(panel.small[i]->activeSelf());
      EXPECT_TRUE(panel.small[i]->get<Button>()->interactable);
      Vec3 at = panel.small[i]->position(), marker = panel.markers[openAt[i]]->position();
      EXPECT_NEAR(at.x, marker.x, 1e-3f) << i;
      EXPECT_NEAR(at.y, marker.y, 1e-3f) << i;
    }
    float x = stageTool.position().x;
    t.seconds(0.5);
    EXPECT_EQ(stageTool.position().x, x) << "the stage stands still while the panel is open";

    if (std::string(closeWith) == "cross")
      tap(t, *panel.cog);
    else
      tapAt(t, {200, 200});  // anywhere off the buttons
    // Closing comes in two steps. Time, backdrop, picture and the locked small buttons are settled
    // right after the tap; the cog works again and the buttons are hidden only once they have
    // folded back, which is checked a tenth of a second later.
    EXPECT_EQ(t.engine.time.timeScale, 1);
    EXPECT_FALSE(panel.masking->activeSelf());
    EXPECT_EQ(panel.picture(panel.cog), "Settings");
    for (SceneObject* o : panel.small) EXPECT_FALSE(o->get<Button>()->interactable);
    t.seconds(0.1);
    EXPECT_TRUE(panel.cog->get<Button>()->interactable);
    for (SceneObject* o : panel.small) {
      EXPECT_NEAR(o->position().x, panel.cog->position().x, 1e-3f);
      EXPECT_NEAR(o->position().y, panel.cog->position().y, 1e-3f);
      EXPECT_FALSE(o->activeSelf()) << "stacked, the small buttons hide under the cog";
    }
    EXPECT_GT(stageTool.position().x, x);
  }
}

TEST_F(SettingsPanelTest, InTheSceneNamed0MainSceneItDoesNotPause) {
  // The factory makes an empty scene for whatever name is asked, so the scene's name is all that
  // can keep the time running here.
  t.engine.setSceneFactory([](std::string_view n) { return std::make_unique<Scene>(std::string(n)); });
  ASSERT_TRUE(t.engine.loadSceneNow("0MainScene"));
  panel.build(*t.engine.activeScene());
  t.frames(1);
  tap(t, *panel.cog);
  t.seconds(0.1);
  EXPECT_EQ(panel.picture(panel.cog), "cross");
  EXPECT_EQ(t.engine.time.timeScale, 1);
}

TEST_F(SettingsPanelTest, SwitchesFlipStoreAndSetVolumes) {
  start();
  tap(t, *panel.cog);
  // Gives the fan time to finish; until then the switches don't take taps.
  t.seconds(0.1);

  tap(t, *panel.small[2]);
  // This line comes when the sound is switched off, and the space in front belongs to it.
  EXPECT_TRUE(logged(" Music On"));
  EXPECT_EQ(panel.picture(panel.small[2]), "sound off");
  EXPECT_EQ(settings().getInt("SoundStatusIsOff"), 1);
  EXPECT_EQ(volumes(), expected(0, kVolumeOn)) << "every channel but the music, tools and celebrations too";

  tap(t, *panel.small[1]);
  EXPECT_TRUE(logged("yes"));
  EXPECT_EQ(panel.picture(panel.small[1]), "music off");
  EXPECT_EQ(settings().getInt("BGSoundStatusIsOff"), 1);
  EXPECT_EQ(volumes(), expected(0, 0));

  size_t lines = t.engine.log.lines().size();
  tap(t, *panel.small[2]);
  tap(t, *panel.small[1]);
  EXPECT_EQ(t.engine.log.lines().size(), lines) << "switching on logs nothing";
  EXPECT_EQ(panel.picture(panel.small[2]), "sound on");
  EXPECT_EQ(panel.picture(panel.small[1]), "music on");
  EXPECT_EQ(settings().getInt("SoundStatusIsOff"), 0);
  EXPECT_EQ(settings().getInt("BGSoundStatusIsOff"), 0);
  EXPECT_EQ(volumes(), expected(kVolumeOn, kVolumeOn));
}

TEST_F(SettingsPanelTest, ASwitchWhoseOnPictureIsMisnamedAlwaysSwitchesOn) {
  start();
  // The image points at this sprite, so renaming it after the start changes what the switch reads.
  // It goes off only from a picture it knows as "sound on"; any other name takes the branch that
  // switches on.
  panel.soundOn.name = "sound_on";
  tap(t, *panel.cog);
  t.seconds(0.1);
  // Two taps, because a switch that remembered its state would go off on one of them.
  for (int i = 0; i < 2; ++i) {
    tap(t, *panel.small[2]);
    EXPECT_EQ(settings().getInt("SoundStatusIsOff"), 0);
    EXPECT_EQ(volumes(), expected(kVolumeOn, kVolumeOn));
  }
}

TEST_F(SettingsPanelTest, WithNothingSelectedTheSettingsOperationOnlyClicks) {
  AudioClip click;
  click.samples.assign(4410, 0);
  manager.buttonClick = &click;
  start();
  // Called directly and not through a tap, so no button is selected when it runs.
  panel.controller->showSettingsPanel();
  t.seconds(0.2);
  // Exactly one start: the click itself. Starting the panel plays nothing.
  EXPECT_EQ(audio().mixer().startCount(), 1);
  EXPECT_EQ(panel.picture(panel.cog), "Settings");
  EXPECT_EQ(t.engine.time.timeScale, 1);
}

TEST(SettingsPanelRuns, SwitchesPersistAcrossRunsWithTheSameSettingsFolder) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "gc_settings_panel_test";
  std::filesystem::remove_all(dir);
  EngineOptions o = test::TestEngine::defaults();
  // The settings have to reach the disk here, since the second engine can learn of the first only
  // through the folder.
  o.memoryPrefs = false;
  o.prefsDir = dir.string();
  {
    // The inner scope destroys this engine before the next one is made, which ends the first run.
    test::TestEngine run(o);
    buildSoundManager(run.engine.persistentScene());
    Panel p;
    p.build(run.scene());
    run.frames(1);
    tap(run, *p.cog);
    run.seconds(0.1);
    tap(run, *p.small[1]);  // music off
  }
  test::TestEngine run(o);
  SoundManager& m = buildSoundManager(run.engine.persistentScene());
  Panel p;
  p.build(run.scene());
  run.frames(1);
  EXPECT_EQ(p.picture(p.small[1]), "music off");
  // The sound switch was not touched in the first run, so it has to come up on: storing one switch
  // must not affect the other.
  EXPECT_EQ(p.picture(p.small[2]), "sound on");
  EXPECT_EQ(m.loopSource->volume(), 0);
  EXPECT_EQ(m.effectSource->volume(), kVolumeOn);
  std::filesystem::remove_all(dir);
}

// The game stands still while the panel is open, and so do the tools' and machines'
// loops: each goes on from where it was when the panel closes. The music plays on.
TEST_F(SettingsPanelTest, WhileOpenTheLoopsStandStillAndTheMusicPlaysOn) {
  AudioClip music, spark;
  music.samples.assign(44100 * 60, 0);  // a minute
  spark.samples.assign(44100 * 2, 0);   // two seconds, looped
  start();
  manager.PlayLoop(&music);
  manager.PlayLoop1(&spark);
  manager.PlayLoopEffect(&spark);
  auto at = [&](const AudioClip& clip) {
    std::vector<double> positions;
    for (auto& v : audio().mixer().voices())
      if (v.clip == &clip) positions.push_back(v.position);
    return positions;
  };
  t.seconds(0.5);
  for (const char* closeWith : {"cross", "masking image"}) {
    SCOPED_TRACE(closeWith);
    tap(t, *panel.cog);
    t.seconds(0.1);
    ASSERT_EQ(t.engine.time.timeScale, 0);
    const std::vector<double> held = at(spark);
    const double musicThen = at(music).at(0);
    ASSERT_EQ(held.size(), 2u);
    t.seconds(1);
    EXPECT_EQ(at(spark), held) << "the loops wait";
    EXPECT_NEAR(at(music).at(0), musicThen + 1, 0.02) << "the music plays on";
    EXPECT_TRUE(manager.loopSource1->isPlaying()) << "a held loop is not over";

    if (std::string(closeWith) == "cross")
      tap(t, *panel.cog);
    else
      tapAt(t, {200, 200});
    t.seconds(0.5);
    for (double p : at(spark)) EXPECT_NEAR(p, std::fmod(held[0] + 0.5, 2.0), 0.05) << "from where it was";
  }
}
