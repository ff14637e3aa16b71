#include <AL/al.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/vorbis_headers.h"
#include "tests/audio/ogg_pages.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

// The sounds that the build makes with sox: "tone" 0.25 s mono at 22050 Hz, "chime"
// 0.5 s stereo at 44100 Hz, and "broken", which is not a sound at all.
struct AudioTest : ::testing::Test {
  // The engine member is constructed before this runs, so the sound folder is set after the engine
  // exists and before a test body looks up its first clip.
  void SetUp() override { setAudioFolder(GC_TEST_SOUNDS); }

  test::TestEngine t;
  const AudioClip* tone() { return findClip("tone"); }
  const AudioClip* chime() { return findClip("chime"); }
  // Asked for anew at each use, because some tests replace the mixer halfway; a reference kept
  // across setMixer would still mean the old one.
  Mixer& mixer() { return audio().mixer(); }

  // Makes a new object holding one source. playOnAwake is turned off before the clip is set, so
  // the voices a test counts are the ones it started itself. A null clip is allowed and gives a
  // source for one-shots alone.
  AudioSource& source(const AudioClip* clip, bool loop = false, std::string name = "Channel") {
    auto& s = t.scene().create(std::move(name)).add<AudioSource>();
    s.playOnAwake = false;
    s.setClip(clip);
    s.setLoop(loop);
    return s;
  }
};

// Lets fields be read without a scene: references to other objects are dropped and their callbacks
// are never called, which is enough for the plain values and clip names read here.
struct NoObjects : LoadContext {
  SceneObject self_;
  void resolveObject(const std::string&, std::function<void(SceneObject*)>) override {}
  SceneObject& self() override { return self_; }
};

}  // namespace

TEST_F(AudioTest, ClipsDecodeWithTheirFormatAndAreCachedByName) {
  struct Case {
    const char* name;
    int channels, rate;
    double seconds;
  };
  for (Case c : {Case{"tone", 1, 22050, 0.25}, Case{"chime", 2, 44100, 0.5}}) {
    const AudioClip* clip = findClip(c.name);
    ASSERT_NE(clip, nullptr) << c.name;
    EXPECT_EQ(clip->name, c.name);
    ASSERT_TRUE(clip->ready()) << c.name;
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_EQ(clip->sampleRate, c.rate);
    EXPECT_NEAR(clip->length(), c.seconds, 0.002) << c.name;
    EXPECT_EQ(int64_t(clip->decoded().size()), clip->frames() * c.channels);
    int peak = 0;
    for (int16_t s : clip->decoded()) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 10000) << c.name << " decoded to silence";
    EXPECT_EQ(findClip(c.name), clip);
  }
  // Naming reads nothing: a missing or damaged file is a clip that does not play.
  for (const char* name : {"missing", "broken"}) {
    const AudioClip* clip = findClip(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_EQ(clip->name, name);
  }
  for (const char* bad : {"", "../audio/tone", "sub/tone", "sub\\tone", ".hidden"})
    EXPECT_EQ(findClip(bad), nullptr) << bad;
  EXPECT_EQ(clipNames(), (std::vector<std::string>{"broken", "chime", "tone"}));

  AudioClip out;
  std::string error;
  const uint8_t junk[] = {'O', 'g', 'g', 'S', 0, 1, 2, 3};
  EXPECT_FALSE(decodeOgg(junk, sizeof junk, out, error));
  EXPECT_EQ(error, "not an Ogg Vorbis file");
}

