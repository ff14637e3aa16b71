// The shell's rules, on small scenes built in code: the loading screen's advertisement
// cadence and bar, the selection scene's flag and time scale, the menu's privacy box and
// stored consent, and the exit prompt's back key.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "platform/assets/resources.h"
#include "platform/input/input.h"
#include "platform/render/sprite.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/services/settings.h"
#include "shell/exit_popup.h"
#include "shell/loading_scene.h"
#include "shell/main_menu.h"
#include "shell/selection_scene.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

// A clip of silence: the mixers time voices by a clip's length.
AudioClip silence(const char* name, double seconds) {
  AudioClip c;
  c.name = name;
  c.samples.assign(size_t(seconds * c.sampleRate), 0);
  return c;
}

// A sound manager in the survivors' scene, its slots filled with the shell's clips.
struct Sounds {
  explicit Sounds(Scene& scene) : manager(buildSoundManager(scene)) {
    manager.buttonClick = &click;
    manager.ClickSound = &next;
    manager.BGSound = &music;
  }
  AudioClip click = silence("click", 0.2), next = silence("next", 0.3), music = silence("music", 30);
  SoundManager& manager;
};

SceneObject& make(Scene& scene, const char* name, SceneObject* parent = nullptr) {
  if (!parent) return scene.create(name);
  return parent->addChild(std::make_unique<SceneObject>(name));
}

// The loading screen as its scene file lays it out, in a scene of its own.
std::unique_ptr<Scene> loadingScreen() {
  auto scene = std::make_unique<Scene>("LoadingScene");
  SceneObject& bar = make(*scene, "FillingBar");
  bar.add<SpriteRenderer>().drawMode = DrawMode::Tiled;
  auto& s = make(*scene, "LoadingScene").add<LoadingScene>();
  s.fillingBar = &bar;
  s.fillingBarBg = &make(*scene, "FillingBarBg");
  s.loadingAd = &make(*scene, "LoadingAd");
  s.loading = &make(*scene, "Loading");
  s.nextNutton = &make(*scene, "NextBtn");
  s.noConnection = &make(*scene, "NoConnection");
  s.loadingAd->setActive(false);
  s.loading->setActive(false);
  return scene;
}

// An engine whose scenes are the loading screen and empty stand-ins for every other name.
struct Shell {
  explicit Shell(EngineOptions options = test::TestEngine::defaults()) : t(options), sounds(t.scene()) {
    t.engine.setSceneFactory([](std::string_view name) -> std::unique_ptr<Scene> {
      if (name == "LoadingScene") return loadingScreen();
      return std::make_unique<Scene>(std::string(name));
    });
  }
  LoadingScene* screen() const {
    SceneObject* o = t.engine.find("LoadingScene");
    return o ? o->get<LoadingScene>() : nullptr;
  }
  // Lines and advertising calls since the last mark.
  void mark() {
    lines = t.engine.log.lines().size();
    calls = ads().calls().size();
  }
  std::vector<std::string> newLines() const {
    auto& all = t.engine.log.lines();
    return {all.begin() + long(lines), all.end()};
  }
  std::vector<std::string> newCalls() const {
    auto& all = ads().calls();
    return {all.begin() + long(calls), all.end()};
  }
  // Frames until the active scene is `name`; false after `limit` frames.
  bool until(const std::string& name, int limit = 2000) {
    for (int i = 0; i < limit && t.engine.activeSceneName() != name; ++i) t.frames(1);
    return t.engine.activeSceneName() == name;
  }

  test::TestEngine t;
  Sounds sounds;
  size_t lines = 0, calls = 0;
};

}  // namespace

