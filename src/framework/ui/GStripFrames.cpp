/*
 * Draws a control from one bitmap whose frames are stacked top to bottom, all equally high. A
 * style number sets the frame count and whether a disabled and a hover frame exist, and
 * ChooseFrame picks the frame from the enabled, pressed and hover states. Load must run first,
 * since it sets the style and clears both hover flags.
 */
#include "framework/ui/GStripFrames.h"

#include "framework/core/GErrorLog.h"
#include "framework/core/Quorl.h"
#include "framework/media/GGraphic.h"
#include "framework/media/GGraphicFactory.h"
#include "framework/ui/GView.h"

// Only styles 0 to 6 are accepted; any other is fatal, so every style has at least one frame.
GStripFrames::Style GStripFrames::StyleOf(int32_t style) {
  static const Style kStyles[7] = {
      {2, 0, 0}, {2, 0, 1}, {3, 1, 0}, {3, 0, 1}, {4, 1, 1}, {1, 0, 0}, {1, 0, 0},
  };
  if (style < 0 || style > 6) FatalError(__LINE__, "GControl");
  return kStyles[style];
}

// Frame 0 is the normal look. With four frames and both extra frames: disabled gives 2, pressed 1,
// hovered 3, otherwise 0.
int32_t GStripFrames::ChooseFrame(bool enabled, bool pressed, bool hover, const Style& style) {
  if (!enabled) return style.hasDisabledFrame ? 2 : 0;
  if (pressed) return style.frameCount > 1 ? 1 : 0;
  if (hover && style.hasHoverFrame) return style.frameCount - 1;
  return 0;
}

bool GStripFrames::BitmapBounds(const GGraphic* graphic, GRect& out) {
  out = GRect{};
  if (graphic == nullptr || graphic->GetStub() == nullptr) return false;
  graphic->GetBounds(out);
  return true;
}

void GStripFrames::DrawFrame(GView& view, GGraphic* graphic, int32_t frame, int32_t frameCount, int32_t line) {
  GRect bounds;
  // A bitmap that could not be loaded shows nothing.
  if (!BitmapBounds(graphic, bounds)) return;
  const int32_t height = bounds.Height();
  // A bitmap 120 high with 4 frames has frames 30 high, so frame 2 is copied from rows 60 to 90 to
  // the view's origin.
  if (frameCount < 1 || height % frameCount != 0) FatalError(line, "GControl");
  const int32_t frameHeight = height / frameCount;
  const GRect source{0, frame * frameHeight, bounds.Width(), (frame + 1) * frameHeight};
  view.DrawGraphicPart(graphic, source, 0, 0);
}

GStripFrames::~GStripFrames() { SafeDelete(graphic_); }

void GStripFrames::Load(int16_t bitmapNumber, int32_t style, int32_t& width, int32_t& height) {
  graphic_ = GGraphicFactory::NewGraphicOfKind(0, bitmapNumber);
  style_ = StyleOf(style);
  hover_ = 0;
  hoverOneShot_ = 0;
  GRect bounds;
  // Without a bitmap the view is sized 1 x 1.
  if (!BitmapBounds(graphic_, bounds)) bounds = GRect{0, 0, 1, style_.frameCount};
  // A picture that is not a whole number of frames stops the program when it is drawn: the
  // log names the picture first.
  if (style_.frameCount < 1 || bounds.Height() % style_.frameCount != 0) {
    GErrorLog::LogValue("A control's picture is not a whole number of frames high: bitmap", bitmapNumber);
  }
  width = bounds.Width();
  height = bounds.Height() / style_.frameCount;
}

int32_t GStripFrames::CurrentFrame(bool enabled, bool pressed) const {
  return ChooseFrame(enabled, pressed, hover_ != 0, style_);
}

void GStripFrames::Draw(GView& view, bool enabled, bool pressed, int32_t line) {
  DrawFrame(view, graphic_, CurrentFrame(enabled, pressed), style_.frameCount, line);
  // The hover set by HoverAfterRelease lasts for this one drawing.
  if (hoverOneShot_) {
    hoverOneShot_ = 0;
    hover_ = 0;
  }
}

bool GStripFrames::StartHover() {
  // True only when the hover state changed.
  if (!style_.hasHoverFrame || hover_) return false;
  hover_ = 1;
  return true;
}

bool GStripFrames::EndHover() {
  if (!style_.hasHoverFrame) return false;
  hover_ = 0;
  return true;
}

bool GStripFrames::HoverAfterRelease() {
  if (!style_.hasHoverFrame) return false;
  hover_ = 1;
  hoverOneShot_ = 1;
  return true;
}

void GStripFrames::Disable(int32_t line) {
  // Hover is cleared so that, once enabled again, the control shows its normal frame.
  if (!style_.hasDisabledFrame) FatalError(line, "GControl");
  hover_ = 0;
}
