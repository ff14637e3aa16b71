#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>

#include "platform/services/settings.h"
#include "tests/support/test_engine.h"

using namespace gc;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
struct TempFolder {
  // Declare it before the engine that uses it: locals are destroyed in reverse order, so the
  // folder is removed after the engine is gone.
  fs::path path;
  TempFolder() {
    // mkdtemp replaces the six X's in place, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "gc-settings-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path); }
  fs::path operator/(const char* name) const { return path / name; }
};

// Turns off the in-memory settings and points the engine at the folder, which need not exist yet.
EngineOptions storedIn(const fs::path& folder) {
  EngineOptions o = test::TestEngine::defaults();
  o.memoryPrefs = false;
  o.prefsDir = folder.string();
  return o;
}

// A file that cannot be opened reads as empty text, so tests where that matters check for
// existence separately.
std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
  // The stream is a temporary, closed at the end of this statement, so the text is in the file
  // before the next line runs. Earlier contents are replaced.
  std::ofstream(p) << text;
}

// Lists names in this folder alone, not below it. As a set, the result does not depend on the
// order in which the system returns them.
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
    // The block ends the first engine before the second one below starts, so the values must come
    // back from the file.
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
  // getInt gives 0 both for a stored 0 and for a missing key; has tells them apart.
  EXPECT_TRUE(settings().has("ConsentSet"));
  EXPECT_EQ(settings().getInt("ConsentSet"), 0);
  EXPECT_FALSE(settings().has("Select"));
  EXPECT_EQ(settings().getInt("Select"), 0);
  nlohmann::json dump;
  settings().dump(dump);
  EXPECT_EQ(dump["prefs"], (nlohmann::json{{"Privacy", 1}, {"ConsentSet", 0}, {"Big", -2000000000}}));
}

TEST(Settings, BadFileIsSetAsideWithAWarningAndTheGameStartsEmpty) {
  // One bad value condemns the whole file: in the case with "a" and "b", the good "a" is not kept
  // either. 4294967296 is 2 to the power 32, while a 32-bit integer ends at 2147483647.
  const char* bad[] = {
      "{\"Privacy\": 1",                // cut short
      "[1, 2]",                         // not an object
      "",                               // empty
      "{\"Privacy\": 1.5}",             // not an integer
      "{\"Privacy\": \"1\"}",           //
      "{\"Privacy\": true}",            //
      "{\"Privacy\": 4294967296}",      // too big for an integer setting
      "{\"a\": 1, \"b\": {\"c\": 2}}",  //
      "{\"Privacy\": 1e999}",           // beyond a double
      "{\"Privacy\": -1e999}",          //
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    TempFolder tmp;
    writeFile(tmp / "settings.json", text);
    writeFile(tmp / "settings.json.bad", "an older bad file");
    // Capture starts before the engine exists because the warning comes while it is being built.
    testing::internal::CaptureStderr();
    test::TestEngine t(storedIn(tmp.path));
    std::string err = testing::internal::GetCapturedStderr();
    // The closing quote matters: without it the longer name settings.json.bad.1 would match as
    // well.
    EXPECT_NE(err.find((tmp / "settings.json").string() + "\""), std::string::npos) << err;
    // The older set-aside file is kept; this one takes the next number.
    EXPECT_NE(err.find((tmp / "settings.json.bad.1").string()), std::string::npos) << err;
    EXPECT_EQ(readFile(tmp / "settings.json.bad"), "an older bad file");
    // The set-aside copy must hold the text unchanged, so that nothing of the player's data is
    // lost.
    EXPECT_EQ(readFile(tmp / "settings.json.bad.1"), text);
    EXPECT_FALSE(fs::exists(tmp / "settings.json"));
    EXPECT_TRUE(settings().values().empty());
    EXPECT_EQ(settings().getInt("Privacy"), 0);
    // The game goes on, and saves normally.
    settings().setInt("Privacy", 1);
    // The new file holds the new setting alone; nothing from the bad one is carried over.
    EXPECT_EQ(nlohmann::json::parse(readFile(tmp / "settings.json")), (nlohmann::json{{"Privacy", 1}}));
  }
}