// Seven loading screens of one process: an advertisement on every second one, the pass
// number cycling 1, 2, 3 over the advertising passes only.
TEST(LoadingScene, PassesOfAProcessFollowTheAdvertisementCadence) {
  struct Pass {
    int addcount;
    std::vector<std::string> lines;  // the opening's, then the bar's end
    int numberCounterAfter;
  };
  const std::vector<Pass> passes = {
      {2, {"Ads Number 1", "Show Ads", "Ads Number 2"}, 2}, {3, {"Dont Show Ads"}, 2},
      {4, {"Ads Number 2", "Show Ads", "Ads Number 3"}, 3}, {5, {"Dont Show Ads"}, 3},
      {6, {"Ads Number 3", "Show Ads", "Ads Number 1"}, 1}, {7, {"Dont Show Ads"}, 1},
      {8, {"Ads Number 1", "Show Ads", "Ads Number 2"}, 2},
  };
  for (bool offline : {true, false}) {
    SCOPED_TRACE(offline ? "offline" : "with the machine's network");
    EngineOptions options = test::TestEngine::defaults();
    options.offline = offline;
    Shell s(options);
    const bool online = device().networkReachable();
    for (size_t i = 0; i < passes.size(); ++i) {
      const Pass& p = passes[i];
      SCOPED_TRACE("loading screen " + std::to_string(i + 1));
      const bool advert = p.addcount % 2 == 0;
      const std::string next = "Stage" + std::to_string(i + 1);
      LoadingScene::SceneName = next;
      s.t.engine.loadScene("LoadingScene");
      s.mark();
      s.t.frames(1);
      ASSERT_NE(s.screen(), nullptr);
      LoadingScene& screen = *s.screen();
      EXPECT_EQ(GameManager::Instance().addcount, p.addcount);
      EXPECT_EQ(LoadingScene::NumberCounter.value, p.numberCounterAfter);
      EXPECT_EQ(screen.loadingAd->activeSelf(), advert && online);
      EXPECT_EQ(screen.loading->activeSelf(), !(advert && online));
      EXPECT_FALSE(screen.nextNutton->activeSelf());
      ASSERT_TRUE(s.until(next));
      EXPECT_EQ(s.newLines(), p.lines);
      std::vector<std::string> calls = {"showBanner"};
      if (advert) calls = {"showBanner", "loadInterstitial", "showInterstitial"};
      EXPECT_EQ(s.newCalls(), calls);
    }
  }
}

// The bar grows by three units a second of game time to 10.09 units, so it takes about
// 3.36 s whatever the frame time; a long frame carries it past the end unclamped.
TEST(LoadingScene, TheBarTakesAbout336SecondsOfGameTime) {
  for (float dt : {1.0f / 60, 1.0f / 30, 0.25f}) {
    SCOPED_TRACE("frame time " + std::to_string(dt));
    Shell s;
    LoadingScene::SceneName = "LaptopScene1";
    ASSERT_TRUE(s.t.engine.loadSceneNow("LoadingScene"));
    LoadingScene& screen = *s.screen();
    const double start = s.t.engine.time.time;
    s.t.frames(1, dt);
    EXPECT_NEAR(screen.fillingBar->get<SpriteRenderer>()->size.y, 1.04f, 1e-6f);
    while (!s.t.engine.hasPendingLoad() && s.t.engine.time.time - start < 10) s.t.frames(1, dt);
    const double took = s.t.engine.time.time - start;
    EXPECT_NEAR(took, 10.09 / 3, 2.0 * dt);
    EXPECT_FALSE(screen.isFilling);
    float width = screen.fillingBar->get<SpriteRenderer>()->size.x;
    EXPECT_GE(width, LoadingScene::kFullWidth);
    EXPECT_LT(width, LoadingScene::kFullWidth + 3 * dt + 1e-4f);
    s.t.frames(1, dt);
    EXPECT_EQ(s.t.engine.activeSceneName(), "LaptopScene1");
  }
}

// Where the data comes later (the browser's packs): the screen waits for the next scene's
// data however long it takes, its bar never ahead of the bytes in, the no-connection
// picture up only while fetching fails; the Next button waits too. Then it goes on.
TEST(LoadingScene, WaitsForTheDataTheNextSceneNeeds) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("gc-packs-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream((folder / "packs.json").string())
      << R"({"scenes": {"LaptopScene4": ["LaptopScene2", "LaptopScene4"]}})";
  setDataFolder(folder.string());
  PackState laptop2, laptop4{false, true, 0, 3000};
  setPackSource([&](const std::string& pack) { return pack == "LaptopScene4" ? laptop4 : laptop2; });
  {
    Shell s;
    LoadingScene::SceneName = "LaptopScene4";
    ASSERT_TRUE(s.t.engine.loadSceneNow("LoadingScene"));
    LoadingScene& screen = *s.screen();
    auto width = [&] { return screen.fillingBar->get<SpriteRenderer>()->size.x; };
    s.t.frames(600);  // ten seconds, nothing come
    EXPECT_EQ(s.t.engine.activeSceneName(), "LoadingScene");
    EXPECT_FLOAT_EQ(width(), 0);
    EXPECT_TRUE(screen.noConnection->activeSelf());

    laptop4 = {false, false, 1500, 3000};  // half of it, and the connection back
    s.t.frames(300);
    EXPECT_NEAR(width(), LoadingScene::kFullWidth / 2, 1e-3f);
    EXPECT_FALSE(screen.noConnection->activeSelf());
    screen.NextScene();
    s.t.frames(1);
    EXPECT_EQ(s.t.engine.activeSceneName(), "LoadingScene");

    laptop2 = {false, false, 0, 1000};  // a pack it also needs counts with it
    s.t.frames(60);
    EXPECT_NEAR(width(), LoadingScene::kFullWidth / 2, 1e-3f);
    laptop2 = laptop4 = PackState{};
    EXPECT_TRUE(s.until("LaptopScene4"));
  }
  setPackSource(nullptr);
  setDataFolder("");
  fs::remove_all(folder);
}

