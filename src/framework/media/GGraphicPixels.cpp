/*
 * Turns a numbered bitmap file into a display surface or a 16-bit texture, and prepares that
 * texture's texels. Files are read from the host's base folder first and then from its alternate
 * folder. Surfaces come from the host's texture budget or from its display. A missing host or
 * display, a lock that fails, or a texel layout other than 16 bits with a 0x8000 alpha bit goes to
 * FatalError. The texel passes walk the locked rows through the lock's pitch: the key colour
 * becomes 0, other texels get the alpha bit and an optional tint, texels that are 0 can take their
 * neighbours' colour, and halving averages blocks while an error term keeps the share of
 * transparent texels.
 */
#include "framework/media/GGraphicPixels.h"

#include <cstring>
#include <string>

#include "framework/core/Quorl.h"
#include "framework/media/GGraphic.h"
#include "framework/media/GGraphicHost.h"
#include "platform/PDisplay.h"
#include "platform/PFileSystem.h"
#include "platform/PResourceObserver.h"
#include "platform/PSurfaceOps.h"
#include "platform/PTextureBudget.h"

namespace {

// The single alpha bit of an ARGB1555 texel, with the three 5-bit colour fields below it; magenta
// is full red plus full blue.
constexpr uint16_t kAlpha = 0x8000;
constexpr uint16_t kRed = 0x7C00;
constexpr uint16_t kGreen = 0x03E0;
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kMagenta = 0x7C1F;

// Every function here that needs the host comes through this and passes its own source position on
// to FatalError when no host is current.
GGraphicHost* Host(int32_t line) {
  GGraphicHost* host = GGraphicHost::Current();
  if (host == nullptr) FatalError(line, "GGraphic");
  return host;
}

// Locks a texture for its texel work: it must be a 16-bit surface with an alpha bit.
PSurfaceOps::LockInfo LockTexture(PSurface& texture, int32_t lockLine, int32_t formatLine) {
  PSurfaceOps::LockInfo info;
  if (PSurfaceOps::Lock(texture, info) != PResult::kOk) FatalError(lockLine, "GGraphic");
  if (info.format.bitCount != 16 || info.format.alphaMask != kAlpha) FatalError(formatLine, "GGraphic");
  return info;
}

// Rows are stepped by the lock's pitch in bytes, not by the width; y is widened first so the byte
// offset is computed in size_t.
uint16_t* Row(const PSurfaceOps::LockInfo& info, int32_t y) {
  return reinterpret_cast<uint16_t*>(info.pixels + static_cast<size_t>(y) * info.pitch);
}

// A 5-bit field times a factor, truncated toward zero and held within the field.
uint16_t ScaleField(uint32_t field, float factor) {
  // Example: field 21 with factor 0.5 gives 10.5 and so 10; with factor 2.0 it gives 42, which is
  // held at 31.
  const float v = static_cast<float>(field) * factor;
  if (!(v > 0.0f)) return 0;  // also a factor that is not a number
  if (v >= 31.0f) return 31;
  return static_cast<uint16_t>(static_cast<int32_t>(v));
}

// A failed read marks unreadable and fills refusal only when the file exists, so a missing file
// leaves both untouched; nothing here ever clears the flag.
bool TryRead(const std::string& path, PBitmapFile::Image& out, bool& unreadable, std::string* refusal) {
  std::string why;
  if (PBitmapFile::Load(path, out, &why)) return true;
  if (PFileSystem::Exists(path)) {
    unreadable = true;
    if (refusal != nullptr) *refusal = why;
  }
  return false;
}

}  // namespace

