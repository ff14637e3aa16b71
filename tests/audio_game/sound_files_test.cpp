// The game's sound files as a player's copy may have them: one damaged sound neither stops
// the game nor is fatal to the menu; it warns once and plays silently.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

// The built data folder with its sounds copied (so that one can be damaged) and the rest
// linked.
struct DataCopy {
  gc::test::TempFolder folder{"gc_sound_files"};
  fs::path audio = folder.path / "audio";
  DataCopy() {
    fs::path built = fs::path(GC_PROGRAM).parent_path() / "data";
    for (auto& entry : fs::directory_iterator(built)) {
      if (entry.path().filename() == "audio")
        fs::copy(entry.path(), audio);
      else
        fs::create_directory_symlink(entry.path(), folder.path / entry.path().filename());
    }
  }
};

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// The menu's music is the first sound the game plays, so a damaged music file is met on
// the first frame.
TEST(SoundFiles, ADamagedSoundWarnsOnceAndTheMenuStillComes) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& file, const std::string& good)> damage;
    const char* why;
  } cases[] = {
      {"cut", [](auto& f, auto& good) { std::ofstream(f, std::ios::binary) << good.substr(0, 100); },
       "ends before its last page"},
      {"empty", [](auto& f, auto&) { std::ofstream(f, std::ios::binary).flush(); }, "is empty"},
      {"random bytes",
       [](auto& f, auto&) { std::ofstream(f, std::ios::binary) << std::string(3000, '\x9c'); },
       "not an Ogg Vorbis file"},
      {"three channels",
       [](auto& f, auto& good) {
         std::string bad = good;
         bad[39] = 3;
         std::ofstream(f, std::ios::binary) << bad;
       },
       "has 3 channels"},
      {"a rate of 0",
       [](auto& f, auto& good) {
         std::string bad = good;
         bad[40] = bad[41] = bad[42] = bad[43] = 0;
         std::ofstream(f, std::ios::binary) << bad;
       },
       "has a sample rate of 0 Hz"},
      {"a folder", [](auto& f, auto&) { fs::remove(f), fs::create_directory(f); }, "a folder, not a file"},
      {"a FIFO", [](auto& f, auto&) { fs::remove(f), ::mkfifo(f.c_str(), 0600); }, "not a regular file"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    DataCopy data;
    fs::path music = data.audio / "music.ogg";
    c.damage(music, bytesOf(fs::path(GC_PROGRAM).parent_path() / "data/audio/music.ogg"));
    gc::test::TempFolder prefs("gc_sound_files_prefs");
    fs::path dump = data.folder.path / "dump.json", err = data.folder.path / "err.txt";
    std::string cmd = std::string(GC_PROGRAM) + " --headless --frames 30 --seed 1 --data " +
                      data.folder.path.string() + " --prefs " + prefs.path.string() + " --dump " +
                      dump.string() + " 2>" + err.string();
    int rc = std::system(cmd.c_str());
    std::string errors = gc::test::readFile(err);
    ASSERT_TRUE(WIFEXITED(rc)) << errors;
    EXPECT_EQ(WEXITSTATUS(rc), 0) << errors;
    std::string warning = "warning: sound \"music\" (" + music.string() + "): ";
    EXPECT_EQ(errors.substr(0, warning.size()), warning) << errors;
    EXPECT_NE(errors.find(c.why), std::string::npos) << errors;
    EXPECT_EQ(errors.find("warning", 1), std::string::npos) << "once: " << errors;
    nlohmann::json d = nlohmann::json::parse(gc::test::readFile(dump));
    EXPECT_EQ(d["scene"], "MainMenu");
    EXPECT_EQ(gc::test::objectAt(d, "SoundManager/loopsound")["audio"]["clip"], "music");
    EXPECT_EQ(gc::test::objectAt(d, "SoundManager/loopsound")["audio"]["playing"], false);
  }
}
