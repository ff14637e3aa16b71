// The sound manager: one registered instance for the process, and the channel rules
// that the stages rely on (a tool sound called every frame plays once, continuously).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "platform/data/scene_loader.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

// A clip of silence held in memory: the mixers time voices by a clip's length.
AudioClip clipOf(std::string name, double seconds) {
  // The sample count sets the length: at a rate of 44100, for example, 0.2 seconds make 8820
  // zeros. A fraction of a sample is cut off.
  AudioClip c;
  c.name = std::move(name);
  c.samples.assign(size_t(seconds * c.sampleRate), 0);
  return c;
}

struct SoundManagerTest : ::testing::Test {
  test::TestEngine t;
  // Built in the test's scene, but registering moves it to the persistent one, so the reference
  // stays good when scenes are loaded.
  SoundManager& manager = buildSoundManager(t.scene());
  AudioClip brush = clipOf("brush", 1.0), click = clipOf("click", 0.2), music = clipOf("music", 30);
  Mixer& mixer() { return audio().mixer(); }
};

}  // namespace

TEST_F(SoundManagerTest, TheFirstRegistersAndSurvivesLoadsLaterCopiesStayUnregistered) {
  EXPECT_TRUE(SoundManager::isInstantiated.value);
  EXPECT_EQ(SoundManager::instance.value.get(), &manager);
  // It was built in t.scene(), so being found here shows that it moved itself on registering.
  EXPECT_EQ(manager.object().scene(), &t.engine.persistentScene());

  t.engine.setSceneFactory([](std::string_view name) -> std::unique_ptr<Scene> {
    auto scene = std::make_unique<Scene>(std::string(name));
    // Every load through this factory brings another manager, which has to leave the registered
    // instance alone.
    buildSoundManager(*scene);  // a scene that carries its own copy
    return scene;
  });
  ASSERT_TRUE(t.engine.loadSceneNow("MainMenu"));
  // The factory puts nothing else in the scene, so its first root is the copy.
  SceneObject* copy = t.engine.activeScene()->roots().front().get();
  ASSERT_NE(copy->get<SoundManager>(), nullptr);
  EXPECT_EQ(SoundManager::instance.value.get(), &manager);
  // The settings panel finds the sound manager by name: it is the registered one.
  EXPECT_EQ(t.engine.find("SoundManager"), &manager.object());

  manager.PlayLoop(&music);
  // Unlike loadSceneNow, this only asks for the load, which happens when frames run; hence the two
  // frames before the checks.
  t.engine.loadScene("SelectionScene");
  t.frames(2);
  EXPECT_EQ(t.engine.activeSceneName(), "SelectionScene");
  EXPECT_EQ(SoundManager::instance.value.get(), &manager);
  EXPECT_TRUE(manager.loopSource->isPlaying()) << "the music goes on across loads";
  int managers = 0;
  for (auto& scene : t.engine.scenes())
    scene->forEach([&](SceneObject& o) { managers += o.get<SoundManager>() != nullptr; });
  EXPECT_EQ(managers, 2) << "the registered one and the new scene's copy; the last scene's copy went with it";
}

TEST_F(SoundManagerTest, StartOnlyIfSilentOperationsKeepOnePlaybackWhenCalledEveryFrame) {
  struct Case {
    const char* name;
    // Pointers to members let one body drive several operations, each paired with the channel it
    // is expected to use.
    void (SoundManager::*play)(const AudioClip*);
    AudioSource* SoundManager::*channel;
  };
  for (Case c : {Case{"PlayLoop1", &SoundManager::PlayLoop1, &SoundManager::loopSource1},
                 Case{"PlayEffectDrag", &SoundManager::PlayEffectDrag, &SoundManager::effectSource}}) {
    SCOPED_TRACE(c.name);
    SoundManager& m = manager;
    AudioSource& channel = *(manager.*c.channel);
    // The mixer's count keeps growing over the whole test, so each row measures from its own
    // starting point.
    int64_t before = mixer().startCount();
    // The 30 frames end well within the one-second brush clip. Any further start would thus be a
    // restart and not a clip that ran out and began again.
    for (int frame = 0; frame < 30; ++frame) {  // half a second of a drag
      (m.*c.play)(&brush);
      t.frames(1);
      ASSERT_TRUE(channel.isPlaying()) << "frame " << frame;
    }
    EXPECT_EQ(mixer().startCount() - before, 1);
    EXPECT_EQ(channel.clip(), &brush);
    // A different clip takes over the channel at once.
    (m.*c.play)(&click);
    EXPECT_EQ(mixer().startCount() - before, 2);
    EXPECT_EQ(channel.clip(), &click);
    // Leaves the mixer quiet, so the next row begins with a silent channel.
    channel.stop();
  }
}

