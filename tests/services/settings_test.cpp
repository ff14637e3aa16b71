#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services/settings.h"
#include "tests/support/test_engine.h"

using namespace gc;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "gc-settings-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path); }
  fs::path operator/(const char* name) const { return path / name; }
};

EngineOptions storedIn(const fs::path& folder) {
  EngineOptions o = test::TestEngine::defaults();
  o.memoryPrefs = false;
  o.prefsDir = folder.string();
  return o;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p) << text;
}

std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> out;
  for (auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

}  // namespace

TEST(Settings, RoundTripAcrossRunsInOneSmallFile) {
  TempFolder tmp;
  fs::path folder = tmp / "not/made/yet";
  {
    test::TestEngine t(storedIn(folder));
    EXPECT_FALSE(fs::exists(folder));  // nothing is written before the first setting
    settings().setInt("Privacy", 1);
    settings().setInt("ConsentSet", 1);
    settings().setInt("ConsentSet", 0);
    settings().setInt("Big", -2000000000);
  }
  // Every write went through a temporary file that was renamed: none is left.
  EXPECT_EQ(entries(folder), std::set<std::string>{"settings.json"});
  EXPECT_EQ(nlohmann::json::parse(readFile(folder / "settings.json")),
            (nlohmann::json{{"Privacy", 1}, {"ConsentSet", 0}, {"Big", -2000000000}}));

  test::TestEngine t(storedIn(folder));
  EXPECT_EQ(settings().getInt("Privacy"), 1);
  EXPECT_EQ(settings().getInt("Big"), -2000000000);
  EXPECT_TRUE(settings().has("ConsentSet"));
  EXPECT_EQ(settings().getInt("ConsentSet"), 0);
  EXPECT_FALSE(settings().has("Select"));
  EXPECT_EQ(settings().getInt("Select"), 0);
  nlohmann::json dump;
  settings().dump(dump);
  EXPECT_EQ(dump["prefs"], (nlohmann::json{{"Privacy", 1}, {"ConsentSet", 0}, {"Big", -2000000000}}));
}

TEST(Settings, BadFileIsSetAsideWithAWarningAndTheGameStartsEmpty) {
  const char* bad[] = {
      "{\"Privacy\": 1",                // cut short
      "[1, 2]",                         // not an object
      "",                               // empty
      "{\"Privacy\": 1.5}",             // not an integer
      "{\"Privacy\": \"1\"}",           //
      "{\"Privacy\": true}",            //
      "{\"Privacy\": 4294967296}",      // too big for an integer setting
      "{\"a\": 1, \"b\": {\"c\": 2}}",  //
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    TempFolder tmp;
    writeFile(tmp / "settings.json", text);
    writeFile(tmp / "settings.json.bad", "an older bad file");
    testing::internal::CaptureStderr();
    test::TestEngine t(storedIn(tmp.path));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find((tmp / "settings.json").string() + "\""), std::string::npos) << err;
    EXPECT_NE(err.find((tmp / "settings.json.bad").string()), std::string::npos) << err;
    EXPECT_EQ(readFile(tmp / "settings.json.bad"), text);
    EXPECT_FALSE(fs::exists(tmp / "settings.json"));
    EXPECT_TRUE(settings().values().empty());
    EXPECT_EQ(settings().getInt("Privacy"), 0);
    // The game goes on, and saves normally.
    settings().setInt("Privacy", 1);
    EXPECT_EQ(nlohmann::json::parse(readFile(tmp / "settings.json")), (nlohmann::json{{"Privacy", 1}}));
  }
}

TEST(Settings, UnreadableFileIsSetAsideToo) {
  TempFolder tmp;
  fs::create_directory(tmp / "settings.json");  // reading a folder fails
  testing::internal::CaptureStderr();
  test::TestEngine t(storedIn(tmp.path));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_directory(tmp / "settings.json.bad"));
  settings().setInt("Privacy", 1);
  EXPECT_EQ(nlohmann::json::parse(readFile(tmp / "settings.json")), (nlohmann::json{{"Privacy", 1}}));
}

TEST(Settings, UnwritableFolderWarnsOnceAndKeepsSettingsInMemory) {
  TempFolder tmp;
  writeFile(tmp / "file", "a regular file");
  fs::path folder = tmp / "file/gadget-clinic";  // under a file: it can never be made
  testing::internal::CaptureStderr();
  test::TestEngine t(storedIn(folder));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // nothing stored there is no error
  testing::internal::CaptureStderr();
  settings().setInt("SoundStatusIsOff", 1);
  settings().setInt("BGSoundStatusIsOff", 1);
  settings().setInt("SoundStatusIsOff", 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(folder.string()), std::string::npos) << err;
  EXPECT_EQ(err.find("warning"), err.rfind("warning")) << "more than one warning:\n" << err;
  EXPECT_EQ(settings().getInt("SoundStatusIsOff"), 0);
  EXPECT_EQ(settings().getInt("BGSoundStatusIsOff"), 1);
  EXPECT_EQ(entries(tmp.path), std::set<std::string>{"file"});
}

TEST(Settings, UserDataFolderFollowsTheEnvironment) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* expected;
  } cases[] = {
      {"/data", "/home/kid", "/data/gadget-clinic"},
      {nullptr, "/home/kid", "/home/kid/.local/share/gadget-clinic"},
      {"relative/data", "/home/kid", "/home/kid/.local/share/gadget-clinic"},  // a relative one is ignored
      {"", "/home/kid", "/home/kid/.local/share/gadget-clinic"},
      {nullptr, nullptr, ""},
  };
  std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  bool hadXdg = std::getenv("XDG_DATA_HOME");
  std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Case& c : cases) {
    c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(userDataFolder(), c.expected);
  }
  hadXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  setenv("HOME", savedHome.c_str(), 1);
}
