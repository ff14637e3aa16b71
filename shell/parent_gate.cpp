/*
 * Puts an addition question between a link request and the link. onEnable() registers the gate
 * with the device; askFor() stores the request, writes a question and opens the modal card;
 * answer() closes the card and reports yes or no through answerLink(). asking_ marks an open card
 * and keeps beginModal() and endModal() paired.
 */
#include "shell/parent_gate.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/input/input.h"
#include "platform/ui/elements.h"

namespace gc {

namespace {

constexpr int kLowest = 2, kHighest = 9;  // the numbers added
constexpr size_t kAnswers = 4;

void setText(SceneObject& o, const std::string& text) {
  if (auto* t = o.get<Text>()) t->text = text;
  for (auto& child : o.children())
    if (auto* t = child->get<Text>()) t->text = text;
}

}  // namespace

const char* numberWord(int n) {
  static const char* const words[] = {"zero", "one", "two",   "three", "four",
                                      "five", "six", "seven", "eight", "nine"};
  return n >= 0 && n <= 9 ? words[n] : "?";
}

void ParentGate::onEnable() {
  card->setActive(false);
  device().setGate(this);
}

void ParentGate::onDisable() {
  if (asking_) {
    asking_ = false;
    input().endModal();
  }
  // Another gate may have registered since; it is left in place.
  if (device().gate() == this) device().setGate(nullptr);
}

void ParentGate::askFor(size_t request) {
  request_ = request;
  newQuestion();
  // A request while the card is up replaces the old one and its question without starting a second
  // modal.
  if (!asking_) {
    asking_ = true;
    card->setActive(true);
    input().beginModal(*card, [this] { Close(); });
  }
}

void ParentGate::newQuestion() {
  Random& random = Engine::current().random;
  // A sum unlike the last one.
  int a, b;
  // Compared in order, so 3 + 5 may be followed by 5 + 3.
  do {
    a = random.range(kLowest, kHighest + 1);
    b = random.range(kLowest, kHighest + 1);
  } while (a == a_ && b == b_);
  a_ = a;
  b_ = b;
  int sum = a + b;
  // Three other numbers near the sum, all different, then the four in a new order.
  std::vector<int> numbers{sum};
  while (numbers.size() < kAnswers) {
    int n = sum + random.range(-5, 6);
    // An offset of 0 repeats the sum and is dropped. Even for the smallest sum, 4, the numbers 1
    // to 9 leave eight others, so three can be found.
    if (n > 0 && std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
  }
  for (size_t i = numbers.size() - 1; i > 0; --i)
    std::swap(numbers[i], numbers[size_t(random.range(0, int(i) + 1))]);
  // Looked up after the shuffle; the numbers are distinct, so {12, 4, 9, 7} with sum 9 gives 2.
  right_ = int(std::find(numbers.begin(), numbers.end(), sum) - numbers.begin());
  setText(*question, std::string("Tap the sum of ") + numberWord(a) + " and " + numberWord(b));
  for (size_t i = 0; i < answers.size(); ++i) setText(*answers[i], std::to_string(numbers[i]));
}

void ParentGate::answer(bool open) {
  // A second tap finds the card closed and is ignored, so one opening of the card gives at most
  // one answer.
  if (!asking_) return;
  sounds().PlayEffect(sounds().buttonClick);
  asking_ = false;
  card->setActive(false);
  input().endModal();
  device().answerLink(request_, open);
}

void ParentGate::Choose(int index) {
  answer(index == right_);
}

void ParentGate::Close() {
  answer(false);
}

void ParentGate::Pass() {
  answer(true);
}

void registerParentGateTypes(TypeRegistry& r) {
  r.add<ParentGate>("ParentGate")
      .field("card", &ParentGate::card)
      .required()
      .field("question", &ParentGate::question)
      .required()
      .field("answers", &ParentGate::answers)
      .required()
      .op("Choose", &ParentGate::Choose)
      .op("Close", &ParentGate::Close)
      .op("Pass", &ParentGate::Pass)
      .validate([](ParentGate& g) {
        if (g.answers.size() != kAnswers || std::count(g.answers.begin(), g.answers.end(), nullptr) != 0)
          throw FieldError("ParentGate needs four answers (object references)");
      });
}

}  // namespace gc
