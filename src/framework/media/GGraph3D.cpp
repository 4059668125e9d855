/*
 * Sets up and tears down the 3-D renderer, and keeps its colour, texture and render state, its
 * frame bracket and its texture-memory level. The constructor registers the renderer's release for
 * fatal errors, and Init3D must run before drawing: it reads device capabilities and loads the
 * fonts and cursor. colour_ packs alpha, red, green and blue as bytes; SetColor and SetAlpha each
 * replace only their own bytes and copy the result into every coloured vertex. RenderBegin clears
 * depth, opens the scene and disables the texture stage. RenderEnd flushes queued texts, draws the
 * held-back translucent triangles, closes the scene and flips.
 */
#include "framework/media/GGraph3D.h"

#include "platform/PSurface.h"

#include "framework/core/GErrorLog.h"
#include "framework/core/Quorl.h"
#include "framework/media/GGraph3DHost.h"
#include "framework/media/GGraph3DTexture.h"
#include "framework/media/GGraphic.h"
#include "framework/media/GGraphicFactory.h"
#include "framework/media/GGraphicHost.h"
#include "platform/PSoft3DDevice.h"

// The destructor clears this only when it leads to the renderer being deleted.
GGraph3D* gGraph3D = nullptr;
extern bool gGraph3DFogOn;

namespace {
// A fatal error deletes the renderer first, which gives the display back.
void ReleaseRenderer() { SafeDelete(gGraph3D); }
}  // namespace

// The translucent queue and the alpha buffer are sized once here and reused each frame;
// RenderBegin only resets their write positions.
GGraph3D::GGraph3D(GGraph3DHost* host) : host_(host), queue_(kQueueBytes), alpha_(kAlphaBytes) {
  textQueue_.IObjectGroup();
  // Registered at construction, so the cleanup is in place even when Init3D fails afterwards.
  SetFatalErrorCleanup(&ReleaseRenderer);
}

GGraph3D::~GGraph3D() {
  // The host shows the desktop surface again before anything is released.
  if (host_ != nullptr) host_->FlipToGDISurface();
  // At quit the graphics store gives the fonts and the cursor back itself.
  if (host_ == nullptr || !host_->IsQuitting()) {
    for (GGraphic*& font : fonts_) SafeDelete(font);
    SafeDelete(cursor_);
  }
  // pickDevice_ owns nothing and is cleared before the engine and target are released.
  pickDevice_ = nullptr;
  pickEngine_.reset();
  pickTarget_.reset();
  mixer_.reset();
  if (gGraph3D == this) gGraph3D = nullptr;
}

bool GGraph3D::Init3D() {
  pickMode_ = 0;
  texture_ = nullptr;
  host_->SetDefaultRenderStates();
  host_->ReadPixelFormat();
  ready_ = true;
  colour_ = 0xFFFFFFFFu;

  // A false return leaves the capabilities, fonts and cursor not set up.
  if (!SetUpPickEngine() || !SetUpPickViewport()) return false;
  if (!CreateFontMixer()) return false;

  P3DDevice* device = host_->Device();
  P3DCaps caps;
  if (device->GetCaps(caps) == PResult::kOk) {
    fogCapable_ = caps.fog;
    sortIndependent_ = caps.translucentSortIndependent;
    // The smaller of the two limits, so a square texture of that size fits both: 1024 by 512 gives
    // 512.
    maxTextureSize_ = caps.maxTextureWidth < caps.maxTextureHeight ? caps.maxTextureWidth : caps.maxTextureHeight;
  } else {
    GErrorLog::LogError("FAILED 3D: Device GetCaps");
    fogCapable_ = false;
    sortIndependent_ = false;
    maxTextureSize_ = 256;
  }
  if (sortIndependent_) device->SetRenderState(P3DState::kTranslucentSortIndependent, 1);
  // The fog switch outlives the renderer; a new device starts in step with it.
  if (fogCapable_ && gGraph3DFogOn) {
    device->SetRenderState(P3DState::kFogEnable, 1);
    device->SetRenderState(P3DState::kFogTableMode, P3DFog::kLinear);
  }
  // A floor of 256 even when the device reports less: 128 becomes 256.
  if (maxTextureSize_ < 256) maxTextureSize_ = 256;

  // The fonts and the cursor come from the graphics store.
  const bool graphics = GGraphicHost::Current() != nullptr;
  if (graphics)
    for (int32_t n = 0; n < kFontCount; ++n) LoadFont(n);

  // pickMode_ is 0 by now, so the colour calls take effect; SetColor multiplies by colourScale_,
  // so "white" comes out scaled by whatever scale is current.
  LoadIdentity();
  SetAlpha(1.0f);
  SetColor(1.0f, 1.0f, 1.0f);

  cursorHidden_ = false;
  // A cursor left by an earlier Init3D is released before a new one may be made.
  SafeDelete(cursor_);
  if (graphics && ready_ && host_->IsSeparate3DCard()) {
    // With texture memory exhausted, a cursor without a picture is kept instead of ending the
    // program.
    cursor_ = GGraphicFactory::NewGraphicOfKind(1, kCursorBitmap);
    // Without its picture the player would have no pointer at all: as fatal as a missing one
    // (the load has logged the file and why).
    if (cursor_->GetStub() == nullptr && !textureMemoryExhausted_) FatalError(711, "GGraphic");
  }
  return true;
}