TEST_F(SoundManagerTest, EffectsOverlapWithoutTouchingTheChannelsClip) {
  manager.PlayEffectDrag(&brush);
  manager.PlayEffect(&click);
  manager.PlayEffect(&click);
  // Each PlayEffect call adds a one-shot of its own on top of the channel's clip, so the same
  // sound can overlap itself.
  EXPECT_EQ(manager.effectSource->oneShotsPlaying(), 2);
  EXPECT_EQ(manager.effectSource->clip(), &brush);
  EXPECT_TRUE(manager.effectSource->isPlaying());
  // Half a second lies between the two lengths: the clicks end after 0.2 seconds, the drag sound
  // after 1.
  t.seconds(0.5);  // the clicks are over, the drag sound still plays
  EXPECT_EQ(manager.effectSource->oneShotsPlaying(), 0);
  EXPECT_TRUE(manager.effectSource->isPlaying());
}

TEST_F(SoundManagerTest, RestartingOperationsPlayFromTheBeginning) {
  struct Case {
    const char* name;
    void (SoundManager::*play)(const AudioClip*);
    AudioSource* SoundManager::*channel;
  };
  for (Case c : {Case{"PlayLoop", &SoundManager::PlayLoop, &SoundManager::loopSource},
                 Case{"PlayLoop2", &SoundManager::PlayLoop2, &SoundManager::loopSource2},
                 Case{"PlayLoopEffect", &SoundManager::PlayLoopEffect, &SoundManager::effectloopSource},
                 Case{"PlayLoopEffect1", &SoundManager::PlayLoopEffect1, &SoundManager::effectloopSource1}}) {
    SCOPED_TRACE(c.name);
    SoundManager& m = manager;
    int64_t before = mixer().startCount();
    (m.*c.play)(&music);
    // Ten frames into a clip of 30 seconds, so the first playback is surely still running when the
    // second call comes.
    t.frames(10);
    (m.*c.play)(&music);
    // Counts two starts where the operations that start only when silent would count one for the
    // same clip.
    EXPECT_EQ(mixer().startCount() - before, 2);
    EXPECT_TRUE((manager.*c.channel)->isPlaying());
    // Without stopping the old playback there would be two voices here, and the sound would
    // double.
    EXPECT_EQ(mixer().voiceCount(), 1) << "the first playback was stopped";
    (manager.*c.channel)->stop();
  }
}

TEST_F(SoundManagerTest, StopsSilenceTheirChannelAndClearItsClipPlayingOrNot) {
  struct Case {
    const char* name;
    void (SoundManager::*stop)();
    AudioSource* SoundManager::*channel;
  };
  // Runs the whole table twice, because a stop has to clear the clip even on a channel that is not
  // playing.
  for (bool playing : {true, false})
    for (Case c :
         {Case{"StopEffect", &SoundManager::StopEffect, &SoundManager::effectSource},
          Case{"StopLoop", &SoundManager::StopLoop, &SoundManager::loopSource},
          Case{"StopLoop1", &SoundManager::StopLoop1, &SoundManager::loopSource1},
          Case{"StopLoop2", &SoundManager::StopLoop2, &SoundManager::loopSource2},
          Case{"StopLoopEffect", &SoundManager::StopLoopEffect, &SoundManager::effectloopSource},
          Case{"StopLoopEffect1", &SoundManager::StopLoopEffect1, &SoundManager::effectloopSource1}}) {
      SCOPED_TRACE(std::string(c.name) + (playing ? " while playing" : " while silent"));
      SoundManager& m = manager;
      AudioSource& channel = *(manager.*c.channel);
      // Set by hand, so that the silent pass too has a clip to clear.
      channel.setClip(&music);
      if (playing) channel.play();
      // In the StopLoop1 rows this is the channel under test: brush replaces the music there and
      // plays even in the pass called silent.
      manager.PlayLoop1(&brush);  // another channel, left alone unless it is the one stopped
      (m.*c.stop)();
      EXPECT_FALSE(channel.isPlaying());
      EXPECT_EQ(channel.clip(), nullptr);
      // In the StopLoop1 rows both names mean the same channel, which has just been stopped, so
      // there is no bystander to check.
      if (&channel != manager.loopSource1) {
        EXPECT_TRUE(manager.loopSource1->isPlaying());
      }
      // Silences the bystander, so the next row does not inherit its playback.
      manager.StopLoop1();
    }
}

