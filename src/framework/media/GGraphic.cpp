/*
 * Loads numbered bitmaps into stubs of the kernel's graphics store and gives them back, all
 * through the host returned by GGraphicHost::Current(). Load first looks for an existing stub of
 * the same (kind, number) and shares it. Only when there is none does it call IGraphic, which
 * reads the file and makes a surface. For kind 2 it also prepares the pixels, picks a downsample
 * level and hands the result over as the texture. Missing files end the program unless quiet,
 * unreadable ones are logged and skipped, and running out of memory raises the renderer's
 * exhausted flag.
 */
#include "framework/media/GGraphic.h"

#include <algorithm>
#include <utility>

#include "framework/core/GErrorLog.h"
#include "framework/core/Quorl.h"
#include "framework/media/GGraphicHost.h"
#include "framework/media/GGraphicPixels.h"
#include "framework/media/GGraphicRenderer.h"
#include "framework/media/GGraphicsStore.h"
#include "framework/media/GStub.h"
#include "platform/PFileSystem.h"

namespace {

// The line argument is used as the fatal code, and both a missing host and a host without a store
// are fatal.
GGraphicsStore* StoreOrFatal(int32_t line) {
  GGraphicHost* host = GGraphicHost::Current();
  GGraphicsStore* store = host != nullptr ? host->GetGraphicsStore() : nullptr;
  if (store == nullptr) FatalError(line, "GGraphic");
  return store;
}

}  // namespace

// The host is fetched before the stub is released, so that the untracking below uses the same
// host.
GGraphic::~GGraphic() {
  GGraphicHost* host = GGraphicHost::Current();
  if (stub_ != nullptr) {
    // A handle still holding a stub needs the store to exist here, or the destructor ends the
    // program.
    StoreOrFatal(1062)->ReleaseStub(stub_);
    stub_ = nullptr;
  }
  // A graphic whose last load failed may still be in the group from an earlier load.
  if (host != nullptr) host->TrackGraphic(this, false);
}

// For number 42 this gives "BMP\42.bmp", with a backslash, which callers put after the base
// folder.
std::string GGraphic::BitmapName(int32_t number) { return "BMP\\" + std::to_string(number) + ".bmp"; }

void GGraphic::LogLoadFailure(int32_t number) {
  GGraphicHost* host = GGraphicHost::Current();
  std::string folder;
  // Without a host the folder stays empty, so the path is relative to the working directory.
  if (host != nullptr) host->GetBaseFolder(folder, false);
  const std::string path = folder + BitmapName(number);
  if (!PFileSystem::Exists(path)) {
    LogBitmapProblem(number, "missing");
    return;
  }
  // Read again to tell why: this is the way to a fatal exit, not a path of every frame.
  PBitmapFile::Image image;
  std::string why;
  // A successful reread means the decoder accepted the file, so the earlier failure had another
  // cause. The temporary from RefusedText lives until LogBitmapProblem returns, which keeps its
  // c_str valid.
  LogBitmapProblem(number, PBitmapFile::LoadFromDisk(path, image, &why) ? "could not be loaded"
                                                                           : RefusedText(why).c_str());
}

std::string GGraphic::RefusedText(const std::string& why) {
  return why.empty() ? std::string("not a bitmap") : "not a bitmap: " + why;
}

void GGraphic::LogBitmapProblem(int32_t number, const char* why) {
  GErrorLog::LogError(("Bitmap " + BitmapName(number) + " " + why).c_str());
}

bool GGraphic::Load(int32_t kind, int32_t number, int32_t detail, bool quiet) {
  GGraphicHost* host = GGraphicHost::Current();
  if (host == nullptr) FatalError(__LINE__, "GGraphic");
  GGraphicRenderer* renderer = host->GetRenderer();
  if (renderer != nullptr && renderer->TextureMemoryExhausted()) return true;
  GGraphicsStore* store = StoreOrFatal(__LINE__);

  // The pair is recorded before the lookup, so GetKind and GetNumber report the attempted pair
  // even when the load fails.
  kind_ = kind;
  number_ = number;
  // A handle loaded before gives its old use back, after the new pair is looked up so that
  // loading the same pair again keeps the stub.
  GStub* old = stub_;
  stub_ = store->FindStub(kind, number);
  if (old != nullptr) store->ReleaseStub(old);
  if (stub_ != nullptr) return true;

  // An excluded bitmap fails with stub_ already null and any earlier stub already given back.
  if (host->IsBitmapExcluded(number)) return false;
  float scale[3] = {1.0f, 1.0f, 1.0f};
  // Without a renderer, the bitmap loads at full size with no colour scaling.
  int32_t level = 0;
  if (renderer != nullptr) {
    renderer->GetColorScale(scale);
    level = renderer->GetDownsampleLevel();
  }
  stub_ = IGraphic(this, kind, number, detail, quiet, level, scale, nullptr, nullptr);
  return stub_ != nullptr;
}

PSurface* GGraphic::GetSurface() const {
  // Each check has its own fatal code, so the log tells which precondition failed.
  if (kind_ == kTextureKind) FatalError(1315, "GGraphic");
  if (stub_ == nullptr) FatalError(1316, "GGraphic");
  if (stub_->GetSurface() == nullptr) FatalError(1319, "GGraphic");
  return stub_->GetSurface();
}

PSurface* GGraphic::GetTexture() const {
  if (kind_ != kTextureKind) FatalError(1328, "GGraphic");
  if (stub_ == nullptr) FatalError(1329, "GGraphic");
  return stub_->GetTexture();
}

