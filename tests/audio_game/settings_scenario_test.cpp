// The settings panel played headless by the program in the menu, twice with the same
// settings folder: scenarios/settings_panel.txt, then scenarios/settings_second_run.txt.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/program_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using gc::test::shown;
using Played = gc::test::ScenarioRun;

// Two calls with the same prefs folder act as two runs by one player; a new folder acts as a first
// run.
Played play(const std::string& scenario, const fs::path& prefs, const std::string& extra = "") {
  return gc::test::playScenario(scenario, prefs, extra, 5);
}

json object(const json& dump, const std::string& path) {
  return gc::test::objectAt(dump, path);
}
// A missing image or sprite reads as null, and the JSON library throws when null is turned into a
// string, so a wrong path fails the test and does not compare as an empty name.
std::string picture(const json& dump, const std::string& path) {
  return object(dump, path)["image"]["sprite"];
}

// The volumes of the sound manager's six channels, music ("loopsound") second.
const char* kChannels[] = {"effectsound", "loopsound",       "loopsound1",
                           "loopsound2",  "effectloopsound", "effectloopsound1"};
// Looks each channel up by its path, so the order comes from kChannels and not from the dump. It
// has to match the order in expected(), with the music second.
std::vector<float> volumes(const json& dump) {
  std::vector<float> v;
  for (const char* c : kChannels)
    v.push_back(object(dump, std::string("SoundManager/") + c)["audio"]["volume"]);
  return v;
}
std::vector<float> expected(float effects, float music) {
  return {effects, music, effects, effects, effects, effects};
}

// Ends in a slash so that a button's name can be appended. The cog itself is therefore written out
// without this prefix.
const std::string kPanel = "SettingsPanel/SettingsBtn/";

}  // namespace

TEST(SoundManagerRun, RegisteredBeforeTheFirstSceneWhateverSceneThatIs) {
  // The process id keeps test processes that run at the same time out of each other's settings.
  fs::path prefs = fs::temp_directory_path() / ("gc_sound_prefs_" + std::to_string(getpid()));
  // Clears what an earlier process with the same id may have left behind.
  fs::remove_all(prefs);
  Played r = play("sound_manager_first", prefs, "--scene Demo");
  // Stops here on a failed run, since the dumps read below come from that run, and shows the
  // program's error output.
  ASSERT_EQ(r.status, 0) << r.err;
  json first = r.dump("first_frame.json");
  EXPECT_EQ(first["statics"]["SoundManager.isInstantiated"], true);
  EXPECT_EQ(first["statics"]["SoundManager.instance"], "SoundManager");
  json manager = object(first, "SoundManager");
  // The first scene listed is the one whose objects outlive loads. The manager has to be there in
  // the first frame and still be there after a load.
  EXPECT_EQ(manager["scene"], first["scenes"][0]) << "in the survivors' scene";
  json later = r.dump("after_a_load.json");
  EXPECT_EQ(object(later, "SoundManager")["scene"], first["scenes"][0]);
  int managers = 0;
  // Goes through every object of the dump and not just the one found by name, so a second copy
  // elsewhere would count too. Each match adds 1.
  for (const json& o : later["objects"])
    for (const json& b : o["behaviours"]) managers += b["type"] == "SoundManager";
  EXPECT_EQ(managers, 1);
  fs::remove_all(prefs);
}