TEST(SoundManagerPrefab, FillsEverySlotAndPutsTheMusicOnLoopsound) {
  test::TestEngine t;  // sounds from the built data folder
  // As the program does with the objects of DontDestroyOnLoad: added in a scene of their
  // own before the first scene.
  t.engine.addScene(SceneLibrary(std::string(GC_SOURCE_DIR) + "/scenes/prefabs").load("SoundManager"));
  // Adding the prefab's scene is enough to register the manager; no frame has run yet.
  ASSERT_TRUE(SoundManager::instance.value);
  SoundManager& m = *SoundManager::instance.value.get();
  EXPECT_EQ(SoundManager::instance.value.get(), &m);
  EXPECT_EQ(m.object().scene(), &t.engine.persistentScene());
  EXPECT_EQ(t.engine.find("SoundManager"), &m.object());
  ASSERT_EQ(m.object().children().size(), 6u) << "one child a channel";
  EXPECT_EQ(m.loopSource->object().name(), "loopsound");
  EXPECT_TRUE(m.loopSource->loop());
  EXPECT_TRUE(m.loopSource1->loop()) << "the tool sounds loop while a tool works";
  EXPECT_FALSE(m.effectSource->loop());

  // Levels: effects peak at about -6 dBFS, the music at about -12, so effects stay clear over it.
  auto peak = [](const AudioClip* c) {
    int p = 0;
    // Widened to int before taking the absolute value, since 32768, the size of the lowest sample,
    // does not fit in 16 bits.
    for (int16_t s : c->decoded()) p = std::max(p, std::abs(int(s)));
    // Divides by the largest possible size, so the result lies between 0 and 1; a peak of 16384
    // gives 0.5, about -6 dBFS.
    return p / 32768.0;
  };
  std::vector<const AudioClip*> effects = {m.buttonClick,  m.ClickSound, m.SpraySound, m.BrushSound,
                                           m.MachineSound, m.SparkSound, m.ScrewSound, m.PaintBrush};
  ASSERT_GE(m.TaskSound.size(), 3u) << "a spare at index 0 and at least two to draw from";
  ASSERT_GE(m.FrontSound.size(), 3u);
  // The whole lists go in, the spare at index 0 included, so that entry has to be a real clip as
  // well.
  effects.insert(effects.end(), m.TaskSound.begin(), m.TaskSound.end());
  effects.insert(effects.end(), m.FrontSound.begin(), m.FrontSound.end());
  for (const AudioClip* c : effects) {
    ASSERT_NE(c, nullptr);
    // The bounds are wide around the 0.5 aimed at: 0.2 is about -14 dBFS and 0.6 about -4.4.
    EXPECT_GT(peak(c), 0.2) << c->name;
    EXPECT_LT(peak(c), 0.6) << c->name;
    EXPECT_LT(c->length(), 3.0) << c->name;
  }
  ASSERT_NE(m.BGSound, nullptr);
  // -12 dBFS is a peak of about 0.25, so anything from 0.20 to 0.30 passes.
  EXPECT_NEAR(peak(m.BGSound), 0.25, 0.05);
  EXPECT_NEAR(m.BGSound->length(), 30, 1);
}
