#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/services/device.h"
#include "tests/support/test_engine.h"

using namespace gc;
namespace fs = std::filesystem;

TEST(Device, OpensOnlyHttpsAndStorePagesAndRecordsEveryRequest) {
  const std::string store = "https://play.google.com/store/apps/details?id=";
  // The opened address may differ from the one asked for: a market link becomes the store's web
  // page with the id alone, so "&hl=en" is dropped from the fourth case.
  struct Case {
    std::string asked, opened;  // opened "": refused
  } cases[] = {
      {"https://gadgetclinic.example/", "https://gadgetclinic.example/"},
      {"HTTPS://Gadgetclinic.example/Help", "HTTPS://Gadgetclinic.example/Help"},
      {"market://details?id=com.gadgetclinic.repair", store + "com.gadgetclinic.repair"},
      {"market://details?id=com.some_maker.game2&hl=en", store + "com.some_maker.game2"},
      // Spaces, quotes and shell syntax are just characters: no shell ever sees them.
      {"https://example.org/a b\"c'd;$(touch /tmp/x)`id`|&",
       "https://example.org/a b\"c'd;$(touch /tmp/x)`id`|&"},
      {"http://example.org/", ""},
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"mailto:someone@example.org", ""},
      {"market://search?q=repair", ""},
      {"market://details?id=", ""},
      {"market://details?id=com.x;rm", ""},
      {"https://", ""},
      {"https:///etc/passwd", ""},
      {"https://example.org/\nsecond line", ""},
      {" https://example.org/", ""},
      {"", ""},
  };
  test::TestEngine t;
  nlohmann::json asked = nlohmann::json::array();
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(device().openLink(c.asked), !c.opened.empty());
    // The request just made is the last in the list, refused or not. The reference is used up
    // before the next openLink can grow the list.
    const LinkRequest& r = device().links().back();
    EXPECT_EQ(r.asked, c.asked);
    EXPECT_EQ(r.opened, c.opened);
    EXPECT_EQ(r.refusal.empty(), !c.opened.empty());
    asked.push_back({{"asked", c.asked}, {"state", c.opened.empty() ? "refused" : "opened"}});
    // The refusal key is present for refused links alone, so the dump compared below must leave it
    // out for opened ones.
    if (c.opened.empty()) asked.back()["refusal"] = r.refusal;
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("javascript:alert(1)"), std::string::npos) << "refusals are reported";
  EXPECT_EQ(err.find("gadgetclinic.example"), std::string::npos) << "accepted links are not";

  nlohmann::json dump;
  // Quit is asked for before the dump, so that the dump can show it.
  t.engine.quit();
  device().dump(dump);
  EXPECT_EQ(dump["links"], asked);
  EXPECT_EQ(dump["quit"], true);
}

TEST(Device, HandsTheAddressToTheOpenerAsOneArgument) {
  // A stand-in opener that writes down how many arguments it got, and the first.
  fs::path dir = fs::temp_directory_path() / ("gc-opener-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path opener = dir / "opener", out = dir / "out", marker = dir / "marker";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << out.string() << ".part\"\nmv \""
                        << out.string() << ".part\" \"" << out.string() << "\"\n";
  fs::permissions(opener, fs::perms::owner_all);
  std::string address =
      "https://example.org/x?a=1&b=2 \"q\" '$(touch " + marker.string() + ")';touch " + marker.string();
  {
    Engine engine;
    Device& d = engine.addService<Device>(engine, DeviceOptions{false, false, opener.string()});
    EXPECT_TRUE(d.openLink(address));
    for (int i = 0; i < 1000 && d.openersRunning() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      engine.step(0.1f);  // reaps the opener once it has ended
    }
    EXPECT_EQ(d.openersRunning(), 0u);
  }
  std::stringstream got;
  got << std::ifstream(out).rdbuf();
  EXPECT_EQ(got.str(), "1\n" + address + "\n");
  EXPECT_FALSE(fs::exists(marker));

  // A missing opener is reported, and the game goes on.
  {
    Engine engine;
    Device& d =
        engine.addService<Device>(engine, DeviceOptions{false, false, (dir / "no-such-opener").string()});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(d.openLink("https://example.org/"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no-such-opener"), std::string::npos);
    EXPECT_EQ(d.links().size(), 1u);
  }
  fs::remove_all(dir);
}

TEST(Device, OfflineReportsNoNetwork) {
  EngineOptions o = test::TestEngine::defaults();
  o.offline = true;
  test::TestEngine t(o);
  EXPECT_FALSE(device().networkReachable());
}

// A gate in front of the links: nothing reaches the opener until the gate says yes.
TEST(Device, LinksWaitAtTheGateAndOnlyAYesOpensThem) {
  struct Gate : LinkGate {
    std::vector<size_t> asked;
    void askFor(size_t request) override { asked.push_back(request); }
  } gate;
  // A stand-in opener that appends each address it is given to a file.
  fs::path dir = fs::temp_directory_path() / ("gc-gate-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path opener = dir / "opener", out = dir / "out";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << out.string() << "\"\n";
  fs::permissions(opener, fs::perms::owner_all);
  auto opened = [&] {
    std::stringstream s;
    s << std::ifstream(out).rdbuf();
    return s.str();
  };
  auto states = [](const Device& d) {
    std::vector<std::string> names;
    for (const LinkRequest& r : d.links()) names.push_back(linkStateName(r.state));
    return names;
  };
  {
    Engine engine;
    Device& d = engine.addService<Device>(engine, DeviceOptions{false, false, opener.string()});
    d.setGate(&gate);
    EXPECT_TRUE(d.openLink("https://example.org/a"));
    EXPECT_FALSE(d.openLink("javascript:alert(1)"));  // refused before the gate
    EXPECT_EQ(gate.asked, std::vector<size_t>{0});
    d.answerLink(0, false);
    d.openLink("https://example.org/b");
    d.openLink("https://example.org/c");  // the second request closes the first
    EXPECT_EQ(gate.asked, (std::vector<size_t>{0, 2, 3}));
    EXPECT_EQ(states(d), (std::vector<std::string>{"closed", "refused", "closed", "waiting"}));
    d.answerLink(2, true);  // no longer waiting: nothing
    d.answerLink(3, true);
    d.answerLink(3, true);  // answered already: nothing more
    d.openLink("https://example.org/d");
    d.setGate(nullptr);  // the gate goes: what waits there is closed
    EXPECT_EQ(states(d), (std::vector<std::string>{"closed", "refused", "closed", "opened", "closed"}));
    // Every opener started has ended (and written what it was given) once none is left
    // to reap.
    for (int i = 0; i < 1000 && d.openersRunning() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      engine.step(0.1f);
    }
    EXPECT_EQ(d.openersRunning(), 0u);
  }
  EXPECT_EQ(opened(), "https://example.org/c\n") << "opened once, and only the one let through";
  fs::remove_all(dir);
}