TEST(SettingsScenario, PanelPausesAndItsSwitchesAreRememberedByTheNextRun) {
  ASSERT_TRUE(fs::exists(fs::path(GC_SOURCE_DIR) / "scenes" / "MainMenu.json"))
      << "the panel is played in the menu: this needs the shell's scenes";
  fs::path prefs = fs::temp_directory_path() / ("gc_settings_prefs_" + std::to_string(getpid()));
  fs::remove_all(prefs);
  // Opening a file for writing does not create its folder, so the folder has to come first.
  fs::create_directories(prefs);
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the program starts and reads it.
  std::ofstream(prefs / "settings.json")
      << R"({"ConsentSet": 1, "Privacy": 1})";  // past the note for grown-ups

  Played first = play("settings_panel", prefs);
  ASSERT_EQ(first.status, 0) << first.err;
  json start = first.dump("settings_start.json");
  EXPECT_EQ(start["statics"]["SoundManager.isInstantiated"], true);
  EXPECT_EQ(start["statics"]["SoundManager.instance"], "SoundManager");
  // The dump's numbers are narrowed to float on the way into the vector, which is why they can be
  // compared with 0.3f exactly.
  EXPECT_EQ(volumes(start), expected(0.3f, 0.3f)) << "nothing stored yet: both on";
  EXPECT_EQ(picture(start, kPanel + "SoundBtn"), "sound on");
  EXPECT_EQ(picture(start, kPanel + "MusicBtn"), "music on");
  EXPECT_EQ(object(start, "SoundManager/loopsound")["audio"]["clip"], "music");
  EXPECT_EQ(object(start, "SoundManager/loopsound")["audio"]["playing"], true);
  EXPECT_FALSE(shown(start, kPanel + "SoundBtn")) << "the small buttons hide under the cog";
  EXPECT_TRUE(first.logged("here1"));

  json open = first.dump("settings_open.json");
  EXPECT_EQ(open["timeScale"], 0);
  // The menu's own cross picture is called "no"; the panel built by hand in the unit tests calls
  // it "cross".
  EXPECT_EQ(picture(open, "SettingsPanel/SettingsBtn"), "no");
  EXPECT_TRUE(shown(open, "SettingsPanel/MaskingImage"));
  for (const char* b : {"SettingHomeBtn", "MusicBtn", "SoundBtn", "SettingReplayBtn"}) {
    EXPECT_TRUE(shown(open, kPanel + b)) << b;
    EXPECT_EQ(object(open, kPanel + b)["button"]["interactable"], true) << b;
  }
  // The same layout as in the unit test: the sound button takes the first marker and Replay the
  // fourth.
  EXPECT_EQ(object(open, kPanel + "SoundBtn")["position"], object(open, kPanel + "SettingPos1")["position"]);
  EXPECT_EQ(object(open, kPanel + "SettingReplayBtn")["position"],
            object(open, kPanel + "SettingPos4")["position"]);

  json off = first.dump("settings_off.json");
  EXPECT_EQ(off["prefs"]["SoundStatusIsOff"], 1);
  EXPECT_EQ(off["prefs"]["BGSoundStatusIsOff"], 1);
  EXPECT_EQ(volumes(off), expected(0, 0));
  EXPECT_EQ(object(off, "SoundManager/loopsound")["audio"]["playing"], true) << "silenced, not stopped";
  EXPECT_EQ(picture(off, kPanel + "SoundBtn"), "sound off");
  EXPECT_EQ(picture(off, kPanel + "MusicBtn"), "music off");
  EXPECT_TRUE(first.logged(" Music On"));
  EXPECT_TRUE(first.logged("yes"));

  json closed = first.dump("settings_closed.json");
  EXPECT_EQ(closed["timeScale"], 1);
  EXPECT_EQ(picture(closed, "SettingsPanel/SettingsBtn"), "Settings");
  EXPECT_FALSE(shown(closed, "SettingsPanel/MaskingImage"));
  EXPECT_FALSE(shown(closed, kPanel + "SoundBtn"));

  // Uses the folder as the first run left it, with both switches off. Clearing it in between would
  // turn this into another first run.
  Played second = play("settings_second_run", prefs);
  ASSERT_EQ(second.status, 0) << second.err;
  json again = second.dump("second_start.json");
  // Logged at the start when the stored sound switch is off; the first run logged here1 instead.
  EXPECT_TRUE(second.logged("here2"));
  EXPECT_EQ(volumes(again), expected(0, 0));
  EXPECT_EQ(picture(again, kPanel + "SoundBtn"), "sound off");
  EXPECT_EQ(picture(again, kPanel + "MusicBtn"), "music off");
  json musicOn = second.dump("second_music_on.json");
  // Only the music comes back, giving {0, 0.3, 0, 0, 0, 0}. The stored sound switch has to remain
  // 1 while the music's goes to 0.
  EXPECT_EQ(volumes(musicOn), expected(0, 0.3f));
  EXPECT_EQ(musicOn["prefs"]["BGSoundStatusIsOff"], 0);
  EXPECT_EQ(musicOn["prefs"]["SoundStatusIsOff"], 1);

  fs::remove_all(prefs);
}