// The format and length come from the file's page headers; a file they do not describe
// is refused with the reason.
TEST_F(AudioTest, AClipsHeaderGivesItsFormatAndLengthAndBadOnesAreRefused) {
  std::ifstream in(std::string(GC_TEST_SOUNDS) + "/chime.ogg", std::ios::binary);
  const std::string whole{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(whole.size(), 1000u);
  const char* kCut = "ends before its last page (cut short?) and does not decode";
  std::string threeChannels = whole;
  threeChannels[39] = 3;
  // A last page that claims 1000 samples: the header's length holds, and decoding stops
  // there (however many samples the pages hold).
  std::string shortClaim = whole;
  const size_t last = shortClaim.rfind("OggS");
  for (int i = 0; i < 8; ++i) shortClaim[last + 6 + size_t(i)] = char((uint64_t(1000) >> (8 * i)) & 0xff);
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;  // nullptr: accepted
    double seconds = 0.5;
  } cases[] = {
      {"the whole file", whole, nullptr},
      {"a last page claiming fewer samples", shortClaim, nullptr, 1000.0 / 44100},
      {"its first half (no last page)", whole.substr(0, whole.size() / 2), kCut},
      {"its first page alone", whole.substr(0, 58), kCut},
      {"three channels", threeChannels, "has 3 channels; only mono and stereo are played"},
      {"not Ogg at all", std::string(100, 'x'), "not an Ogg Vorbis file"},
      {"too short to say", whole.substr(0, 40), "not an Ogg Vorbis file"},
  };
  for (const Case& c : cases) {
    AudioClip clip;
    std::string error;
    bool ok = clip.setEncoded(c.bytes, error);
    if (c.error) {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_EQ(error, c.error) << c.what;
      continue;
    }
    ASSERT_TRUE(ok) << c.what << ": " << error;
    EXPECT_EQ(clip.channels, 2);
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_NEAR(clip.length(), c.seconds, 0.002);
    EXPECT_EQ(clip.decoded().size(), size_t(clip.frames()) * 2) << "the header's length is the samples'";
  }
}

namespace {

// A sound folder of the test's own, to put files in and take them out.
struct SoundFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("gc_sounds_" + std::to_string(::getpid()));
  SoundFolder() {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    setAudioFolder(path.string());
  }
  ~SoundFolder() {
    setAudioFolder(GC_TEST_SOUNDS);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / (name + ".ogg"), std::ios::binary) << bytes;
  }
};

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// Naming a clip reads nothing; its header is read when it first plays. A file that is not
// there yet is looked for again at the next play, so a sound that arrives later plays.
TEST_F(AudioTest, AClipIsReadAtItsFirstPlayAndAnAbsentOneIsTriedAgain) {
  SoundFolder folder;
  const AudioClip* late = findClip("late");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->length(), 0) << "nothing read yet";
  auto& s = source(late);
  testing::internal::CaptureStderr();
  s.play();
  s.playOneShot(late);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio().voiceCount(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a sound not there yet is no fault";

  folder.write("late", fileBytes(std::string(GC_TEST_SOUNDS) + "/chime.ogg"));
  s.play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(late->length(), 0.5, 0.002);
  EXPECT_EQ(findClip("late"), late);
}

// A loop asked for before its file is there (the music, before the browser's sounds have
// come) starts by itself once the file is in; a source stopped meanwhile stays silent.
TEST_F(AudioTest, ALoopWhoseClipComesLaterStartsWhenItIsIn) {
  SoundFolder folder;
  auto& music = source(findClip("tune"), /*loop=*/true, "Music");
  auto& stopped = source(findClip("tune"), /*loop=*/true, "Stopped");
  music.play();
  stopped.play();
  stopped.stop();
  t.frames(60);
  EXPECT_FALSE(music.isPlaying());
  folder.write("tune", fileBytes(std::string(GC_TEST_SOUNDS) + "/chime.ogg"));
  t.frames(40);  // looked for twice a second
  EXPECT_TRUE(music.isPlaying());
  EXPECT_FALSE(stopped.isPlaying());
  EXPECT_EQ(audio().voiceCount(), 1);
}

