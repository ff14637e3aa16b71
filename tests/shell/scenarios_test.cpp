// The shell played headless by the program, as a player would: the scenarios under
// scenarios/shell_*.txt, with the game's log and the state dumps they write on the way.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/device.h"
#include "tests/support/program_run.h"
#include "tests/support/test_engine.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using gc::test::shown;
using Played = gc::test::ScenarioRun;

// A settings folder shared by the runs of one test, gone at its end; with `stored`, a
// settings file of that text in it.
struct Prefs {
  explicit Prefs(const std::string& stored = "") {
    if (stored.empty()) return;
    fs::create_directories(dir);
    std::ofstream(dir / "settings.json") << stored;
  }
  gc::test::TempFolder folder{"gc_shell_prefs"};
  const fs::path& dir = folder.path;
};

// The settings of a run whose note for grown-ups was answered.
constexpr const char* kAnswered = R"({"ConsentSet": 1, "Privacy": 1})";

Played play(const std::string& scenario, const Prefs& prefs, const std::string& extra = "") {
  return gc::test::playScenario(scenario, prefs.dir, extra, 3);
}

// Whether this machine has a network, as the program sees it.
bool networkHere() {
  gc::test::TestEngine t;
  return gc::device().networkReachable();
}

json object(const json& dump, const std::string& path) {
  return gc::test::objectAt(dump, path);
}

// `count` advertising calls of a dump from the index `from` on.
std::vector<std::string> calls(const json& dump, size_t from, size_t count) {
  std::vector<std::string> out;
  const json& all = dump["ads"]["calls"];
  for (size_t i = from; i < all.size() && out.size() < count; ++i) out.push_back(all[i]);
  return out;
}

// The game's log lines without the settings panel's ("here1" as each scene with it starts).
std::vector<std::string> shellLines(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& l : log)
    if (l != "here1" && l != "here2") out.push_back(l);
  return out;
}

}  // namespace

TEST(ShellScenario, FirstRunAsksTheGrownUpsAndTheBackKeyWaitsForTheAnswer) {
  Prefs prefs;
  Played r = play("shell_first_run", prefs);
  ASSERT_EQ(r.status, 0) << r.err;

  json box = r.dump("first_run_box.json");
  EXPECT_TRUE(shown(box, "PrivacyBox/PrivacyCard/PrivacyPanel"));
  EXPECT_TRUE(shown(box, "PrivacyBox/PrivacyCard/ConsentPanel"));
  EXPECT_FALSE(shown(box, "ExitPrompt/ExitPopBg"));
  EXPECT_EQ(box["statics"]["MainMenu.ExitIsOk"], false);
  EXPECT_EQ(box["prefs"], json::object()) << "no consent assumed before a parent's answer";
  EXPECT_EQ(box["ads"]["initialised"], false);

  json answered = r.dump("first_run_answered.json");
  EXPECT_FALSE(shown(answered, "PrivacyBox"));
  EXPECT_EQ(answered["prefs"], json({{"ConsentSet", 0}, {"Privacy", 1}}));
  EXPECT_EQ(answered["ads"]["initialised"], true);
  EXPECT_EQ(answered["ads"]["consent"], 0);
  EXPECT_EQ(answered["statics"]["MainMenu.ExitIsOk"], true);

  json open = r.dump("exit_prompt_open.json");
  EXPECT_TRUE(shown(open, "ExitPrompt/ExitPopBg"));
  EXPECT_TRUE(shown(open, "ExitPrompt/BlackTexture"));
  EXPECT_FALSE(shown(open, "PlayBtn"));
  EXPECT_FALSE(shown(open, "RateBtn"));
  EXPECT_FALSE(shown(open, "PrivacyBtn"));
  EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "Exit Button Pressed"), 1) << "three presses, one prompt";

  json closed = r.dump("exit_prompt_closed.json");
  EXPECT_FALSE(shown(closed, "ExitPrompt/ExitPopBg"));
  EXPECT_FALSE(shown(closed, "ExitPrompt/BlackTexture"));
  EXPECT_TRUE(shown(closed, "PlayBtn"));
  EXPECT_TRUE(shown(closed, "RateBtn"));
  EXPECT_TRUE(shown(closed, "PrivacyBtn"));
  EXPECT_EQ(closed["quit"], false);

  // The next run with the same settings folder keeps the parent's Decline.
  Played next = play("shell_second_run", prefs);
  ASSERT_EQ(next.status, 0) << next.err;
  json second = next.dump("second_run.json");
  EXPECT_EQ(second["prefs"], json({{"ConsentSet", 0}, {"Privacy", 1}}));
  EXPECT_FALSE(shown(second, "PrivacyBox"));
  EXPECT_EQ(second["ads"]["initialised"], true);
  EXPECT_EQ(second["ads"]["consent"], 0);
  EXPECT_EQ(second["statics"]["MainMenu.ExitIsOk"], true);
}