// ---- Colour, texture and render state ----

namespace {
// A colour fraction clamped to [0, 1]; not-a-number gives 0.
float Fraction(float f) {
  // Written as a negated >= because every comparison with NaN is false, so NaN falls into the 0
  // case along with negatives.
  if (!(f >= 0.0f)) return 0.0f;
  return f > 1.0f ? 1.0f : f;
}
}  // namespace

void GGraph3D::PrepareColours() {
  // Every corner of the working polygon carries the current colour, so later primitives need not
  // set it.
  for (ColouredScreenVertex& v : coloured_) v.colour = colour_;
}

void GGraph3D::DisableStage() {
  P3DDevice* device = host_->Device();
  device->SetTextureStageState(0, P3DStageState::kAlphaOp, P3DTextureOp::kDisable);
  device->SetTextureStageState(0, P3DStageState::kColorOp, P3DTextureOp::kDisable);
  // A null texture_ makes the next SetTexture bind again and switch the stage ops back on.
  texture_ = nullptr;
}

void GGraph3D::SetColor(float r, float g, float b) {
  if (pickMode_ != 0) return;
  r *= colourScale_[0];
  g *= colourScale_[1];
  b *= colourScale_[2];
  // Coloured drawing turns texturing off.
  if (texture_ != nullptr) DisableStage();
  uint32_t red = static_cast<uint32_t>(255.0f * Fraction(r));
  uint32_t green = static_cast<uint32_t>(255.0f * Fraction(g));
  uint32_t blue = static_cast<uint32_t>(255.0f * Fraction(b));
  // Truncated, not rounded: r 0.5 gives 127 (0x7F); r 0.8 with a scale of 2 gives 1.6, clamped to
  // 1 and so 255. Alpha is kept.
  colour_ = (colour_ & 0xFF000000u) | red << 16 | green << 8 | blue;
  PrepareColours();
}

void GGraph3D::SetAlpha(float a) {
  if (pickMode_ != 0) return;
  uint32_t alpha = static_cast<uint32_t>(255.0f * Fraction(a));
  // a 0.5 puts 0x7F in the top byte, which makes IsTranslucent true.
  colour_ = (colour_ & 0x00FFFFFFu) | alpha << 24;
  PrepareColours();
}

void GGraph3D::SwapColorScale(const float* newScale, float* oldScale) {
  if (newScale == nullptr) FatalError(2584, "GGraph3D");
  if (oldScale != nullptr)
    for (int i = 0; i < 3; ++i) oldScale[i] = colourScale_[i];
  for (int i = 0; i < 3; ++i) colourScale_[i] = newScale[i];
}

// Only later SetColor calls see the new scale; colour_ is not recomputed.
void GGraph3D::SetColorScale(float s) { colourScale_[0] = colourScale_[1] = colourScale_[2] = s; }

void GGraph3D::GetColorScale(float* out) const {
  if (out == nullptr) FatalError(2603, "GGraph3D");
  for (int i = 0; i < 3; ++i) out[i] = colourScale_[i];
}

void GGraph3D::SetTexture(GGraph3DTexture* graphic) {
  if (pickMode_ != 0 || graphic == nullptr) return;
  // Compared by the surface's identity, not by graphic nor by address: a graphic or a surface
  // made where a deleted one lived has the same address but its own picture, and must be bound.
  const PSurface* surface = graphic->GetTexture();
  const uint64_t identity = surface != nullptr ? surface->Identity() : 0;
  // After RenderBegin or DisableStage texture_ is null, so the surface is bound and the stage ops
  // set even when the identity matches.
  if (texture_ != nullptr && identity == boundIdentity_) {
    texture_ = graphic;
    return;
  }
  if (surface == nullptr) GErrorLog::LogError(">>> Set NULL Texture");
  P3DDevice* device = host_->Device();
  if (device->SetTexture(0, surface) != PResult::kOk) FatalError(2523, "GGraph3D");
  // Modulate multiplies the texel's alpha by arg 2, which RenderBegin set to the texture factor.
  if (texture_ == nullptr) {
    device->SetTextureStageState(0, P3DStageState::kColorOp, P3DTextureOp::kSelectArg1);
    device->SetTextureStageState(0, P3DStageState::kAlphaOp,
                                 translucentPhase_ ? P3DTextureOp::kModulate : P3DTextureOp::kSelectArg1);
  }
  texture_ = graphic;
  boundIdentity_ = identity;
}

void GGraph3D::SetNoZWrite(bool on) {
  noZWrite_ = on;
  host_->Device()->SetRenderState(P3DState::kZWriteEnable, on ? 0 : 1);
}