// A damaged sound warns once, with what is wrong with its file, and stays silent.
TEST_F(AudioTest, ADamagedClipWarnsOnceAndPlaysSilently) {
  SoundFolder folder;
  const std::string whole = fileBytes(std::string(GC_TEST_SOUNDS) + "/chime.ogg");
  ASSERT_GT(whole.size(), 1000u);
  std::string mono5Hz = whole, sixChannels = whole;
  mono5Hz[40] = 5, mono5Hz[41] = mono5Hz[42] = mono5Hz[43] = 0;
  sixChannels[39] = 6;
  // A setup header whose first codebook claims 2^24 - 1 entries (vorbis_headers_test.cpp
  // has the other damaged setups).
  test::OggParts parts;
  VorbisSetupLayout layout;
  ASSERT_TRUE(test::splitOgg(whole, parts));
  ASSERT_EQ(checkVorbisHeaders(whole, nullptr, &layout), "");
  test::setBits(parts.packets[2], layout.codebooks[0] + 40, 24, 0xffffff);
  const std::string hugeBook = test::joinOgg(parts);
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* why;
  } cases[] = {
      {"cut", [&] { folder.write("cut", whole.substr(0, whole.size() / 3)); }, "ends before its last page"},
      {"empty", [&] { folder.write("empty", ""); }, "is empty"},
      {"noise", [&] { folder.write("noise", std::string(4000, '\x5a')); }, "not an Ogg Vorbis file"},
      {"channels", [&] { folder.write("channels", sixChannels); }, "has 6 channels"},
      {"rate", [&] { folder.write("rate", mono5Hz); }, "has a sample rate of 5 Hz"},
      {"setup", [&] { folder.write("setup", hugeBook); },
       "has a damaged setup header (codebook 0 has 16777215"},
      {"folder", [&] { std::filesystem::create_directory(folder.path / "folder.ogg"); },
       "a folder, not a file"},
      {"fifo", [&] { ASSERT_EQ(::mkfifo((folder.path / "fifo.ogg").c_str(), 0600), 0); },
       "not a regular file"},
      {"huge",
       [&] {
         folder.write("huge", whole);
         std::filesystem::resize_file(folder.path / "huge.ogg", (size_t(17) << 20));
       },
       "larger than"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    auto& s = source(findClip(c.name), false, c.name);
    testing::internal::CaptureStderr();
    s.play();
    s.play();
    s.playOneShot(findClip(c.name));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio().voiceCount(), 0);
    std::string start =
        "warning: sound \"" + std::string(c.name) + "\" (" + (folder.path / c.name).string() + ".ogg): ";
    EXPECT_EQ(err.substr(0, start.size()), start) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_NE(err.find("; it plays silently\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("warning", 1), std::string::npos) << "warned once: " << err;
  }
}

TEST_F(AudioTest, SceneFieldsNameClipsAndExplainBadNames) {
  const TypeInfo* type = types().find("AudioSource");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->kind, TypeKind::Part);
  AudioSource s;
  NoObjects ctx;
  type->field("clip")->read(s, "tone", ctx);
  EXPECT_EQ(s.clip(), tone());
  EXPECT_EQ(type->field("clip")->write(s), "tone");
  type->field("clip")->read(s, nullptr, ctx);
  EXPECT_EQ(s.clip(), nullptr);
  EXPECT_TRUE(type->field("clip")->write(s).is_null());
  type->field("volume")->read(s, 0.3, ctx);
  type->field("loop")->read(s, true, ctx);
  type->field("playOnAwake")->read(s, false, ctx);
  EXPECT_FLOAT_EQ(s.volume(), 0.3f);
  EXPECT_TRUE(s.loop());
  EXPECT_FALSE(s.playOnAwake);

  struct Bad {
    nlohmann::json value;
    std::string message;
  };
  for (const Bad& b :
       {Bad{"sub/tone",
            "sound \"sub/tone\": a sound is named by its file in the audio folder, without "
            "\"/\", \"\\\" or a leading \".\""},
        Bad{std::string(200, 'x'),
            "sound \"" + std::string(48, 'x') + "...\" (200 bytes): a name of over 128 bytes is no sound's"},
        Bad{3, "expected a sound name or null"}}) {
    try {
      type->field("clip")->read(s, b.value, ctx);
      ADD_FAILURE() << "no error for " << b.value;
    } catch (const FieldError& e) {
      EXPECT_EQ(std::string(e.what()), b.message);
    }
  }

  // Lists of clips, as the sound manager's celebration sounds.
  std::vector<const AudioClip*> list;
  FieldCodec<std::vector<const AudioClip*>>::read({nullptr, "tone", "chime"}, list, ctx);
  EXPECT_EQ(list, (std::vector<const AudioClip*>{nullptr, tone(), chime()}));
  EXPECT_EQ(FieldCodec<std::vector<const AudioClip*>>::write(list),
            (nlohmann::json{nullptr, "tone", "chime"}));
}

