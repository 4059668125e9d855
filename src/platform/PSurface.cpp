#include "platform/PSurface.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/PSurfaceBinding.h"

namespace {

std::atomic<uint64_t> gNextIdentity{1};
// Guards every surface's bindings: surfaces may be made and destroyed on other threads than
// the device's.
std::mutex gBindingsMutex;

}  // namespace

PSurface::PSurface(int32_t width, int32_t height, PPixelFormat format)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      format_(format),
      identity_(gNextIdentity.fetch_add(1, std::memory_order_relaxed)) {
  // Rows are padded to 4 bytes, as the display's surfaces are.
  pitch_ = (width_ * BytesPerPixel() + 3) & ~3;
  // Zeroed memory: a new surface is black (and transparent in the alpha format).
  pixels_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height_) + 4, 0);
  // Room for the devices that bind it (one in the program), so that a texture first bound
  // while a frame draws allocates nothing there.
  bindings_.reserve(2);
}

PSurface::~PSurface() {
  Settle();
  std::vector<PSurfaceBinding*> bindings;
  {
    const std::lock_guard<std::mutex> lock(gBindingsMutex);
    bindings.swap(bindings_);
  }
  for (PSurfaceBinding* binding : bindings) binding->SurfaceDestroyed(this);
}

void PSurface::AddBinding(PSurfaceBinding* binding) const {
  const std::lock_guard<std::mutex> lock(gBindingsMutex);
  if (std::find(bindings_.begin(), bindings_.end(), binding) == bindings_.end()) bindings_.push_back(binding);
}

void PSurface::RemoveBinding(PSurfaceBinding* binding) const {
  const std::lock_guard<std::mutex> lock(gBindingsMutex);
  bindings_.erase(std::remove(bindings_.begin(), bindings_.end(), binding), bindings_.end());
}

void PSurface::AttachFence(std::shared_ptr<PSurfaceFence> fence) const {
  if (fence_ == fence) return;
  Settle();
  fence_ = std::move(fence);
}

bool PSurface::SwapPixels(PSurface& other) {
  Settle();
  other.Settle();
  if (other.width_ != width_ || other.height_ != height_ || other.format_ != format_) return false;
  pixels_.swap(other.pixels_);
  return true;
}
