/*
 * Passes a click on the picture to the sibling choice, while that choice is visible and enabled.
 */
#include "app/ChoicePicture.h"

#include "framework/ui/GControl.h"

void ChoicePicture::MouseDown(int32_t, int32_t, uint8_t, uint8_t, uint8_t) {
  if (choice_ != nullptr && choice_->IsVisible() && choice_->IsEnabled()) choice_->Activate();
}