TEST_F(AudioTest, OneShotOverlapsTheOwnClipAndStopEndsBoth) {
  auto& s = source(chime());
  s.play();
  s.playOneShot(tone());
  EXPECT_EQ(audio().voiceCount(), 2);
  EXPECT_EQ(s.clip(), chime());
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.oneShotsPlaying(), 1);

  t.seconds(0.3);  // the one-shot is over, the own clip goes on
  EXPECT_EQ(s.oneShotsPlaying(), 0);
  EXPECT_TRUE(s.isPlaying());

  s.playOneShot(tone());
  s.playOneShot(tone(), 0.5f);
  EXPECT_EQ(s.oneShotsPlaying(), 2);
  // Three voices are live here, the chime and two copies of the tone, and one stop has to end them
  // all.
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.oneShotsPlaying(), 0);
  EXPECT_EQ(audio().voiceCount(), 0);

  // isPlaying tells of the own clip only: a channel that plays just one-shots is "silent".
  auto& effects = source(nullptr, false, "Effects");
  effects.playOneShot(tone());
  EXPECT_FALSE(effects.isPlaying());
  EXPECT_EQ(audio().voiceCount(), 1);
}

TEST_F(AudioTest, StartingOnlyWhenNotPlayingKeepsOneContinuousPlayback) {
  // A tool sound asked for every frame while the tool is held.
  struct Case {
    bool loop;
    // At 60 frames a second the clip lasts 15 frames, so 60 frames hold 60 / 15 = 4 starts without
    // a loop, and a single one with it.
    int64_t starts;  // in one second of a 0.25 s clip
  };
  for (Case c : {Case{true, 1}, Case{false, 4}}) {
    test::TestEngine fresh;
    auto& s = fresh.scene().create("Tool").add<AudioSource>();
    s.setLoop(c.loop);
    int64_t before = audio().mixer().startCount();
    for (int frame = 0; frame < 60; ++frame) {
      // Setting the clip that is already set must not restart it, or the looped case would count a
      // start on each frame.
      s.setClip(tone());
      if (!s.isPlaying()) s.play();
      ASSERT_EQ(audio().voiceCount(), 1);
      fresh.frames(1);
    }
    EXPECT_EQ(audio().mixer().startCount() - before, c.starts) << "loop " << c.loop;

    // Another clip replaces the running one at once.
    s.play();
    // Changing the clip ends the running voice, so the same "play if not playing" guard starts the
    // new one without an explicit stop.
    s.setClip(chime());
    EXPECT_FALSE(s.isPlaying());
    if (!s.isPlaying()) s.play();
    EXPECT_EQ(audio().voiceCount(), 1);
    EXPECT_EQ(audio().mixer().voices()[0].clip, chime());
  }
}

TEST_F(AudioTest, PlaysForItsLengthInRealTimeUnlessLoopedOrPaused) {
  ASSERT_TRUE(tone()->ready());  // its header read, as a first play does
  double length = tone()->length();
  auto& once = source(tone(), false, "Once");
  auto& looped = source(tone(), true, "Looped");
  once.play();
  looped.play();
  t.engine.time.timeScale = 0;  // the game paused: its sounds still run out
  t.seconds(length - 2.0 / 60);
  EXPECT_TRUE(once.isPlaying());
  t.frames(3);
  EXPECT_FALSE(once.isPlaying());
  EXPECT_TRUE(looped.isPlaying());
  t.seconds(10 * length);
  EXPECT_TRUE(looped.isPlaying());

  // Paused as a whole, nothing ages; resumed, the sound plays its remaining time.
  once.play();
  t.seconds(length / 2);
  audio().setPaused(true);
  t.seconds(5);
  EXPECT_TRUE(once.isPlaying());
  audio().setPaused(false);
  t.seconds(length / 2 - 2.0 / 60);
  EXPECT_TRUE(once.isPlaying());
  t.frames(3);
  EXPECT_FALSE(once.isPlaying());

  // Turning the loop off lets the current pass end.
  looped.setLoop(false);
  t.seconds(length + 2.0 / 60);
  EXPECT_FALSE(looped.isPlaying());
}

