/*
 * Builds small scenes in a test engine and checks the JSON that dumpState() makes of them: the
 * clock, the scene names, the objects with their transforms and behaviours, and the static values.
 * Objects are looked up by index, so the order check on the paths must hold for the checks after
 * it to mean anything.
 */
#include <gtest/gtest.h>

#include "app/dump.h"
#include "tests/app/fixture.h"
#include "tests/support/test_engine.h"

using namespace gc;
using namespace gc::app;

TEST(Dump, ListsEveryObjectInHierarchyOrderWithTransformsBehavioursAndParts) {
  test::registerFixtureTypes();
  test::TestEngine t;
  auto& root = t.scene().create("Laptop");
  root.tag = "Device";
  root.layer = 5;
  root.setLocalPosition({1, 2, 0});
  root.setLocalEulerAngles({0, 0, 90});
  root.setLocalScale({2, 2, 1});
  auto& lid = root.addChild(std::make_unique<SceneObject>("Lid"));
  lid.setLocalPosition({1, 0, 0});
  lid.setLocalEulerAngles({0, 0, 10});
  // Turns off the whole branch below the lid, yet the lid and its screw must still be listed.
  lid.setActive(false);
  auto& screw = lid.addChild(std::make_unique<SceneObject>("Screw"));
  auto& g = screw.add<test::Greeter>();
  g.Target = &lid;
  g.Speed = 0.25f;
  screw.add<test::ProbePart>().value = 9;
  auto& kept = t.engine.persistentScene().create("SoundManager");
  t.scene().create("Table");
  // Differs from the starting value 3, so the dump must read the current value.
  test::FixtureCounter = 11;
  t.frames(2);

  nlohmann::json d = dumpState(t.engine);
  EXPECT_EQ(d["frame"], 2);
  EXPECT_NEAR(d["time"].get<double>(), 2.0 / 60, 1e-6);
  EXPECT_NEAR(d["unscaledTime"].get<double>(), 2.0 / 60, 1e-6);
  EXPECT_EQ(d["timeScale"], 1);
  EXPECT_EQ(d["scene"], "Test");
  // The persistent scene comes first, which puts SoundManager at index 0 although it was created
  // after the laptop.
  EXPECT_EQ(d["scenes"], (nlohmann::json{"DontDestroyOnLoad", "Test"}));
  std::vector<std::string> paths;
  for (auto& o : d["objects"]) paths.push_back(o["path"]);
  EXPECT_EQ(paths,
            (std::vector<std::string>{"SoundManager", "Laptop", "Laptop/Lid", "Laptop/Lid/Screw", "Table"}));
  EXPECT_EQ(d["objects"][0]["scene"], kept.scene()->name());

  const nlohmann::json& laptop = d["objects"][1];
  EXPECT_EQ(laptop["name"], "Laptop");
  EXPECT_EQ(laptop["tag"], "Device");
  EXPECT_EQ(laptop["layer"], 5);
  EXPECT_EQ(laptop["scale"], (nlohmann::json{2, 2, 1}));
  EXPECT_EQ(laptop["behaviours"], nlohmann::json::array());

  const nlohmann::json& l = d["objects"][2];
  EXPECT_EQ(l["active"], false);
  EXPECT_EQ(l["activeInHierarchy"], false);
  EXPECT_EQ(l["localPosition"], (nlohmann::json{1, 0, 0}));
  // The lid's (1, 0) doubles to (2, 0), turns to (0, 2) and is added to the laptop's (1, 2).
  EXPECT_EQ(l["position"], (nlohmann::json{1, 4, 0}));  // turned 90 degrees and doubled
  EXPECT_EQ(l["localRotation"], (nlohmann::json{0, 0, 10}));
  EXPECT_EQ(l["rotation"], (nlohmann::json{0, 0, 100}));

  const nlohmann::json& s = d["objects"][3];
  // The screw's own flag stays on; the inactive lid above it makes activeInHierarchy false.
  EXPECT_EQ(s["active"], true);
  EXPECT_EQ(s["activeInHierarchy"], false);
  EXPECT_EQ(s["probe"]["value"], 9);
  ASSERT_EQ(s["behaviours"].size(), 1u);
  EXPECT_EQ(s["behaviours"][0]["type"], "Greeter");
  EXPECT_EQ(s["behaviours"][0]["enabled"], true);
  // An object reference is written as its path. Speed is 0.25 because that is exact in binary, so
  // the float compares equal to the JSON number.
  EXPECT_EQ(s["behaviours"][0]["fields"],
            (nlohmann::json{{"Target", "Laptop/Lid"}, {"Speed", 0.25}, {"Greeting", "hello"}}));

  EXPECT_EQ(d["statics"]["Fixture.Counter"], 11);
  // Each service adds its own sections.
  EXPECT_TRUE(d.contains("input"));
  EXPECT_EQ(d["camera"]["screen"], (nlohmann::json{1920, 1080}));
}

TEST(Dump, RemovedComponentsAndDestroyedObjectsAreGone) {
  test::registerFixtureTypes();
  test::TestEngine t;
  auto& a = t.scene().create("A");
  auto& g = a.add<test::Greeter>();
  t.scene().create("B").destroy();
  a.removeComponent(g);
  // No frame has run yet, so the dump itself must leave out what is already marked for removal.
  EXPECT_EQ(dumpState(t.engine)["objects"].size(), 1u);  // asked for, not yet taken effect
  EXPECT_EQ(dumpState(t.engine)["objects"][0]["behaviours"].size(), 0u);
  t.frames(1);
  EXPECT_EQ(dumpState(t.engine)["objects"].size(), 1u);
}