void GGraphic::GetBounds(GRect& r) const {
  if (stub_ == nullptr) FatalError(1358, "GGraphic");
  r = GRect{0, 0, stub_->GetWidth(), stub_->GetHeight()};
}

GStub* GGraphic::IGraphic(GGraphic* owner, int32_t kind, int32_t number, int32_t detail, bool quiet, int32_t level,
                          const float* colorScale, std::unique_ptr<PSurface>* surfaceOut,
                          std::unique_ptr<PSurface>* textureOut) {
  GGraphicHost* host = GGraphicHost::Current();
  if (host == nullptr) FatalError(__LINE__, "GGraphic");
  // A load without an owner has nowhere to keep its result except the two out-pointers, so both
  // are required.
  if (owner == nullptr && (surfaceOut == nullptr || textureOut == nullptr)) FatalError(__LINE__, "GGraphic");

  PBitmapFile::Image image;
  bool unreadable = false;
  std::string why;
  if (!ReadNumberedBitmap(number, false, image, unreadable, &why)) {
    // A file that is there but cannot be read is worth a line even when its absence is not.
    if (unreadable || !quiet) GErrorLog::LogValue("GGraphic::IGraphic failed to load bitmap ID #", number);
    // A picture that is there but cannot be read (retouched by another program, damaged) is
    // drawn without, as an excluded one is: only a missing one is a broken installation.
    if (unreadable && !quiet) LogBitmapProblem(number, RefusedText(why).c_str());
    // Only a missing file that was not loaded quietly reaches the fatal exit, after LogLoadFailure
    // has named it.
    if (quiet || unreadable) return nullptr;
    LogLoadFailure(number);
    FatalError(711, "GGraphic");
  }

  int32_t width = image.width;
  int32_t height = image.height;
  const bool texture = kind == kTextureKind;
  std::unique_ptr<PSurface> surface;
  const PResult created = CreateBitmapSurface(width, height, texture, surface);
  if (created != PResult::kOk) {
    // Memory exhaustion is not fatal: the caller sees null and Load returns true while the flag
    // stays raised.
    if (created == PResult::kOutOfMemory || created == PResult::kOutOfVideoMemory) {
      GErrorLog::LogValue("GGraphic::IGraphic ran out of memory loading ID #", number);
      if (GGraphicRenderer* renderer = host->GetRenderer()) renderer->NoteTextureMemoryExhausted();
      return nullptr;
    }
    GErrorLog::LogValue("GGraphic::IGraphic failed to create a VRAM surface for ID #", number);
    GErrorLog::LogValue("DDERR = ", PResultCode(created));
    FatalError(700, "GGraphic");
  }
  // A success code without a surface is treated as a broken invariant.
  if (!surface) FatalError(564, "GGraphic");
  PBitmapFile::CopyToSurface(image, *surface);

  const float one[3] = {1.0f, 1.0f, 1.0f};
  // A null colorScale means no scaling, and the stub records the same all-ones scale.
  const float* scale = colorScale != nullptr ? colorScale : one;
  std::unique_ptr<PSurface> textureSurface;
  if (texture) {
    GGraphicRenderer* renderer = host->GetRenderer();
    if (renderer == nullptr) FatalError(578, "GGraphic");
    // The result tells whether the bitmap has transparent pixels, which later selects
    // FillTransparentTexels and a finer detail step.
    const bool transparent = PrepareTexturePixels(*surface, scale);
    int32_t m = std::max(width, height);
    const int32_t maxSide = std::max(renderer->GetMaxTextureSize(), 1);
    // Each halving of the longer side adds 2 to the level: with sides 1024 and a limit of 256, m
    // goes 512 then 256, so level grows by 4.
    if (m > maxSide) {
      while (m > maxSide) {
        m /= 2;
        level += 2;
      }
    } else if (owner != nullptr) {
      if (detail >= 2) level -= 3;
      else if (detail == 1 || transparent) level -= 1;
    }
    if (level > 0 && !HalveTexture(level, surface, width, height)) {
      GErrorLog::LogValue("GGraphic::IGraphic ran out of memory downsampling for ID #", number);
      surface.reset();
      renderer->NoteTextureMemoryExhausted();
      return nullptr;
    }
    if (transparent) FillTransparentTexels(*surface);
    textureSurface = std::move(surface);
    // Texture memory is charged at two bytes per texel.
    renderer->AddTextureMemory(width * 2 * height);
  } else {
    // 2-D surfaces are never downsampled, so their stubs always record level 0.
    level = 0;
  }

  // For a texture the surface was already moved into textureSurface, so *surfaceOut receives null.
  // For a 2-D kind *textureOut does.
  if (owner == nullptr) {
    *surfaceOut = std::move(surface);
    *textureOut = std::move(textureSurface);
    return nullptr;
  }
  // The owner joins the group before AddStub, and the destructor leaves it again even if the stub
  // is lost later.
  host->TrackGraphic(owner, true);
  GStub* stub = StoreOrFatal(679)->AddStub(kind, number, width, height, std::move(surface), std::move(textureSurface));
  if (stub == nullptr) FatalError(679, "GGraphic");
  stub->level_ = level;
  std::copy(scale, scale + 3, stub->colorScale_);
  // New stubs always start without mipmaps.
  stub->mipmapped_ = 0;
  return stub;
}