TEST_F(AudioTest, VolumeAndMuteSilenceButKeepPlaying) {
  auto& s = source(chime(), true);
  s.play();
  s.playOneShot(tone(), 0.6f);
  auto gains = [&] {
    std::vector<float> g;
    for (auto& v : mixer().voices()) g.push_back(v.gain);
    return g;
  };
  s.setVolume(0.5f);
  // Compared exactly, so the expected value is written as the product of source volume and
  // one-shot volume, not as 0.3f, which may round differently. The own clip comes first because it
  // started first.
  EXPECT_EQ(gains(), (std::vector<float>{0.5f, 0.5f * 0.6f}));
  s.setVolume(0);
  EXPECT_EQ(gains(), (std::vector<float>{0, 0}));
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.oneShotsPlaying(), 1);
  // Volumes above 1 are clamped to 1, which is why the gains after unmuting are 1 and 0.6.
  s.setVolume(2);
  EXPECT_FLOAT_EQ(s.volume(), 1);
  s.setMute(true);
  EXPECT_EQ(gains(), (std::vector<float>{0, 0}));
  t.frames(1);
  EXPECT_TRUE(s.isPlaying());
  s.setMute(false);
  EXPECT_EQ(gains(), (std::vector<float>{1, 0.6f}));
}

TEST_F(AudioTest, SourcesStopWhenRemovedDisabledOrTheirObjectGoes) {
  struct Case {
    const char* how;
    std::function<void(SceneObject& parent, AudioSource&)> end;
  };
  const Case cases[] = {
      {"removed", [](SceneObject&, AudioSource& s) { s.object().removeComponent(s); }},
      {"disabled", [](SceneObject&, AudioSource& s) { s.setEnabled(false); }},
      {"object deactivated", [](SceneObject&, AudioSource& s) { s.object().setActive(false); }},
      {"parent destroyed", [](SceneObject& parent, AudioSource&) { parent.destroy(); }},
  };
  for (auto& c : cases) {
    test::TestEngine fresh;
    auto& parent = fresh.scene().create("SoundManager");
    auto& s = parent.addChild(std::make_unique<SceneObject>("loopsound")).add<AudioSource>();
    s.setClip(chime());
    // Looped, so the chime cannot run out by itself; the count reaches zero only if the ending
    // really stopped it.
    s.setLoop(true);
    s.play();
    s.playOneShot(tone());
    c.end(parent, s);
    // Gives an ending that completes during the frame its chance. The source may be gone by now,
    // so only the mixer is asked.
    fresh.frames(1);
    EXPECT_EQ(audio().voiceCount(), 0) << c.how;
  }

  // A disabled source stays quiet; enabled again, it plays on awake.
  auto& s = t.scene().create("Music").add<AudioSource>();
  // Made without the fixture's helper, so playOnAwake keeps its default, on which the last
  // expectation here rests.
  s.setClip(chime());
  s.setEnabled(false);
  s.play();
  s.playOneShot(tone());
  EXPECT_EQ(audio().voiceCount(), 0);
  s.setEnabled(true);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioTest, DumpShowsEachSourceAndTheMixer) {
  auto& s = source(chime(), true, "loopsound");
  s.setVolume(0.3f);
  s.play();
  s.playOneShot(tone());
  nlohmann::json entry, root;
  s.dumpPart(entry);
  audio().dump(root);
  // The volume is written as 0.3f because JSON holds doubles: the float widened to a double
  // differs from a plain 0.3.
  EXPECT_EQ(entry["audio"], (nlohmann::json{{"clip", "chime"},
                                            {"playing", true},
                                            {"volume", 0.3f},
                                            {"loop", true},
                                            {"mute", false},
                                            {"oneShots", 1}}));
  EXPECT_EQ(
      root["audio"],
      (nlohmann::json{{"mixer", "null"}, {"paused", false}, {"voices", 2}, {"playing", {"chime", "tone"}}}));
}