void GGraph3D::SetOpaque(bool on) {
  // A repeated call returns here; without this check, a second SetOpaque(true) would save the
  // zeros the first one set.
  if (on == opaque_) return;
  opaque_ = on;
  P3DDevice* device = host_->Device();
  if (on) {
    device->GetRenderState(P3DState::kAlphaTestEnable, savedAlphaTest_);
    device->GetRenderState(P3DState::kAlphaBlendEnable, savedBlend_);
  }
  // opaque_ starts false, so turning it off always restores values that were saved when it was
  // turned on.
  device->SetRenderState(P3DState::kAlphaTestEnable, on ? 0 : savedAlphaTest_);
  device->SetRenderState(P3DState::kAlphaBlendEnable, on ? 0 : savedBlend_);
}

void GGraph3D::BeginScreenBounds() {
  if (pickMode_ != 0) return;
  recordingBounds_ = true;
  // The extremes start inverted, so the first point widened sets both the minimum and the maximum.
  boundsMinX_ = boundsMinY_ = 999999.0f;
  boundsMaxX_ = boundsMaxY_ = -999999.0f;
}

void GGraph3D::EndScreenBounds(GRect& rect) {
  // With no point recorded, the rectangle gets the untouched starting extremes.
  rect.left = TruncateToInt32(boundsMinX_);
  rect.top = TruncateToInt32(boundsMinY_);
  rect.right = TruncateToInt32(boundsMaxX_);
  rect.bottom = TruncateToInt32(boundsMaxY_);
  recordingBounds_ = false;
}

void GGraph3D::WidenScreenBounds(float x, float y) {
  if (x < boundsMinX_) boundsMinX_ = x;
  if (x > boundsMaxX_) boundsMaxX_ = x;
  if (y < boundsMinY_) boundsMinY_ = y;
  if (y > boundsMaxY_) boundsMaxY_ = y;
}

void GGraph3D::SetMipmapsAllowed(bool /*allowed*/) { mipmapsAllowed_ = false; }

bool GGraph3D::SetMipmapsWanted(bool /*wanted*/) {
  mipmapsWanted_ = false;
  return false;
}

// ---- Frame begin and end ----

bool GGraph3D::RenderBegin() {
  triangles_ = {};
  queueWrite_ = 0;
  texture_ = nullptr;
  P3DDevice* device = host_->Device();
  P3DRect screen{0, 0, host_->ScreenWidth(), host_->ScreenHeight()};
  // Only depth is cleared, to 1.0, the farthest; colour is left for the frame to cover.
  if (device->Clear(&screen, 1, kP3DClearZBuffer, 0, 1.0f) != PResult::kOk) FatalError(2700, "GGraph3D");
  PResult result = device->BeginScene();
  if (result != PResult::kOk) {
    GErrorLog::LogValue("GGraph3D::RenderBegin failure (BeginScene) error code ", PResultCode(result));
    GErrorLog::LogValue("  NOTE: DDERR_SURFACELOST = ", PResultCode(PResult::kSurfaceLost));
    // On failure the stage states below stay as the last frame left them.
    return false;
  }
  alphaWrite_ = 0;
  // The stage arguments are set once per frame: colour from the texel, alpha from the texel and
  // the texture factor. Both ops stay disabled until SetTexture.
  device->SetTextureStageState(0, P3DStageState::kColorArg1, P3DTextureArg::kTexture);
  device->SetTextureStageState(0, P3DStageState::kAlphaArg1, P3DTextureArg::kTexture);
  device->SetTextureStageState(0, P3DStageState::kAlphaArg2, P3DTextureArg::kTextureFactor);
  device->SetTextureStageState(0, P3DStageState::kAlphaOp, P3DTextureOp::kDisable);
  device->SetTextureStageState(0, P3DStageState::kColorOp, P3DTextureOp::kDisable);
  texture_ = nullptr;
  return true;
}

void GGraph3D::RenderEnd() {
  // Texts go first, then the queued translucent triangles are drawn farthest first, all before
  // EndScene.
  FlushTextQueue();
  if (queueWrite_ > 0) DrainTranslucentQueue();
  PResult result = host_->Device()->EndScene();
  if (result != PResult::kOk) {
    GErrorLog::LogValue("EndScene error: ", PResultCode(result));
    // Without a closed scene there is no flip.
    return;
  }
  result = host_->Flip();
  if (result != PResult::kOk) GErrorLog::LogValue("Flip error: ", PResultCode(result));
}

// ---- Texture memory ----

bool GGraph3D::DownsampleTexture(int32_t* previousLevel) {
  // The level before any change, whether or not it rises.
  if (previousLevel != nullptr) *previousLevel = downsampleLevel_;
  bool exhausted = textureMemoryExhausted_;
  // Example: level 0 while exhausted returns true with the level at 1, *previousLevel at 0 and the
  // memory count at 0. When not exhausted it returns false and nothing changes but the flag.
  if (exhausted) {
    ++downsampleLevel_;
    GErrorLog::LogValue("** DOWNSAMPLE level ", downsampleLevel_);
    textureMemory_ = 0;
  }
  textureMemoryExhausted_ = false;
  return exhausted;
}