TEST(Settings, EverySetAsideFileIsKeptUnderItsOwnNumber) {
  TempFolder tmp;
  // Each pass is one start of the game: run 0 leaves .bad, run 1 finds that name taken and uses
  // .bad.1, and run 2 uses .bad.2.
  for (int run = 0; run < 3; ++run) {
    writeFile(tmp / "settings.json", "bad " + std::to_string(run));
    testing::internal::CaptureStderr();
    test::TestEngine t(storedIn(tmp.path));
    testing::internal::GetCapturedStderr();
  }
  // No settings.json is left, since the bad one was moved and no setting was made afterwards.
  EXPECT_EQ(entries(tmp.path),
            (std::set<std::string>{"settings.json.bad", "settings.json.bad.1", "settings.json.bad.2"}));
  EXPECT_EQ(readFile(tmp / "settings.json.bad"), "bad 0");
  EXPECT_EQ(readFile(tmp / "settings.json.bad.2"), "bad 2");
}

TEST(Settings, HostileFilesAreSetAsideWithAShortMessage) {
  // The nested case would exhaust the stack of a reader that recurses without a limit. The last
  // case is 2 << 20 spaces, about 2 MB, inside otherwise good JSON, so its size alone is the
  // reason to turn it down.
  struct Case {
    const char* label;
    std::string text;
    const char* expected;  // in the warning
  } cases[] = {
      {"nested 100000 deep", "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       "nested more than"},
      {"a huge key", "{\"" + std::string(500000, 'k') + "\": true}", "(500000 bytes)"},
      {"too large", "{\"a\": 1" + std::string(2 << 20, ' ') + "}", "larger than 1 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder tmp;
    writeFile(tmp / "settings.json", c.text);
    testing::internal::CaptureStderr();
    test::TestEngine t(storedIn(tmp.path));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.expected), std::string::npos) << err.substr(0, 300);
    // The key alone has 500000 characters, so a warning that quoted it would be far over 600.
    EXPECT_LT(err.size(), 600u) << "the warning repeats the value";
    EXPECT_TRUE(fs::exists(tmp / "settings.json.bad"));
    EXPECT_TRUE(settings().values().empty());
  }
}

// A stored file of many keys is read, and what the game then saves reads back at the next
// start: the keys the game uses are kept, the save stays far below the 1 MB limit.
TEST(Settings, AFileOfManyKeysIsSavedSoThatTheNextStartReadsIt) {
  TempFolder tmp;
  std::string text = "{\"Privacy\": 1, \"ConsentSet\": 0";
  for (int i = 0; i < 60000; ++i) text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  text += ",\"" + std::string(200, 'L') + "\": 7}";
  ASSERT_LT(text.size(), FileSettingsStore::kMaxSettingsBytes);
  writeFile(tmp / "settings.json", text);
  {
    test::TestEngine t(storedIn(tmp.path));
    ASSERT_EQ(settings().values().size(), 60003u) << "a file within the limit is read whole";
    EXPECT_EQ(settings().getInt("Privacy"), 1);
    EXPECT_TRUE(settings().has("ConsentSet"));
    testing::internal::CaptureStderr();
    settings().setInt("SoundStatusIsOff", 1);
    settings().setInt("BGSoundStatusIsOff", 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("held 60004 keys; saving the 256 this game keeps"), std::string::npos) << err;
    EXPECT_EQ(err.find("warning", 1), std::string::npos) << "once: " << err;
  }
  EXPECT_LT(fs::file_size(tmp / "settings.json"), FileSettingsStore::kMaxSettingsBytes / 4);
  testing::internal::CaptureStderr();
  test::TestEngine t(storedIn(tmp.path));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fs::exists(tmp / "settings.json.bad"));
  EXPECT_EQ(settings().values().size(), Settings::kMaxKeys);
  for (auto [key, value] :
       {std::pair{"Privacy", 1}, {"ConsentSet", 0}, {"SoundStatusIsOff", 1}, {"BGSoundStatusIsOff", 1}}) {
    EXPECT_TRUE(settings().has(key)) << key;
    EXPECT_EQ(settings().getInt(key), value) << key;
  }
  EXPECT_FALSE(settings().has(std::string(200, 'L'))) << "a key longer than any the game writes";
}