TEST(LoadingScene, NextSceneLeavesAtOnceWithoutTheBarsEndOrItsAdvertisement) {
  Shell s;
  LoadingScene::SceneName = "MobileProcessScene1";
  ASSERT_TRUE(s.t.engine.loadSceneNow("LoadingScene"));
  s.t.frames(30);
  s.mark();
  s.screen()->NextScene();
  s.t.frames(1);
  EXPECT_EQ(s.t.engine.activeSceneName(), "MobileProcessScene1");
  EXPECT_EQ(s.newLines(), std::vector<std::string>{"MobileProcessScene1"});
  EXPECT_TRUE(s.newCalls().empty());
  EXPECT_FALSE(ads().cardVisible());

  // Pressed in the very frame in which the bar would have ended: still no advertisement.
  LoadingScene::SceneName = "LaptopScene1";
  s.t.engine.loadScene("LoadingScene");
  s.t.frames(1);
  s.t.frames(201);  // the bar's width is now just short of its end
  s.mark();
  s.screen()->fillingBar->get<SpriteRenderer>()->size.x = LoadingScene::kFullWidth;
  s.screen()->NextScene();
  s.t.frames(2);
  EXPECT_EQ(s.t.engine.activeSceneName(), "LaptopScene1");
  EXPECT_EQ(s.newLines(), std::vector<std::string>{"LaptopScene1"});
  EXPECT_TRUE(s.newCalls().empty());
}

TEST(GameManager, IsMadeOnFirstUseAndOutlivesScenes) {
  Shell s;
  EXPECT_EQ(GameManager::instance.value.ptr, nullptr);
  GameManager& g = GameManager::Instance();
  EXPECT_EQ(g.addcount, 1);
  EXPECT_EQ(&GameManager::Instance(), &g);
  LoadingScene::SceneName = "LaptopScene1";
  s.t.engine.loadScene("LoadingScene");
  ASSERT_TRUE(s.until("LaptopScene1"));
  EXPECT_EQ(&GameManager::Instance(), &g);
  EXPECT_EQ(g.addcount, 2);
  EXPECT_EQ(statics().dump()["GameManager.instance"]["addcount"], 2);
}

namespace {

std::unique_ptr<Scene> selectionScene() {
  auto scene = std::make_unique<Scene>("SelectionScene");
  make(*scene, "SelectionScene").add<SelectionScene>();
  return scene;
}

}  // namespace

TEST(SelectionScene, StartsWithTheBannerSingleTouchAndTheFirstPhoneVisit) {
  Shell s;
  s.t.engine.setSceneFactory([](std::string_view name) -> std::unique_ptr<Scene> {
    if (name == "SelectionScene") return selectionScene();
    if (name == "LoadingScene") return loadingScreen();
    return std::make_unique<Scene>(std::string(name));
  });
  input().multiTouchEnabled = true;
  ASSERT_TRUE(s.t.engine.loadSceneNow("SelectionScene"));
  s.t.frames(1);
  EXPECT_EQ(SelectionScene::MobileCheking.value, 1);
  EXPECT_FALSE(input().multiTouchEnabled);
  EXPECT_EQ(ads().calls().back(), std::string("showBanner"));

  // The phone's voltage stage has been visited; Replay starts the path afresh.
  SelectionScene::MobileCheking = 2;
  s.t.engine.find("SelectionScene")->get<SelectionScene>()->ReplayBtn();
  s.t.frames(2);
  EXPECT_EQ(s.t.engine.activeSceneName(), "SelectionScene");
  EXPECT_EQ(SelectionScene::MobileCheking.value, 1);

  s.t.engine.find("SelectionScene")->get<SelectionScene>()->SelectionButton("MobileProcessScene1");
  EXPECT_EQ(LoadingScene::SceneName.value, "MobileProcessScene1");
  s.t.frames(1);
  EXPECT_EQ(s.t.engine.activeSceneName(), "LoadingScene");
  ASSERT_TRUE(s.until("MobileProcessScene1"));
}

