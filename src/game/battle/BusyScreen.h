#pragma once

#include "game/map/BattlefieldScreen.h"

// While the program plans the computer's turn or computes the action, the screen shows the
// battlefield whole and still, without the cursor; the cursor comes back when the work ends,
// however it ends.
class BusyScreen {
 public:
  explicit BusyScreen(BattlefieldScreen& screen) : screen_(screen), hidden_(screen.HideCursorAndRedraw()) {}
  ~BusyScreen() {
    if (hidden_) screen_.ShowCursor(true);
  }
  BusyScreen(const BusyScreen&) = delete;
  BusyScreen& operator=(const BusyScreen&) = delete;

 private:
  BattlefieldScreen& screen_;
  bool hidden_;
};