// When a bad stored copy cannot be moved aside, nothing is written over it.
TEST(Settings, ABadCopyThatCannotBeMovedAsideIsNeverWrittenOver) {
  struct Store : SettingsStore {
    std::string& text;
    explicit Store(std::string& t) : text(t) {}
    Loaded load() override { return {Loaded::Status::Text, text, ""}; }
    bool save(const std::string& t, std::string&) override {
      text = t;
      return true;
    }
    std::string where() const override { return "the store"; }
    std::string setAside(std::string& error) override {
      error = "no room";
      return "";
    }
  };
  std::string stored = "{\"Privacy\": 1, \"Conse";
  testing::internal::CaptureStderr();
  Settings s(std::make_unique<Store>(stored));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("could not be moved aside (no room)"), std::string::npos) << err;
  s.setInt("Privacy", 1);
  EXPECT_EQ(stored, "{\"Privacy\": 1, \"Conse");
  EXPECT_EQ(s.getInt("Privacy"), 1) << "kept in memory for this run";
}

TEST(Settings, AFifoIsSetAsideWithoutWaitingForAWriter) {
  TempFolder tmp;
  // An assertion that ends the test, because without the fifo the rest would check nothing.
  ASSERT_EQ(::mkfifo((tmp / "settings.json").c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  test::TestEngine t(storedIn(tmp.path));  // would block for ever on a plain open
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
  // Still a fifo: it was renamed as it stood, not read and copied.
  EXPECT_TRUE(fs::is_fifo(tmp / "settings.json.bad"));
  settings().setInt("Privacy", 1);
  EXPECT_EQ(nlohmann::json::parse(readFile(tmp / "settings.json")), (nlohmann::json{{"Privacy", 1}}));
}

TEST(Settings, TemporariesLeftByAnInterruptedWriteAreRemovedAtStart) {
  TempFolder tmp;
  writeFile(tmp / "settings.json", "{\"Privacy\": 1}");
  // Two of these endings have six letters or digits, as mkstemp makes them, and one is the fixed
  // .tmp. The ending "notes" has five, so that file must survive the clean-up.
  for (const char* stray : {"settings.json.tmp", "settings.json.a1B2c3", "settings.json.Zz9yX8"})
    writeFile(tmp / stray, "{\"Priv");
  writeFile(tmp / "settings.json.notes", "someone's own file");
  test::TestEngine t(storedIn(tmp.path));
  EXPECT_EQ(settings().getInt("Privacy"), 1);
  EXPECT_EQ(entries(tmp.path), (std::set<std::string>{"settings.json", "settings.json.notes"}));
}

TEST(Settings, ALinkedFileIsWrittenThroughAndStaysALink) {
  TempFolder tmp;
  fs::create_directory(tmp / "elsewhere");
  writeFile(tmp / "elsewhere/kept.json", "{\"Privacy\": 1}");
  // Renaming a temporary file over this path would replace the link with a plain file, so a save
  // has to find the target and replace that.
  fs::create_symlink(tmp / "elsewhere/kept.json", tmp / "settings.json");
  {
    test::TestEngine t(storedIn(tmp.path));
    EXPECT_EQ(settings().getInt("Privacy"), 1);
    settings().setInt("ConsentSet", 1);
  }
  EXPECT_TRUE(fs::is_symlink(tmp / "settings.json"));
  EXPECT_EQ(nlohmann::json::parse(readFile(tmp / "elsewhere/kept.json")),
            (nlohmann::json{{"Privacy", 1}, {"ConsentSet", 1}}));
  // No temporary file may stay beside the target either.
  EXPECT_EQ(entries(tmp / "elsewhere"), std::set<std::string>{"kept.json"});
}

TEST(Settings, UnreadableFileIsSetAsideToo) {
  TempFolder tmp;
  fs::create_directory(tmp / "settings.json");  // reading a folder fails
  testing::internal::CaptureStderr();
  test::TestEngine t(storedIn(tmp.path));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
  // A folder is moved aside just as a file is, which frees the name for the save below.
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
  // The missing folder is noticed only when something has to be written, so the start itself is
  // silent.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // nothing stored there is no error
  testing::internal::CaptureStderr();
  settings().setInt("SoundStatusIsOff", 1);
  settings().setInt("BGSoundStatusIsOff", 1);
  // The third write fails like the first two, yet the value in memory must change back to 0.
  settings().setInt("SoundStatusIsOff", 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(folder.string()), std::string::npos) << err;
  // The first and last place of the word are the same when it occurs once. They would also agree
  // if it were absent, which is why the folder name is looked for first.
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
  // Copied into strings before the loop, because setenv and unsetenv can invalidate what getenv
  // returned. The environment belongs to the whole process, so later tests would see any change
  // left behind.
  std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  // Kept apart from the text, so that an unset variable is not restored as an empty one.
  bool hadXdg = std::getenv("XDG_DATA_HOME");
  std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Case& c : cases) {
    c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    // A failed EXPECT lets the loop go on, so the environment is still restored below.
    EXPECT_EQ(userDataFolder(), c.expected);
  }
  hadXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  setenv("HOME", savedHome.c_str(), 1);
}

// Many kills at random moments while a child process rewrites the settings: after each,
// the file is one whole version, and no temporary stays after the next start.
TEST(Settings, KillsDuringWritesNeitherDamageTheFileNorLeaveFilesBehind) {
  TempFolder tmp;
  const int kKeys = 500;  // a file of some kilobytes, so that kills land inside writes
  // Every key carries the same number, so a file mixed from two versions cannot equal any single
  // version.
  auto version = [&](int n) {
    nlohmann::json j = {{"Write", n}};
    for (int k = 0; k < kKeys; ++k) j["Key" + std::to_string(k)] = n;
    return j.dump(2) + "\n";
  };
  std::string error;
  // Version 0 is in place before the first kill, so there is a whole file to read even if a child
  // dies before its first save.
  ASSERT_TRUE(FileSettingsStore(tmp.path.string()).save(version(0), error)) << error;
  // The fixed seed repeats the same delays, though where a kill lands still depends on the
  // scheduler.
  std::mt19937 random(20261224);
  auto start = std::chrono::steady_clock::now();
  int kills = 0, cutShort = 0;
  // Stops after 150 kills or 20 s, whichever comes first, so a slow machine does not hold up the
  // test run.
  for (; kills < 150 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20); ++kills) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FileSettingsStore store(tmp.path.string());
      std::string e;
      // Never leaves this loop, so the child cannot return into the test framework; the kill ends
      // it. Numbers start at 1 again in each child, so the version found may be lower than after
      // the kill before.
      for (int n = 1;; ++n) store.save(version(n), e);
    }
    ::usleep(useconds_t(std::uniform_int_distribution<int>(200, 4000)(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // A temporary file still there means the kill fell between its creation and its renaming. The
    // next child may find it and must be able to save all the same.
    cutShort += fs::exists(tmp / "settings.json.tmp");
    nlohmann::json j = nlohmann::json::parse(readFile(tmp / "settings.json"));
    ASSERT_TRUE(j.contains("Write")) << "after kill " << kills;
    // Rebuilds the version named by "Write" and compares all keys: with 7 there, each of the 500
    // others must be 7 too.
    ASSERT_EQ(j, nlohmann::json::parse(version(j["Write"].get<int>()))) << "after kill " << kills;
    std::set<std::string> left = entries(tmp.path);
    // The one leftover allowed after a kill; its fixed name keeps leftovers from piling up.
    left.erase("settings.json.tmp");
    ASSERT_EQ(left, std::set<std::string>{"settings.json"}) << "after kill " << kills;
  }
  testing::internal::CaptureStderr();
  test::TestEngine t(storedIn(tmp.path));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The 500 numbered keys and "Write" make 501.
  EXPECT_EQ(settings().values().size(), size_t(kKeys + 1));
  EXPECT_EQ(entries(tmp.path), std::set<std::string>{"settings.json"});
  // Printed, not checked, since chance decides how many kills hit a write. A count of 0 would mean
  // that this run tested little.
  std::printf("%d kills, %d of them during a write\n", kills, cutShort);
}