// The settings panel may have paused the game (time scale 0): both ways out restore it.
TEST(SelectionScene, HomeAndReplayRestoreTheTimeScaleBeforeLeaving) {
  struct Case {
    void (SelectionScene::*op)();
    const char* scene;
  };
  for (Case c :
       {Case{&SelectionScene::HomeBtn, "MainMenu"}, Case{&SelectionScene::ReplayBtn, "SelectionScene"}}) {
    SCOPED_TRACE(c.scene);
    Shell s;
    s.t.engine.setSceneFactory([](std::string_view name) -> std::unique_ptr<Scene> {
      return name == "SelectionScene" ? selectionScene() : std::make_unique<Scene>(std::string(name));
    });
    ASSERT_TRUE(s.t.engine.loadSceneNow("SelectionScene"));
    s.t.frames(1);
    s.t.engine.time.timeScale = 0;
    const int64_t effects = SoundManager::instance->effectSource->oneShotsPlaying();
    (s.t.engine.find("SelectionScene")->get<SelectionScene>()->*c.op)();
    EXPECT_EQ(s.t.engine.time.timeScale, 1);
    EXPECT_EQ(SoundManager::instance->effectSource->oneShotsPlaying(), effects + 1) << "the click";
    s.t.frames(1);
    EXPECT_EQ(s.t.engine.activeSceneName(), c.scene);
  }
}