TEST(ShellScenario, TheBackKeyWaitsWhileTheSettingsPanelIsOpen) {
  Prefs prefs(kAnswered);
  Played r = play("shell_exit_settings", prefs);
  ASSERT_EQ(r.status, 0) << r.err;
  json open = r.dump("settings_open.json");
  EXPECT_TRUE(shown(open, "SettingsPanel/MaskingImage"));
  EXPECT_FALSE(shown(open, "ExitPrompt/ExitPopBg"));
  EXPECT_EQ(open["timeScale"], 0);
  json closed = r.dump("settings_closed.json");
  EXPECT_FALSE(shown(closed, "SettingsPanel/MaskingImage"));
  EXPECT_TRUE(shown(closed, "ExitPrompt/ExitPopBg"));
  EXPECT_EQ(closed["timeScale"], 1);
  EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "Exit Button Pressed"), 1);
}

// The gate played by the program: the dump tells what became of each link.
TEST(ShellScenario, TheGateHoldsEachLinkUntilItIsAnswered) {
  Prefs prefs(kAnswered);
  Played r = play("shell_gate", prefs);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string store = "market://details?id=" + std::string(gc::appId());
  json waiting = r.dump("gate_waiting.json");
  EXPECT_EQ(waiting["links"], json::parse(R"([{"asked": ")" + store + R"(", "state": "waiting"}])"));
  EXPECT_EQ(waiting["pausedFor"], json({"modal"}));
  json closed = r.dump("gate_closed.json");
  EXPECT_EQ(closed["links"][0]["state"], "closed");
  EXPECT_FALSE(shown(closed, "ParentGate/GateBackdrop"));
  auto effectClicks = [](const json& d) {
    return object(d, "SoundManager/effectsound")["audio"]["oneShots"];
  };
  EXPECT_EQ(effectClicks(closed), effectClicks(waiting).get<int>() + 1)
      << "the cross clicks on the effect channel";
  EXPECT_EQ(closed["paused"], false);
  json passed = r.dump("gate_passed.json");
  ASSERT_EQ(passed["links"].size(), 2u);
  EXPECT_EQ(passed["links"][1], json({{"asked", std::string(gc::siteUrl())}, {"state", "opened"}}));
  EXPECT_EQ(passed["paused"], false);
}

// The exit prompt's click follows the effects switch like every other effect.
TEST(ShellScenario, TheExitPromptsClickFollowsTheEffectsSwitch) {
  for (bool effectsOff : {true, false}) {
    SCOPED_TRACE(effectsOff ? "effects off" : "effects on");
    Prefs prefs(R"({"ConsentSet": 1, "Privacy": 1, "SoundStatusIsOff": )" + std::to_string(effectsOff) + "}");
    Played r = play("shell_exit_click", prefs);
    ASSERT_EQ(r.status, 0) << r.err;
    json d = r.dump("exit_click.json");
    int clicks = 0;
    for (const json& o : d["objects"]) {
      if (!o.contains("audio") || o["audio"]["oneShots"] == 0) continue;
      ++clicks;
      EXPECT_NEAR(o["audio"]["volume"].get<double>(), effectsOff ? 0 : 0.3, 1e-6) << o["path"];
    }
    EXPECT_EQ(clicks, 1);
  }
}

