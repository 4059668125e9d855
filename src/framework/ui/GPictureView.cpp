/*
 * Each init loads one bitmap into a GGraphic the view owns and places the view. Init and InitKind1
 * both go through InitOfKind with kind 0 or 1, and size the view from the bitmap. InitSized keeps
 * the size it is given and swaps a bitmap of another size for an unloaded graphic. Draw draws only
 * a graphic that has a stub.
 */
#include "framework/ui/GPictureView.h"

#include <string>

#include "framework/core/Quorl.h"
#include "framework/media/GGraphic.h"

GPictureView::GPictureView() = default;

GPictureView::~GPictureView() { SafeDelete(graphic_); }

void GPictureView::Init(GView* parent, int32_t x, int32_t y, int16_t bitmapNumber) {
  InitOfKind(0, parent, x, y, bitmapNumber);
}

void GPictureView::InitSized(GView* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                             int16_t bitmapNumber) {
  // Any graphic from an earlier init is released first.
  SafeDelete(graphic_);
  graphic_ = new GGraphic;
  graphic_->Load(0, bitmapNumber, 0, false);
  if (graphic_->GetStub() != nullptr) {
    GRect bounds;
    graphic_->GetBounds(bounds);
    // For example, a 32 x 20 bitmap asked for at 32 x 24 is logged and dropped, but the view still
    // takes 32 x 24.
    if (bounds.Width() != width || bounds.Height() != height) {
      // What is laid out over the picture keeps its place; the picture is left out.
      const std::string why = "is " + std::to_string(bounds.Width()) + " x " + std::to_string(bounds.Height()) +
                              ", not the " + std::to_string(width) + " x " + std::to_string(height) + " needed";
      GGraphic::LogBitmapProblem(bitmapNumber, why.c_str());
      SafeDelete(graphic_);
      graphic_ = new GGraphic;
    }
  }
  Place(parent, x, y, width, height);
}

void GPictureView::InitKind1(GView* parent, int32_t x, int32_t y, int16_t bitmapNumber) {
  InitOfKind(1, parent, x, y, bitmapNumber);
}

void GPictureView::InitOfKind(int32_t kind, GView* parent, int32_t x, int32_t y, int16_t bitmapNumber) {
  SafeDelete(graphic_);
  graphic_ = new GGraphic;
  graphic_->Load(kind, bitmapNumber, 0, false);
  if (graphic_->GetStub() == nullptr) {
    // An excluded bitmap, or one the loading pass will load again: the view takes one pixel
    // and shows nothing.
    Place(parent, x, y, 1, 1);
    return;
  }
  GRect bounds;
  graphic_->GetBounds(bounds);
  Place(parent, x, y, bounds.Width(), bounds.Height());
}

void GPictureView::Draw() {
  // Every init sets graphic_, so a null graphic here is fatal.
  if (graphic_ == nullptr) FatalError(1111, "GView");
  if (graphic_->GetStub() == nullptr) return;
  DrawGraphic(graphic_, 0, 0);
}