bool ReadNumberedBitmap(int32_t number, bool alwaysRetry, PBitmapFile::Image& out, bool& unreadable,
                        std::string* refusal) {
  GGraphicHost* host = Host(__LINE__);
  // Cleared once here because TryRead only ever sets it: a first file that exists but fails to
  // decode keeps it true even when the second try finds no file at all.
  unreadable = false;
  const std::string name = GGraphic::BitmapName(number);
  std::string folder;
  host->GetBaseFolder(folder, false);
  // Observers hear of every number looked up in the program's own bitmap folder.
  if (PResourceObserver::Current() != nullptr)
    PResourceObserver::Note(PResourceObserver::Kind::kBitmap, number, (folder + "BMP\\").c_str());
  if (TryRead(folder + name, out, unreadable, refusal)) return true;
  std::string alternate;
  if (!host->GetBaseFolder(alternate, true) && !alwaysRetry) return false;
  return TryRead(alternate + name, out, unreadable, refusal);
}

PResult CreateBitmapSurface(int32_t width, int32_t height, bool texture, std::unique_ptr<PSurface>& out) {
  // Cleared first, so out never still holds a surface from an earlier call.
  out.reset();
  GGraphicHost* host = Host(__LINE__);
  // With a budget present, a texture comes only from it: its result is returned as it is, with no
  // fallback to the display.
  if (texture && host->GetTextureBudget() != nullptr) return host->GetTextureBudget()->CreateTexture(width, height, out);
  PDisplay* display = host->GetDirectDraw();
  if (display == nullptr) FatalError(__LINE__, "GGraphic");
  return display->CreateSurface(width, height, texture ? PPixelFormat::kARGB1555 : PPixelFormat::kRGB565, out);
}

bool PrepareTexturePixels(PSurface& texture, const float* colorScale) {
  const PSurfaceOps::LockInfo info = LockTexture(texture, 160, 165);
  const uint16_t alpha = static_cast<uint16_t>(info.format.alphaMask);
  const float one[3] = {1.0f, 1.0f, 1.0f};
  const float* f = colorScale != nullptr ? colorScale : one;
  // Without scaling the colour bits are kept exactly and only the alpha bit is added, with no
  // float work.
  const bool scaling = !(f[0] == 1.0f && f[1] == 1.0f && f[2] == 1.0f);
  bool transparent = false;
  for (int32_t y = 0; y < info.height; ++y) {
    uint16_t* row = Row(info, y);
    for (int32_t x = 0; x < info.width; ++x) {
      // The alpha bit is stripped before comparing, so 0xFC1F and 0x7C1F both count as magenta and
      // become 0.
      const uint16_t t = static_cast<uint16_t>(row[x] & ~alpha);
      if (t == kMagenta) {
        row[x] = 0;
        transparent = true;
      } else if (!scaling) {
        row[x] = static_cast<uint16_t>(t | alpha);
      } else {
        // Example: 0x4210 (fields 16, 16, 16) with factors of 0.5 gives 8, 8, 8 and so the texel
        // 0xA108.
        const uint16_t r = ScaleField((t & kRed) >> 10, f[0]);
        const uint16_t g = ScaleField((t & kGreen) >> 5, f[1]);
        const uint16_t b = ScaleField(t & kBlue, f[2]);
        row[x] = static_cast<uint16_t>(r << 10 | g << 5 | b | alpha);
      }
    }
  }
  return transparent;
}

void FillTransparentTexels(PSurface& texture) {
  const PSurfaceOps::LockInfo info = LockTexture(texture, 82, 87);
  const int32_t w = info.width;
  const int32_t h = info.height;
  for (int32_t y = 0; y < h; ++y) {
    uint16_t* row = Row(info, y);
    for (int32_t x = 0; x < w; ++x) {
      // Only texels that are exactly 0 are filled; an opaque black texel is 0x8000, so it is never
      // mistaken for a transparent one.
      if (row[x] != 0) continue;
      const uint16_t neighbours[4] = {
          row[x == 0 ? w - 1 : x - 1],
          row[x == w - 1 ? 0 : x + 1],
          Row(info, y == 0 ? h - 1 : y - 1)[x],
          Row(info, y == h - 1 ? 0 : y + 1)[x],
      };
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (uint16_t p : neighbours) {
        if (p == 0) continue;
        r += (p & kRed) >> 10;
        g += (p & kGreen) >> 5;
        b += p & kBlue;
        ++n;
      }
      // Example: left 0x801F (blue 31) and right 0xFC00 (red 31), the others 0: n is 2 and gives
      // red 15, blue 15, so 0x3C0F with alpha clear. The texel stays transparent but now carries
      // colour. With no non-zero neighbour it stays 0.
      if (n != 0) row[x] = static_cast<uint16_t>((r / n) << 10 | (g / n) << 5 | (b / n));
    }
  }
}

