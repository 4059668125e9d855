// The view-volume box test, single-point projection, shapes drawn in screen space over the
// 3-D frame, and the fog and depth setters.
#include <cmath>
#include <cstring>

#include "framework/core/Quorl.h"
#include "framework/media/GGraph3D.h"
#include "framework/media/GGraph3DHost.h"

// The fog switch as last set, for the whole process: off until the first call.
bool gGraph3DFogOn = false;


// Returns 1 when all eight corners pass all six plane tests, 0 when the box straddles, and -1 when
// one plane has every corner outside it. Corners that lie outside different planes also give 0, so
// the test errs toward drawing.
int32_t GGraph3D::TestBox(float x, float y, float z, float hx, float hy, float hz) const {
  const float(&m)[4][4] = stack_[current_].m;
  // Corners 0 (-,-,-), 1 (+,-,-), 2 (+,+,-), 3 (-,+,-), then the same with +z. Each corner
  // as its own lane of plain arrays, so that the compiler may take several at once; every
  // lane's arithmetic is the same as one corner's alone.
  const float lowX = x - hx, highX = x + hx, lowY = y - hy, highY = y + hy, lowZ = z - hz, highZ = z + hz;
  const float px[8] = {lowX, highX, highX, lowX, lowX, highX, highX, lowX};
  const float py[8] = {lowY, lowY, highY, highY, lowY, lowY, highY, highY};
  const float pz[8] = {lowZ, lowZ, lowZ, lowZ, highZ, highZ, highZ, highZ};
  uint32_t inside[8];
  for (int i = 0; i < 8; ++i) {
    float cxv = (px[i] * m[0][0] + py[i] * m[1][0] + pz[i] * m[2][0] + m[3][0]) * sx_;
    float cyv = (px[i] * m[0][1] + py[i] * m[1][1] + pz[i] * m[2][1] + m[3][1]) * sy_;
    // w is the negated camera-space z, so points in front have positive w and the four side tests
    // compare against ±w.
    float w = -(px[i] * m[0][2] + py[i] * m[1][2] + pz[i] * m[2][2] + m[3][2]);
    float cz = w * depthScale_ + depthOffset_;
    // Bit 16 is set when cz is above zero and bit 32 when cz is below w. While noZWrite_ is set,
    // bit 32 is always set, so the far test never rejects.
    inside[i] = (cxv > -w ? 1u : 0u) | (cxv < w ? 2u : 0u) | (cyv > -w ? 4u : 0u) | (cyv < w ? 8u : 0u) |
                (cz > 0.0f ? 16u : 0u) | ((cz < w || noZWrite_) ? 32u : 0u);
  }
  constexpr uint32_t kAll = 0x3F;
  // Corner 0 acts as the probe: if it is fully inside, any corner that is not fully inside makes
  // the box partial.
  if (inside[0] == kAll) {
    for (int i = 1; i < 8; ++i)
      if (inside[i] != kAll) return 0;
    return 1;
  }
  for (int i = 1; i < 8; ++i)
    if (inside[i] == kAll) return 0;
  uint32_t anyInside = 0;
  // A bit missing from the OR marks a plane that every corner failed. For example, all corners
  // with cxv at or below -w leave bit 1 unset and give 0x3E, which returns -1.
  for (uint32_t flags : inside) anyInside |= flags;
  return anyInside != kAll ? -1 : 0;  // some plane has every corner outside it
}

