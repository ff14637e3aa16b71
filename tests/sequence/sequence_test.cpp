#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/sequence/sequence.h"
#include "tests/support/test_engine.h"

using namespace gc;

// Counts heap allocations while asked to, to show that running sequences allocate nothing.
namespace {
bool gCounting = false;
int gAllocations = 0;
}  // namespace

void* operator new(std::size_t n) {
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// g++ takes free() of what operator new returned for a mismatch, not seeing that this
// operator new is malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

// Sets a flag when destroyed: shows that a sequence's frame (and its locals) went away.
struct Guard {
  bool* gone;
  ~Guard() { *gone = true; }
};

// A behaviour with a few sequences that note what they do in a journal, which several
// behaviours may share so that the order across them shows.
struct Scripted : Behaviour {
  std::vector<std::string>* journal = nullptr;
  std::function<void(Scripted&)> onStartDo;

  void note(const std::string& what) { journal->push_back(what); }
  void onStart() override {
    if (onStartDo) onStartDo(*this);
  }

  Sequence waitThenNote(float seconds, std::string what) {
    co_await wait(seconds);
    note(what);
  }
  Sequence noteEachFrame(std::string what, int times) {
    for (int i = 0; i < times; ++i) {
      note(what + std::to_string(i));
      co_await nextFrame();
    }
  }
  Sequence guarded(bool* gone, float seconds) {
    Guard g{gone};
    note("before");
    co_await wait(seconds);
    note("after");
  }
  Sequence countUp(int* counter, int to, float step) {
    while (*counter < to) {
      ++*counter;
      co_await wait(step);
    }
  }
  Sequence parent() {
    note("parent starts");
    startSequence(*this, noteEachFrame("child", 2));
    note("parent goes on");
    co_await nextFrame();
    note("parent resumed");
    startSequence(*this, noteEachFrame("late", 2));
    note("parent ends");
  }
  // Two steps of a tool's flight as a script: there, a pause, back.
  Sequence flight(SceneObject& o) {
    co_await tweens().move(o, {1, 0, 0}, 0.25f).delay(0.1f);
    note("there");
    co_await wait(0.2f);
    Tween back = tweens().move(o, {0, 2, 0}, 0.5f).ease(Ease::OutElastic, 0.5f, 0.5f);
    co_await back;
    note("back");
  }
  Sequence awaitsThenNotes(Tween t, bool* gone) {
    Guard g{gone};
    co_await t;
    note("after");
  }
  Sequence shuttles(SceneObject& o, int times) {
    for (int i = 0; i < times; ++i) co_await tweens().move(o, {float(i % 2), 0, 0}, 0.05f);
  }
  // A step of several scripts: it waits on a tween and a timer, and notes its end.
  Sequence step(SceneObject& o, bool* gone) {
    Guard g{gone};
    note("step starts");
    co_await tweens().move(o, {1, 0, 0}, 0.1f);
    co_await wait(0.1f);
    note("step ends");
  }
  Sequence quickStep() {
    note("quick step");
    co_return;
  }
  Sequence outerStep(SceneObject& o, bool* gone) {
    note("outer step starts");
    co_await step(o, gone);
    note("outer step ends");
  }
  Sequence withSteps(SceneObject& o, bool* gone) {
    note("script starts");
    co_await quickStep();
    note("after the quick step");
    co_await outerStep(o, gone);
    note("script goes on");
    co_await nextFrame();
    note("script ends");
  }
  Sequence removesItsOwner() {
    object().removeComponent(*this);
    note("ran to the wait");
    co_await nextFrame();
    note("never");
  }
};

Scripted& scripted(SceneObject& o, std::vector<std::string>& journal) {
  Scripted& s = o.add<Scripted>();
  s.journal = &journal;
  return s;
}
Scripted& scripted(test::TestEngine& t, std::vector<std::string>& journal, const char* name = "Stage") {
  return scripted(t.scene().create(name), journal);
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(Sequence, WaitsInGameTimeAtLeastOneFrame) {
  struct Case {
    float scale, dt, seconds;
    int frames;  // the frame (counted from 1) in which the wait ends
  } cases[] = {
      {1, 0.1f, 0.5f, 5},       {0.5f, 0.1f, 0.5f, 10}, {1, 1.0f / 60, 0.5f, 30},
      {2, 1.0f / 60, 0.5f, 15}, {1, 0.1f, 0.05f, 1},  // shorter than a frame: the next frame
      {1, 0.1f, 0, 1},                                // wait(0): the next frame
      {0, 0.1f, 0, 1},                                // even when game time stands still
      {1, 0.1f, -1, 1},
  };
  for (const Case& c : cases) {
    test::TestEngine t;
    Lines journal;
    Scripted& s = scripted(t, journal);
    t.engine.time.timeScale = c.scale;
    startSequence(s, s.waitThenNote(c.seconds, "done"));
    int frame = 0;
    while (journal.empty() && frame < 1000) {
      t.frames(1, c.dt);
      ++frame;
    }
    EXPECT_EQ(frame, c.frames) << "scale " << c.scale << ", dt " << c.dt << ", wait " << c.seconds;
    EXPECT_EQ(sequences().count(), 0);
  }
}

TEST(Sequence, StandsStillAtTimeScaleZero) {
  test::TestEngine t;
  Lines journal;
  Scripted& s = scripted(t, journal);
  startSequence(s, s.waitThenNote(0.5f, "done"));
  t.frames(2, 0.1f);
  t.engine.time.timeScale = 0;
  t.frames(100, 0.1f);
  EXPECT_TRUE(journal.empty());
  t.engine.time.timeScale = 1;
  t.frames(2, 0.1f);
  EXPECT_TRUE(journal.empty());
  t.frames(1, 0.1f);
  EXPECT_EQ(journal, Lines{"done"});
}

TEST(Sequence, ShortWaitsStartedInAFrameChangeThingsOncePerFrame) {
  // Counting with a wait of a hundredth of a second a step, at 60 frames a second: once
  // when it starts, then once a frame, never twice in the starting frame.
  test::TestEngine t;
  Lines journal;
  Scripted& s = scripted(t, journal);
  int counter = 0;
  s.onStartDo = [&](Scripted& self) { startSequence(self, self.countUp(&counter, 120, 0.01f)); };
  t.frames(1);
  EXPECT_EQ(counter, 1);
  t.frames(10);
  EXPECT_EQ(counter, 11);
  t.frames(200);
  EXPECT_EQ(counter, 120);
  EXPECT_EQ(sequences().count(), 0);
}

TEST(Sequence, EndsWithItsOwner) {
  enum class Ending { RemoveComponent, DestroyObject, DestroyParent, LoadScene };
  for (Ending ending :
       {Ending::RemoveComponent, Ending::DestroyObject, Ending::DestroyParent, Ending::LoadScene}) {
    SCOPED_TRACE(int(ending));
    test::TestEngine t;
    t.engine.setSceneFactory([](std::string_view n) { return std::make_unique<Scene>(std::string(n)); });
    SceneObject& parent = t.scene().create("Parent");
    SceneObject& child = parent.addChild(std::make_unique<SceneObject>("Child"));
    Lines journal, otherJournal;
    Scripted& s = scripted(child, journal);
    Scripted& other = scripted(t, otherJournal, "Other");
    bool gone = false, otherGone = false;
    startSequence(s, s.guarded(&gone, 0.5f));
    startSequence(other, other.guarded(&otherGone, 0.5f));
    t.frames(10, 0.01f);
    // Asked for just before the frame in which the wait would end: the rest never runs.
    switch (ending) {
      case Ending::RemoveComponent:
        child.removeComponent(s);
        break;
      case Ending::DestroyObject:
        child.destroy();
        break;
      case Ending::DestroyParent:
        parent.destroy();
        break;
      case Ending::LoadScene:
        t.engine.loadScene("Next");
        break;
    }
    t.frames(1, 1.0f);
    EXPECT_EQ(journal, Lines{"before"});
    EXPECT_TRUE(gone);
    if (ending != Ending::LoadScene) {
      EXPECT_EQ(otherJournal, (Lines{"before", "after"}));
    }
    EXPECT_EQ(sequences().count(), 0);
  }
}

TEST(Sequence, SeveralRunSideBySideInTheOrderStarted) {
  test::TestEngine t;
  Lines journal;
  // The owner of "b" was made last but its sequence was started between the other two.
  Scripted& a = scripted(t, journal, "A");
  Scripted& b = scripted(t, journal, "B");
  startSequence(a, a.noteEachFrame("a", 3));
  startSequence(b, b.noteEachFrame("b", 2));
  startSequence(a, a.noteEachFrame("c", 3));
  EXPECT_EQ(journal, (Lines{"a0", "b0", "c0"}));
  journal.clear();
  t.frames(1);
  EXPECT_EQ(journal, (Lines{"a1", "b1", "c1"}));
  journal.clear();
  t.frames(1);
  EXPECT_EQ(journal, (Lines{"a2", "c2"}));
  t.frames(1);
  EXPECT_EQ(sequences().count(), 0);
}

TEST(Sequence, StartsAnotherThatRunsAtOnceThenSideBySide) {
  test::TestEngine t;
  Lines journal;
  Scripted& s = scripted(t, journal);
  startSequence(s, s.parent());
  EXPECT_EQ(journal, (Lines{"parent starts", "child0", "parent goes on"}));
  journal.clear();
  // In the sequence phase: the parent resumes first, as the one started first; the one it
  // starts there runs its first part at once and its next one in the next frame.
  t.frames(1);
  EXPECT_EQ(journal, (Lines{"parent resumed", "late0", "parent ends", "child1"}));
  journal.clear();
  t.frames(1);
  EXPECT_EQ(journal, (Lines{"late1"}));
  t.frames(1);
  EXPECT_EQ(sequences().count(), 0);
}

TEST(Sequence, OneThatRemovesItsOwnerRunsToItsNextWaitAndEnds) {
  test::TestEngine t;
  Lines journal;
  Scripted& s = scripted(t, journal);
  startSequence(s, s.removesItsOwner());
  EXPECT_EQ(journal, Lines{"ran to the wait"});
  t.frames(3);
  EXPECT_EQ(journal, Lines{"ran to the wait"});
  EXPECT_EQ(sequences().count(), 0);
}

TEST(Sequence, AwaitingATweenGoesOnWhereItsCompletionActionWouldRun) {
  // The same flight twice, once as a chain of completion actions and once as a sequence
  // that awaits its tweens: the two objects stand in the same place in every frame, and
  // the sequence goes on right after the tween's own action, before later tweens' ones.
  test::TestEngine t;
  Lines journal;
  Scripted& s = scripted(t, journal);
  SceneObject& chained = t.scene().create("Chained");
  SceneObject& awaited = t.scene().create("Awaited");
  auto backAgain = [&] {
    tweens().move(chained, {0, 2, 0}, 0.5f).ease(Ease::OutElastic, 0.5f, 0.5f).onComplete([&] {
      journal.push_back("chain back");
    });
  };
  tweens().move(chained, {1, 0, 0}, 0.25f).delay(0.1f).onComplete([&] {
    journal.push_back("chain there");
    startSequence(s, [](Scripted&, std::function<void()> next) -> Sequence {
      co_await wait(0.2f);
      next();
    }(s, backAgain));
  });
  startSequence(s, s.flight(awaited));
  tweens().move(t.scene().create("Later"), {5, 0, 0}, 0.4f).onComplete([&] { journal.push_back("later"); });
  for (int frame = 0; frame < 80; ++frame) {
    t.frames(1, 1.0f / 60);
    ASSERT_EQ(chained.position(), awaited.position()) << "frame " << frame;
  }
  EXPECT_EQ(journal, (Lines{"chain there", "there", "later", "chain back", "back"}));
  EXPECT_EQ(awaited.position(), (Vec3{0, 2, 0}));
  EXPECT_EQ(sequences().count(), 0);
}

TEST(Sequence, ATweenThatEndsWithoutCompletingEndsTheSequenceAwaitingIt) {
  enum class Ending { Stop, StopAll, DestroyTarget, AlreadyEnded, Completes };
  for (Ending ending :
       {Ending::Stop, Ending::StopAll, Ending::DestroyTarget, Ending::AlreadyEnded, Ending::Completes}) {
    SCOPED_TRACE(int(ending));
    test::TestEngine t;
    Lines journal;
    Scripted& s = scripted(t, journal);
    SceneObject& target = t.scene().create("Target");
    Tween tween = tweens().move(target, {1, 1, 0}, 0.5f);
    if (ending == Ending::AlreadyEnded) tween.stop();
    bool gone = false;
    startSequence(s, s.awaitsThenNotes(tween, &gone));
    // An ended tween goes straight on.
    EXPECT_EQ(journal.size(), ending == Ending::AlreadyEnded ? 1u : 0u);
    t.frames(5, 0.01f);
    if (ending == Ending::Stop) tween.stop();
    if (ending == Ending::StopAll) tweens().stopAll(target);
    if (ending == Ending::DestroyTarget) target.destroy();
    t.frames(60, 0.1f);
    bool goesOn = ending == Ending::AlreadyEnded || ending == Ending::Completes;
    EXPECT_EQ(journal, goesOn ? Lines{"after"} : Lines{});
    EXPECT_TRUE(gone);
    EXPECT_EQ(sequences().count(), 0);
  }
}

TEST(Sequence, EndedWithItsOwnerWhileAwaitingATweenItIsNotResumed) {
  test::TestEngine t;
  Lines journal;
  SceneObject& target = t.scene().create("Target");
  Scripted& s = scripted(t, journal);
  bool gone = false;
  startSequence(s, s.awaitsThenNotes(tweens().move(target, {1, 1, 0}, 0.5f), &gone));
  t.frames(5, 0.01f);
  s.object().removeComponent(s);
  t.frames(60, 0.1f);
  EXPECT_TRUE(gone);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(target.position(), (Vec3{1, 1, 0}));
}

TEST(Sequence, AStepRunsAsPartOfTheScriptAwaitingItAndEndsWithIt) {
  for (bool removeOwner : {false, true}) {
    SCOPED_TRACE(removeOwner);
    test::TestEngine t;
    Lines journal;
    Scripted& s = scripted(t, journal);
    SceneObject& o = t.scene().create("Tool");
    bool gone = false;
    startSequence(s, s.withSteps(o, &gone));
    EXPECT_EQ(journal, (Lines{"script starts", "quick step", "after the quick step", "outer step starts",
                              "step starts"}));
    journal.clear();
    t.frames(3, 0.05f);  // the tween completes in the second frame, the wait ends in the fourth
    EXPECT_TRUE(journal.empty());
    if (removeOwner) {
      s.object().removeComponent(s);
      t.frames(5, 0.05f);
      EXPECT_TRUE(journal.empty());
    } else {
      t.frames(1, 0.05f);
      EXPECT_EQ(journal, (Lines{"step ends", "outer step ends", "script goes on"}));
      t.frames(1, 0.05f);
      EXPECT_EQ(journal, (Lines{"step ends", "outer step ends", "script goes on", "script ends"}));
    }
    EXPECT_TRUE(gone);
    EXPECT_EQ(sequences().count(), 0);
  }
}

TEST(Sequence, RunningOnesAllocateNothing) {
  Lines journal;
  journal.reserve(8);
  int counter = 0;
  bool gone = false;  // outlives the engine, whose end ends the sequence that sets it
  // The engine core and the sequences alone, so that only they are measured.
  Engine engine;
  engine.addService<Sequences>(engine);
  engine.addService<Tweens>(engine.time);
  Scene& scene = engine.addScene(std::make_unique<Scene>("Test"));
  Scripted& s = scripted(scene.create("Stage"), journal);
  startSequence(s, s.countUp(&counter, 1000, 0.02f));
  startSequence(s, s.shuttles(scene.create("Shuttle"), 1000));  // awaits a tween every few frames
  startSequence(s, s.guarded(&gone, 100));
  startSequence(s, s.noteEachFrame("x", 5));  // ends during the measured frames
  engine.step(1.0f / 60);                     // the first frame starts components, which may allocate
  gCounting = true;
  gAllocations = 0;
  ::operator delete(::operator new(4));  // the counter sees allocations (a call, not elided)
  EXPECT_EQ(gAllocations, 1);
  gAllocations = 0;
  for (int i = 0; i < 120; ++i) engine.step(1.0f / 60);
  gCounting = false;
  EXPECT_EQ(gAllocations, 0);
  EXPECT_GT(counter, 50);
  EXPECT_EQ(engine.service<Sequences>().count(), 3);
}
