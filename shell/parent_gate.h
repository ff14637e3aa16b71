// ParentGate: the grown-ups' gate in front of every link out of the game (the store page
// of Rate and the star, the maker's site). The device's link service asks it
// (platform/services/device.h); it shows a card with a sum in words, "Tap the sum of
// seven and five", and four numbers to choose from, the right one among them at a place
// drawn anew, with a new sum, each time. A reader of nine answers at once; a child who
// cannot read taps one of four at random.
//
//   the right number   opens the link
//   a wrong number     closes the card, opens nothing
//   the close button,  closes the card, opens nothing
//   the back key
//
// While the card is up the game is paused (a modal card, see platform/input/input.h): only
// the card takes the pointer, and nothing behind it moves. Its click plays on the sound
// manager's effect channel (its button click), so it follows the effects switch.
//
// Scene data (scenes/prefabs/ParentGate.json, placed in scenes/DontDestroyOnLoad.json so
// that one gate serves every scene): `card`, the backdrop and card shown while asking;
// `question`, an object with a Text; `answers`, the four buttons, each with a Text on a
// child and bound to Choose with its index. Operations: Choose(index),
// Close(), and Pass(), which answers rightly as a grown-up would (for scenarios and demos).
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/services/device.h"

namespace gc {

class SceneObject;
class TypeRegistry;

class ParentGate : public Behaviour, public LinkGate {
 public:
  SceneObject* card = nullptr;
  SceneObject* question = nullptr;
  std::vector<SceneObject*> answers;

  void onEnable() override;
  void onDisable() override;
  void askFor(size_t request) override;

  void Choose(int index);
  void Close();
  void Pass();

  // The card is up, waiting for an answer.
  bool asking() const { return asking_; }
  // Where the right answer is, and the two numbers of the sum (while asking).
  int rightIndex() const { return right_; }
  int first() const { return a_; }
  int second() const { return b_; }

 private:
  void newQuestion();
  void answer(bool open);

  bool asking_ = false;
  size_t request_ = 0;
  int a_ = 0, b_ = 0, right_ = 0;
};

// The words of the numbers the sums use (2 to 9), as the card writes them.
const char* numberWord(int n);

void registerParentGateTypes(TypeRegistry& registry);

}  // namespace gc