// On return, x and y hold screen coordinates even when the result is false.
bool GGraph3D::ProjectToScreen(float* x, float* y, float z, bool clamp) const {
  const float(&m)[4][4] = stack_[current_].m;
  float px = *x, py = *y;
  float camX = (px * m[0][0] + py * m[1][0] + z * m[2][0] + m[3][0]) * sx_;
  float camY = (px * m[0][1] + py * m[1][1] + z * m[2][1] + m[3][1]) * sy_;
  float camZ = px * m[0][2] + py * m[1][2] + z * m[2][2] + m[3][2];
  float screenX = 0.0f, screenY = 0.0f;
  // At camZ zero the point stays at (0, 0), and the result is false regardless.
  if (camZ != 0.0f) {
    screenX = cx_ - (camX / camZ) * hw_;
    screenY = (camY / camZ) * hh_ + cy_;
  }
  bool outside = false;
  if (screenX < cx_ - hw_) {
    outside = true;
    if (clamp) screenX = cx_ - hw_;
  } else if (screenX > cx_ + hw_) {
    outside = true;
    if (clamp) screenX = cx_ + hw_;
  }
  if (screenY < cy_ - hh_) {
    outside = true;
    if (clamp) screenY = cy_ - hh_;
  } else if (screenY > cy_ + hh_) {
    outside = true;
    if (clamp) screenY = cy_ + hh_;
  }
  *x = screenX;
  *y = screenY;
  // Visible means in front of the camera (negative camZ) and inside the rectangle before any
  // clamping.
  return camZ < 0.0f && !outside;
}

bool GGraph3D::PrepareScreenRect(GRect& rect, uint16_t pixel, ColouredScreenVertex out[4]) const {
  // Limits are truncated floats. With cx_ 320 and hw_ 320, a left of -5 becomes 0 and a right of
  // 700 becomes 640.
  int32_t rightLimit = TruncateToInt32(cx_ + hw_);
  if (static_cast<float>(rect.left) < cx_ - hw_)
    rect.left = TruncateToInt32(cx_ - hw_);
  else if (rect.left > rightLimit)
    rect.left = rightLimit;
  // A rectangle lying wholly past one side is rejected rather than collapsed to a line.
  if (rect.right < rect.left) return false;
  if (rect.right > rightLimit) rect.right = rightLimit;

  int32_t bottomLimit = TruncateToInt32(cy_ + hh_);
  if (static_cast<float>(rect.top) < cy_ - hh_)
    rect.top = TruncateToInt32(cy_ - hh_);
  else if (rect.top > bottomLimit)
    rect.top = bottomLimit;
  if (rect.bottom < rect.top) return false;
  if (rect.bottom > bottomLimit) rect.bottom = bottomLimit;

  uint32_t colour = host_->PixelToARGB(pixel);
  float left = static_cast<float>(rect.left), top = static_cast<float>(rect.top);
  float right = static_cast<float>(rect.right), bottom = static_cast<float>(rect.bottom);
  // The fan goes left-top, left-bottom, right-bottom, right-top at depth 0.
  out[0] = {left, top, 0.0f, 900000.0f, colour};
  out[1] = {left, bottom, 0.0f, 900000.0f, colour};
  out[2] = {right, bottom, 0.0f, 900000.0f, colour};
  out[3] = {right, top, 0.0f, 900000.0f, colour};
  return true;
}

void GGraph3D::FillRect2D(const GRect& rect, uint16_t pixel) {
  if (pickMode_ != 0) return;
  GRect r = rect;
  // Growing right and bottom by one makes the quad cover the pixels on those edges too.
  r.right += 1;
  r.bottom += 1;
  ColouredScreenVertex v[4];
  if (!PrepareScreenRect(r, pixel, v)) return;
  // Disabling the texture stage draws plain vertex colour.
  if (texture_ != nullptr) DisableStage();
  P3DDevice* device = host_->Device();
  // The always-pass depth test lets the fill cover the 3-D frame; less-equal is restored
  // afterwards, and failure of either change is fatal.
  if (device->SetRenderState(P3DState::kZFunc, P3DCompare::kAlways) != PResult::kOk) FatalError(5527, "GGraph3D");
  DrawPrimitive(device, P3DPrimitive::kTriangleFan, kP3DColouredFormat, v, 4);
  if (device->SetRenderState(P3DState::kZFunc, P3DCompare::kLessEqual) != PResult::kOk) FatalError(5532, "GGraph3D");
}

void GGraph3D::FrameRect2D(GRect& rect, uint16_t pixel) {
  if (pickMode_ != 0) return;
  // The caller's rectangle is shrunk and clamped in place. The vertices serve only for the clip
  // and rejection.
  rect.right -= 1;
  rect.bottom -= 1;
  ColouredScreenVertex v[4];
  if (!PrepareScreenRect(rect, pixel, v)) return;
  DrawLine2D(rect.left, rect.top, rect.left, rect.bottom, pixel, 1);
  DrawLine2D(rect.left, rect.bottom, rect.right, rect.bottom, pixel, 1);
  DrawLine2D(rect.right, rect.bottom, rect.right, rect.top, pixel, 1);
  DrawLine2D(rect.right, rect.top, rect.left, rect.top, pixel, 1);
}