// Seven loading screens of one process: the advertisement on the first and every second
// one after it, the pass number cycling 1, 2, 3 over those only, the bar about 3.36 s.
TEST(ShellScenario, LoadingScreensOfAProcessFollowTheAdvertisementCadence) {
  struct Pass {
    int addcount, numberCounter;
    std::vector<std::string> lines;
  };
  const std::vector<Pass> passes = {
      {2, 2, {"Ads Number 1", "Show Ads", "Ads Number 2"}}, {3, 2, {"Dont Show Ads"}},
      {4, 3, {"Ads Number 2", "Show Ads", "Ads Number 3"}}, {5, 3, {"Dont Show Ads"}},
      {6, 1, {"Ads Number 3", "Show Ads", "Ads Number 1"}}, {7, 1, {"Dont Show Ads"}},
      {8, 2, {"Ads Number 1", "Show Ads", "Ads Number 2"}},
  };
  for (bool offline : {true, false}) {
    SCOPED_TRACE(offline ? "offline" : "with this machine's network");
    Prefs prefs(kAnswered);
    Played r = play("shell_loading", prefs, offline ? "--offline" : "");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expectedLog;
    for (const Pass& p : passes) expectedLog.insert(expectedLog.end(), p.lines.begin(), p.lines.end());
    EXPECT_EQ(shellLines(r.log), expectedLog);

    for (size_t i = 0; i < passes.size(); ++i) {
      const Pass& p = passes[i];
      SCOPED_TRACE("loading screen " + std::to_string(i + 1));
      const bool advert = p.addcount % 2 == 0;
      json opening = r.dump("loading" + std::to_string(i + 1) + ".json");
      json stage = r.dump("stage" + std::to_string(i + 1) + ".json");
      EXPECT_EQ(opening["statics"]["GameManager.instance"]["addcount"], p.addcount);
      EXPECT_EQ(opening["statics"]["LoadingScene.NumberCounter"], p.numberCounter);
      EXPECT_EQ(opening["statics"]["LoadingScene.SceneName"], "MobileProcessScene1");
      // The advertisement panel needs a network; without one the plain panel stays.
      const bool adPanel = advert && !offline && networkHere();
      EXPECT_EQ(shown(opening, "LoadingAd"), adPanel);
      EXPECT_EQ(shown(opening, "Loading"), !adPanel);
      EXPECT_FALSE(shown(opening, "NextBtn"));

      // The loading screen's calls: those of its first frame, then the bar's end.
      std::vector<std::string> expected = {"showBanner"};
      if (advert) expected = {"showBanner", "loadInterstitial", "showInterstitial"};
      size_t from = opening["ads"]["calls"].size() - (advert ? 2 : 1);
      EXPECT_EQ(calls(stage, from, expected.size()), expected);

      // The bar: from the frame the loading screen opened to the frame the stage came.
      double took = stage["time"].get<double>() - opening["time"].get<double>();
      EXPECT_NEAR(took, 10.09 / 3, 3.0 / 60) << "game time of the bar (the card stops game time)";
    }
  }
}

TEST(ShellScenario, TheContactSheetsAdvertisementShotsHoldTheCard) {
  // The contact sheet's shots of the card are this scenario's dumps: the bar on its way,
  // the card as it comes up and a second later, then the stage once it has closed.
  Prefs prefs;
  Played r = play("shell_advertisement", prefs);
  ASSERT_EQ(r.status, 0) << r.err;
  json bar = r.dump("bar.json"), card = r.dump("card.json"), later = r.dump("card_later.json"),
       stage = r.dump("stage.json");
  EXPECT_EQ(bar["scene"], "LoadingScene");
  EXPECT_EQ(bar["ads"]["cardVisible"], false);
  for (const json* d : {&card, &later}) {
    EXPECT_EQ((*d)["ads"]["cardVisible"], true);
    EXPECT_EQ((*d)["pausedFor"], json::array({"advertisement"})) << "the game under it stands still";
  }
  EXPECT_EQ(stage["scene"], "MobileProcessScene1");
  EXPECT_EQ(stage["ads"]["cardVisible"], false);
}

TEST(ShellScenario, NextSceneOfTheLoadingScreenSkipsTheBarAndTheAdvertisement) {
  Prefs prefs;
  Played r = play("shell_next_scene", prefs, "--scene SelectionScene");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shellLines(r.log), (std::vector<std::string>{"Ads Number 1", "MobileProcessScene1"}));
  json d = r.dump("next_scene.json");
  EXPECT_EQ(d["scene"], "MobileProcessScene1");
  // The selection scene's banner, the loading screen's banner and its advertisement
  // asked for; then the stage's own calls, but no advertisement shown.
  EXPECT_EQ(calls(d, 0, 3), (std::vector<std::string>{"showBanner", "showBanner", "loadInterstitial"}));
  const json& all = d["ads"]["calls"];
  EXPECT_EQ(std::count(all.begin(), all.end(), "showInterstitial"), 0);
  EXPECT_EQ(d["ads"]["cardVisible"], false);
  EXPECT_LT(d["time"].get<double>(), 2.0) << "left after a second, not at the bar's end";
}

TEST(ShellScenario, SettingsPanelsReplayAndHomeRestoreTheTimeScale) {
  Prefs prefs;
  Played r = play("shell_settings_exits", prefs, "--scene SelectionScene");
  ASSERT_EQ(r.status, 0) << r.err;
  json paused = r.dump("paused.json");
  EXPECT_EQ(paused["timeScale"], 0);
  json replayed = r.dump("replayed.json");
  EXPECT_EQ(replayed["scene"], "SelectionScene");
  EXPECT_EQ(replayed["timeScale"], 1);
  EXPECT_EQ(replayed["statics"]["SelectionScene.MobileCheking"], 1);
  EXPECT_FALSE(shown(replayed, "SettingsPanel/MaskingImage")) << "a fresh selection scene";
  json home = r.dump("home.json");
  EXPECT_EQ(home["scene"], "MainMenu");
  EXPECT_EQ(home["timeScale"], 1);
}