// The real path: OpenAL Soft with its null backend, which needs no sound hardware.
TEST_F(AudioTest, OpenAlMixerPlaysThroughARealDevice) {
  // Must come before the device is opened, since OpenAL Soft picks its backend while starting up.
  setenv("ALSOFT_DRIVERS", "null", 1);
  auto device = openOpenAlMixer();
  ASSERT_NE(device, nullptr);
  EXPECT_STREQ(device->name(), "openal");
  t.engine.service<Audio>().setMixer(std::move(device));

  auto& s = source(chime(), true);
  s.play();
  s.playOneShot(tone());
  // Asks OpenAL itself for the state, so the checks do not rest on the mixer's own bookkeeping.
  auto state = [&](size_t voice) {
    ALint st = 0;
    alGetSourcei(mixer().voices()[voice].handle, AL_SOURCE_STATE, &st);
    return st;
  };
  ASSERT_EQ(mixer().voiceCount(), 2);
  EXPECT_NE(mixer().voices()[0].handle, 0u);
  EXPECT_EQ(state(0), AL_PLAYING);
  EXPECT_EQ(state(1), AL_PLAYING);

  s.setVolume(0.25f);
  ALfloat gain = 0;
  alGetSourcef(mixer().voices()[0].handle, AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.25f);

  audio().setPaused(true);
  EXPECT_EQ(state(0), AL_PAUSED);
  audio().setPaused(false);
  EXPECT_EQ(state(0), AL_PLAYING);

  // Timing follows the frames, as with the null mixer.
  t.seconds(0.3);
  EXPECT_EQ(s.oneShotsPlaying(), 0);
  EXPECT_TRUE(s.isPlaying());
  // Taken before the stop, because the voice leaves the list with it; the handle is then used to
  // see that the OpenAL source was deleted too.
  ALuint handle = mixer().voices()[0].handle;
  s.stop();
  EXPECT_EQ(audio().voiceCount(), 0);
  EXPECT_FALSE(alIsSource(handle));
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// The device opened after the game started (as every windowed run does after its first
// frame) plays on what the null mixer kept time of: same voices, from where they got to.
TEST_F(AudioTest, ADeviceOpenedLaterPlaysOnFromWhereTheVoicesAre) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  {
    // A second audio service, driven by hand: its first input phase keeps the null mixer, and the
    // one after a frame brings in the device. It is destroyed at the end of this block, before the
    // main part opens its own device.
    Audio later(std::make_unique<NullMixer>(), /*deviceAfterFirstFrame=*/true);
    later.onPhase(Phase::Input);
    EXPECT_STREQ(later.mixer().name(), "null") << "the device waits until a frame is drawn";
    t.frames(1);
    later.onPhase(Phase::Input);
    EXPECT_STREQ(later.mixer().name(), "openal");
  }
  auto& music = source(chime(), true, "Music");
  auto& effects = source(nullptr, false, "Effects");
  music.play();
  t.seconds(0.2);
  effects.playOneShot(tone());
  // Paused before the swap, so that the new mixer must take over the pause as well as the voices
  // and their positions.
  audio().setPaused(true);
  const VoiceId musicVoice = mixer().voices()[0].id;

  auto device = openOpenAlMixer();
  ASSERT_NE(device, nullptr);
  t.engine.service<Audio>().setMixer(std::move(device));
  ASSERT_STREQ(mixer().name(), "openal");
  ASSERT_EQ(mixer().voiceCount(), 2);
  EXPECT_EQ(mixer().voices()[0].id, musicVoice);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(effects.oneShotsPlaying(), 1);
  EXPECT_TRUE(audio().paused()) << "the pause carries over";
  ALuint handle = mixer().voices()[0].handle;
  ASSERT_NE(handle, 0u);
  ALint state = 0;
  alGetSourcei(handle, AL_SOURCE_STATE, &state);
  // Only "not playing" is required, since a source that has yet to be started under a pause need
  // not report itself as paused.
  EXPECT_NE(state, AL_PLAYING);
  audio().setPaused(false);
  alGetSourcei(handle, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  ALfloat offset = 0;
  alGetSourcef(handle, AL_SEC_OFFSET, &offset);
  // The device may play on between the resume and this query, hence the slack of 0.05 s; a restart
  // from the beginning would read near 0 and fail.
  EXPECT_NEAR(offset, 0.2, 0.05) << "the music goes on where it was, not from its start";

  // New voices get new ids; the old ones still stop.
  effects.playOneShot(tone());
  // The last voice is the new one-shot and voice 1 the one carried over, so ids keep rising across
  // the swap and an old id cannot come to mean a new voice.
  EXPECT_GT(mixer().voices().back().id, mixer().voices()[1].id);
  music.stop();
  EXPECT_FALSE(alIsSource(handle));
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// One source held on its own (a tool's loop behind a panel) keeps its place whatever the
// mixer does meanwhile, also on a device opened later, and goes on from there.
TEST_F(AudioTest, AHeldSourceKeepsItsPlaceThroughPausesAndANewDevice) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  auto& loop = source(chime(), true, "Loop");
  auto& music = source(chime(), true, "Music");
  loop.play();
  music.play();
  t.seconds(0.2);
  loop.pause();
  loop.playOneShot(tone());
  auto position = [&](size_t i) { return mixer().voices()[i].position; };  // loop, music, one-shot
  const double held = position(0), music0 = position(1);
  t.seconds(1);
  audio().setPaused(true);
  audio().setPaused(false);
  t.seconds(0.1);
  EXPECT_EQ(position(0), held);
  EXPECT_EQ(position(2), 0) << "a one-shot started meanwhile waits with its source";
  EXPECT_NEAR(position(1), std::fmod(music0 + 1.1, chime()->length()), 0.02) << "the others play on";
  EXPECT_TRUE(loop.isPlaying() && loop.isPaused());

  auto device = openOpenAlMixer();
  ASSERT_NE(device, nullptr);
  t.engine.service<Audio>().setMixer(std::move(device));
  ALuint handle = mixer().voices()[0].handle;
  ASSERT_NE(handle, 0u);
  ALint state = 0;
  alGetSourcei(handle, AL_SOURCE_STATE, &state);
  EXPECT_NE(state, AL_PLAYING) << "still held on the device";
  alGetSourcei(mixer().voices()[1].handle, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);

  loop.unPause();
  alGetSourcei(handle, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  ALfloat offset = 0;
  alGetSourcef(handle, AL_SEC_OFFSET, &offset);
  EXPECT_NEAR(offset, held, 0.05) << "from where it was held";
  t.seconds(0.1);
  EXPECT_NEAR(position(0), held + 0.1, 0.02);

  // play() and stop() let a held source go.
  loop.pause();
  loop.play();
  EXPECT_FALSE(loop.isPaused());
  t.seconds(0.1);
  EXPECT_GT(mixer().voices().back().position, 0);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Run in a fresh process, since OpenAL reads its settings once.
TEST(AudioDeathTest, WithoutADeviceTheNullMixerTakesOver) {
  // This style runs the test binary again for the child instead of merely forking, so the child
  // has no OpenAL state left from earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child turns the mixer's name into its exit code, 0 for "null", and the message about the
  // missing device must also appear on its error output.
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        std::exit(std::string(openMixer(/*headless=*/false)->name()) == "null" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "no audio device could be opened");
}
