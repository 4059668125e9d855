#pragma once
#include <cstdint>

#include "framework/ui/GPictureView.h"

class GControl;

// A picture that stands for a choice beside it: a click on the picture makes the choice, as a
// click on the choice's own button would (the players screen's pictures above its buttons).
class ChoicePicture : public GPictureView {
 public:
  // The choice is a sibling view, not owned.
  explicit ChoicePicture(GControl* choice) : choice_(choice) {}

  void MouseDown(int32_t x, int32_t y, uint8_t doubleClick, uint8_t shift, uint8_t control) override;

 private:
  GControl* choice_;
};
