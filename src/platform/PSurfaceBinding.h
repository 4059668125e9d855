#pragma once

class PSurface;

// What uses a surface it does not own (a device's bound texture) and must let go of it when
// the surface is destroyed: the surface tells each binding registered with it, from its
// destructor, before its memory can serve another object.
class PSurfaceBinding {
 public:
  virtual void SurfaceDestroyed(const PSurface* surface) = 0;

 protected:
  ~PSurfaceBinding() = default;
};