void GGraph3D::DrawLine2D(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t pixel, int16_t width) {
  if (pickMode_ != 0) return;
  constexpr float kPi = 3.14159265f;
  // The angle is that of the vector from point 2 to point 1, within 0 to 2π. Rotating it by a
  // quarter turn gives the offset direction for both sides.
  float dx = static_cast<float>(x1 - x2), dy = static_cast<float>(y1 - y2);
  float angle;
  if (dx == 0.0f) {
    angle = dy < 0.0f ? 1.5f * kPi : 0.5f * kPi;
  } else {
    angle = std::atan(dy / dx);
    if (dx < 0.0f)
      angle += kPi;
    else if (angle < 0.0f)
      angle += 2.0f * kPi;
  }
  angle += 0.5f * kPi;  // the normal of the line
  float half = static_cast<float>(width) * 0.5f;
  // A horizontal line of width 1 from (0, 5) to (10, 5) has angle 0, then π/2. That gives ox about
  // 0 and oy 0.5, so the quad spans y from 4.5 to 5.5.
  float ox = half * std::cos(angle), oy = half * std::sin(angle);
  uint32_t colour = host_->PixelToARGB(pixel);
  float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
  float fx2 = static_cast<float>(x2), fy2 = static_cast<float>(y2);
  ColouredScreenVertex v[4] = {{fx1 + ox, fy1 + oy, 0.0f, 1.0f, colour},
                               {fx2 + ox, fy2 + oy, 0.0f, 1.0f, colour},
                               {fx2 - ox, fy2 - oy, 0.0f, 1.0f, colour},
                               {fx1 - ox, fy1 - oy, 0.0f, 1.0f, colour}};
  SetColor(1.0f, 1.0f, 1.0f);
  uint32_t saved = colour_;
  colour_ = 0xFFFFFFFFu;  // never translucent: drawn at once
  DrawPrimitive(host_->Device(), P3DPrimitive::kTriangleFan, kP3DColouredFormat, v, 4);
  colour_ = saved;
}

bool GGraph3D::SetFog(bool on) {
  // The switch is one global for all instances, and the return is the setting before the call.
  if (on == gGraph3DFogOn) return gGraph3DFogOn;
  bool previous = gGraph3DFogOn;
  gGraph3DFogOn = on;
  // Without fog capability the flag still changes, but the device is left alone. Switching off
  // leaves the table mode as it was.
  if (fogCapable_) {
    P3DDevice* device = host_->Device();
    device->SetRenderState(P3DState::kFogEnable, on ? 1 : 0);
    if (on) device->SetRenderState(P3DState::kFogTableMode, P3DFog::kLinear);
  }
  return previous;
}

void GGraph3D::SetFogColor(float a, float b, float c) {
  auto byte = [](float f) {
    float v = f * 255.0f;
    // NaN and negatives give 0, values at or above 1 give 255, and 0.5 gives 127.
    if (!(v >= 0.0f)) return 0u;
    return v >= 255.0f ? 255u : static_cast<uint32_t>(v);
  };
  // a goes in the low byte, b in the next and c in the third, with the top byte zero.
  host_->Device()->SetRenderState(P3DState::kFogColor, byte(a) | byte(b) << 8 | byte(c) << 16);
}

void GGraph3D::SetFogRange(float start, float end) {
  uint32_t startBits, endBits;
  // The device takes 32-bit values, so the float's bits are copied unchanged; 1.0f is sent as
  // 0x3F800000.
  std::memcpy(&startBits, &start, 4);
  std::memcpy(&endBits, &end, 4);
  P3DDevice* device = host_->Device();
  device->SetRenderState(P3DState::kFogTableStart, startBits);
  device->SetRenderState(P3DState::kFogTableEnd, endBits);
}