namespace {

// The main menu's behaviours on the objects they need, with its privacy box and the exit
// prompt; `masking` stands for the settings panel's masking image.
struct Menu {
  explicit Menu(Scene& scene) {
    SceneObject& root = make(scene, "MainMenu");
    menu = &root.add<MainMenu>();
    consent = &root.add<ConcentAndPolicy>();
    exit = &root.add<ExitPopUp>();
    menu->PrivacyBox = &make(scene, "PrivacyBox");
    consent->privacyPanel = &make(scene, "PrivacyPanel", menu->PrivacyBox);
    consent->consentPanel = &make(scene, "ConsentPanel", menu->PrivacyBox);
    exit->ExitPopBg = &make(scene, "ExitPopBg");
    exit->blackTexture = &make(scene, "BlackTexture");
    exit->playOfMainPage = &make(scene, "PlayBtn");
    exit->rateOfMainPage = &make(scene, "RateBtn");
    exit->PrivacyOfMainPage = nullptr;  // optional: a menu may leave one out
    masking = exit->maskingImage = &make(scene, "MaskingImage");
    masking->setActive(false);
    exit->buttonClickSound = &click;
  }
  AudioClip click = silence("exit click", 0.2);
  MainMenu* menu;
  ConcentAndPolicy* consent;
  ExitPopUp* exit;
  SceneObject* masking;
};

int count(const std::vector<std::string>& lines, const std::string& line) {
  return int(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST(MainMenu, FirstRunShowsThePrivacyBoxAndTheBackKeyWaitsForTheNotice) {
  test::TestEngine t;
  Sounds sounds(t.scene());
  Menu m(t.scene());
  t.frames(1);
  EXPECT_TRUE(m.menu->PrivacyBox->activeSelf());
  EXPECT_TRUE(m.consent->consentPanel->activeInHierarchy()) << "the question comes with the notice";
  EXPECT_FALSE(MainMenu::ExitIsOk.value);
  EXPECT_FALSE(ads().isInitialised()) << "nothing is asked of the advertising service before the notice";
  EXPECT_TRUE(sounds.manager.loopSource->isPlaying());
  EXPECT_EQ(sounds.manager.loopSource->clip(), &sounds.music);

  input().feedBack(true);
  t.frames(10);
  EXPECT_FALSE(m.exit->ExitPopBg->activeSelf());

  // The box's Accept button: the answer, the notice confirmed, the box closed.
  m.consent->Accept();
  m.consent->PrivacyOkay();
  m.menu->OKBtn();
  EXPECT_EQ(settings().getInt("ConsentSet"), 1);
  EXPECT_EQ(settings().getInt("Privacy"), 1);
  EXPECT_FALSE(m.menu->PrivacyBox->activeSelf());
  EXPECT_TRUE(ads().isInitialised());
  EXPECT_TRUE(MainMenu::ExitIsOk.value);
  t.frames(1);
  EXPECT_TRUE(m.exit->ExitPopBg->activeSelf()) << "the key still held opens the prompt now";
}

// A parent's answer is kept: the menu writes the default consent only while none is stored.
TEST(MainMenu, TheStoredConsentSurvivesLaterVisitsAndRuns) {
  const std::string prefs = (std::filesystem::temp_directory_path() / "gc_shell_consent_test").string();
  std::filesystem::remove_all(prefs);
  EngineOptions options = test::TestEngine::defaults();
  options.memoryPrefs = false;
  options.prefsDir = prefs;
  {
    test::TestEngine t(options);
    Sounds sounds(t.scene());
    Menu m(t.scene());
    t.frames(1);
    EXPECT_FALSE(settings().has("ConsentSet")) << "nothing is assumed before a parent answers";
    m.consent->Decline();
    m.consent->PrivacyOkay();
    m.menu->OKBtn();
    EXPECT_EQ(settings().getInt("ConsentSet"), 0);
    EXPECT_EQ(settings().getInt("Privacy"), 1);
  }
  test::TestEngine t(options);  // the next run
  Sounds sounds(t.scene());
  Menu m(t.scene());
  t.frames(1);
  EXPECT_FALSE(m.menu->PrivacyBox->activeSelf());
  EXPECT_TRUE(MainMenu::ExitIsOk.value);
  EXPECT_EQ(settings().getInt("ConsentSet"), 0);
  nlohmann::json dump;
  ads().dump(dump);
  EXPECT_TRUE(dump["ads"]["initialised"]);
  EXPECT_EQ(dump["ads"]["consent"], 0) << "the advertising service read the parent's answer";

  // The parent changes their mind from the privacy button.
  m.menu->PrivacyBtn();
  m.consent->ShowPrivacy();
  EXPECT_FALSE(MainMenu::ExitIsOk.value);
  m.consent->Accept();
  m.consent->PrivacyOkay();
  m.menu->OKBtn();
  EXPECT_EQ(settings().getInt("ConsentSet"), 1);
  std::filesystem::remove_all(prefs);
}

// The consent question shows until a parent's answer, 0 or 1, is stored, and the
// advertising service waits for it; a stored answer is used as it is.
TEST(MainMenu, ConsentIsAskedUntilAnsweredAndNeverAssumed) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int>> stored;
    bool asked;
  } cases[] = {
      {"nothing stored", {}, true},
      {"the notice confirmed, no answer", {{"Privacy", 1}}, true},
      {"an answer of 5", {{"Privacy", 1}, {"ConsentSet", 5}}, true},
      {"an answer of -1", {{"Privacy", 1}, {"ConsentSet", -1}}, true},
      {"no", {{"Privacy", 1}, {"ConsentSet", 0}}, false},
      {"yes", {{"Privacy", 1}, {"ConsentSet", 1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestEngine t;
    Sounds sounds(t.scene());
    for (auto& [key, value] : c.stored) settings().setInt(key, value);
    Menu m(t.scene());
    t.frames(1);
    nlohmann::json dump;
    ads().dump(dump);
    if (!c.asked) {
      EXPECT_FALSE(m.menu->PrivacyBox->activeSelf());
      EXPECT_TRUE(ads().isInitialised());
      EXPECT_EQ(dump["ads"]["consent"], settings().getInt("ConsentSet"));
      continue;
    }
    EXPECT_TRUE(m.menu->PrivacyBox->activeSelf());
    EXPECT_TRUE(m.consent->consentPanel->activeInHierarchy());
    EXPECT_FALSE(MainMenu::ExitIsOk.value);
    EXPECT_FALSE(ads().isInitialised());
    // The notice's own button confirms the notice, and the service still waits.
    m.consent->PrivacyOkay();
    EXPECT_FALSE(ads().isInitialised());
    m.consent->Decline();
    m.menu->OKBtn();
    ads().dump(dump);
    EXPECT_TRUE(ads().isInitialised());
    EXPECT_EQ(dump["ads"]["consent"], 0) << "the parent's answer";
  }
}

TEST(ExitPopUp, TheBackKeyOpensThePromptOnceWhileHeldAndNoClosesIt) {
  test::TestEngine t;
  Sounds sounds(t.scene());
  settings().setInt("Privacy", 1);
  settings().setInt("ConsentSet", 1);
  Menu m(t.scene());
  t.frames(1);
  ASSERT_TRUE(MainMenu::ExitIsOk.value);
  EXPECT_FALSE(m.exit->ExitPopBg->activeSelf());
  EXPECT_FALSE(m.exit->blackTexture->activeSelf());

  input().feedBack(true);
  t.frames(20);
  EXPECT_EQ(count(t.engine.log.lines(), "Exit Button Pressed"), 1);
  EXPECT_TRUE(m.exit->ExitPopBg->activeSelf());
  EXPECT_TRUE(m.exit->blackTexture->activeSelf());
  EXPECT_FALSE(m.exit->playOfMainPage->activeSelf());
  EXPECT_FALSE(m.exit->rateOfMainPage->activeSelf());
  input().feedBack(false);
  t.frames(1);

  m.exit->NoButton();
  EXPECT_EQ(SoundManager::instance->effectSource->oneShotsPlaying(), 1);
  EXPECT_FALSE(m.exit->ExitPopBg->activeSelf());
  EXPECT_FALSE(m.exit->blackTexture->activeSelf());
  EXPECT_TRUE(m.exit->playOfMainPage->activeSelf());
  EXPECT_TRUE(m.exit->rateOfMainPage->activeSelf());
  t.frames(5);
  EXPECT_FALSE(m.exit->ExitPopBg->activeSelf());
  EXPECT_FALSE(t.engine.quitRequested());

  // While the settings panel is open, the back key leaves the prompt closed.
  m.masking->setActive(true);
  input().feedBack(true);
  t.frames(5);
  EXPECT_FALSE(m.exit->ExitPopBg->activeSelf());
  m.masking->setActive(false);
  t.frames(1);
  EXPECT_TRUE(m.exit->ExitPopBg->activeSelf());
  EXPECT_EQ(count(t.engine.log.lines(), "Exit Button Pressed"), 2);

  m.exit->YesButton();
  EXPECT_TRUE(t.engine.quitRequested());
}

// In the browser the selection's data comes just after the menu's first frame: a press of
// Play before it is in waits on the menu, then goes on by itself once it comes.
TEST(MainMenu, PlayWaitsForTheSelectionsData) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("gc-menu-packs-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream((folder / "packs.json").string()) << R"({"scenes": {"SelectionScene": ["shell"]}})";
  setDataFolder(folder.string());
  PackState shell{false, false, 200, 1000};
  setPackSource([&](const std::string& pack) { return pack == "shell" ? shell : PackState{}; });
  {
    test::TestEngine t;
    Sounds sounds(t.scene());
    settings().setInt("Privacy", 1);
    Menu m(t.scene());
    t.frames(1);
    t.engine.setSceneFactory(
        [](std::string_view name) { return std::make_unique<Scene>(std::string(name)); });
    const std::string menu = t.engine.activeSceneName();
    m.menu->PlayBtn();
    t.frames(120);
    EXPECT_EQ(t.engine.activeSceneName(), menu);
    shell = PackState{};
    t.frames(2);
    EXPECT_EQ(t.engine.activeSceneName(), "SelectionScene");
  }
  setPackSource(nullptr);
  setDataFolder("");
  fs::remove_all(folder);
}

TEST(MainMenu, LinksAndTheButtonsThatOnlyClick) {
  test::TestEngine t;
  Sounds sounds(t.scene());
  settings().setInt("Privacy", 1);
  settings().setInt("ConsentSet", 1);
  Menu m(t.scene());
  t.frames(1);
  t.engine.setSceneFactory([](std::string_view name) { return std::make_unique<Scene>(std::string(name)); });
  AudioSource& effects = *SoundManager::instance->effectSource;
  m.menu->HomeBtn();
  m.menu->replayBtn();
  EXPECT_EQ(effects.oneShotsPlaying(), 2);
  EXPECT_TRUE(device().links().empty());
  m.menu->RateBtn();
  m.menu->VisitSite();
  ASSERT_EQ(device().links().size(), 2u);
  EXPECT_EQ(device().links()[0].asked, "market://details?id=" + std::string(appId()));
  EXPECT_EQ(device().links()[1].asked, std::string(siteUrl()));

  m.menu->PrivacyBtn();
  EXPECT_TRUE(m.menu->PrivacyBox->activeSelf());
  EXPECT_FALSE(MainMenu::ExitIsOk.value);
  m.menu->PlayBtn();
  t.frames(1);
  EXPECT_EQ(t.engine.activeSceneName(), "SelectionScene") << "straight there, no loading screen";
}