bool HalveTexture(int32_t level, std::unique_ptr<PSurface>& texture, int32_t& width, int32_t& height) {
  // Level 3 does a level-1 step and then a level-2 step; level 4 does two level-2 steps.
  if (level > 2) {
    if (!HalveTexture(level - 2, texture, width, height)) return false;
    level = 2;
  }
  const bool halveWidth = width > 8;
  // Level 1 halves the height only when the width cannot be halved: 16x64 becomes 8x64, and 8x64
  // becomes 8x32.
  const bool halveHeight = height > 8 && (level == 2 || !halveWidth);
  if (!halveWidth && !halveHeight) return true;
  const int32_t newWidth = halveWidth ? width / 2 : width;
  const int32_t newHeight = halveHeight ? height / 2 : height;
  std::unique_ptr<PSurface> halved;
  // On failure, the texture and both sizes are left as they were.
  if (CreateBitmapSurface(newWidth, newHeight, true, halved) != PResult::kOk || !halved) return false;

  const PSurfaceOps::LockInfo to = LockTexture(*halved, 277, 277);
  const PSurfaceOps::LockInfo from = LockTexture(*texture, 282, 282);
  // The loops index the source by the sizes the caller tracks, so the locked surface must match
  // them.
  if (from.height != height || from.width != width) FatalError(285, "GGraphic");

  const int32_t stepX = halveWidth ? 2 : 1;
  const int32_t stepY = halveHeight ? 2 : 1;
  // k is 2 or 4, never 1, because at least one side halves.
  const int32_t k = stepX * stepY;
  int32_t e = 0;  // runs through the whole picture, not reset per row
  for (int32_t dy = 0; dy < newHeight; ++dy) {
    uint16_t* out = Row(to, dy);
    for (int32_t dx = 0; dx < newWidth; ++dx) {
      int32_t n = 0;
      uint32_t r = 0, g = 0, b = 0;
      for (int32_t j = 0; j < stepY; ++j) {
        const uint16_t* in = Row(from, dy * stepY + j);
        for (int32_t i = 0; i < stepX; ++i) {
          const uint16_t p = in[dx * stepX + i];
          if ((p & kAlpha) == 0) continue;
          r += p & kRed;
          g += p & kGreen;
          b += p & kBlue;
          ++n;
        }
      }
      uint16_t colour = 0;
      if (n > 0) {
        const double d = static_cast<double>(n);
        // The sums keep each field in place, so adding half a field step less a little before
        // masking rounds to nearest. Red steps by 1024, hence 511.5; green by 32; blue by 1.
        // Example: reds 10 and 11 sum to 21504, halved to 10752, plus 511.5 truncates to 11263,
        // masked to 0x2800: red 10, so an exact half rounds down.
        colour = static_cast<uint16_t>((static_cast<int32_t>(r / d + 511.5) & kRed) |
                                       (static_cast<int32_t>(g / d + 15.5) & kGreen) |
                                       (static_cast<int32_t>(b / d + 0.49) & kBlue));
      }
      // e stays within 0..k-1. With k of 4, blocks of 2 opaque texels alternate: e of 0 gives
      // opaque and e becomes 2, then 2 is not below 2, so transparent and e returns to 0. A full
      // block is always opaque and an empty one always transparent.
      if (e < n) {
        out[dx] = static_cast<uint16_t>(colour | kAlpha);
        e += k - n;
      } else {
        // A transparent result is 0 when only one side halved, and the averaged colour without the
        // alpha bit when both did.
        out[dx] = k == 2 ? 0 : colour;
        e -= n;
      }
    }
  }
  // The old surface is released here.
  texture = std::move(halved);
  width = newWidth;
  height = newHeight;
  return true;
}
