#pragma once
#include <cstdint>

// Makes one side (side index: 0 Axis, 1 Allied) the viewer of the units' view queries while it
// lives: a unit of that side counts as the viewer's own (fully known), any other is seen as far
// as its identification level goes. The action of a turn is computed with the acting unit's
// side as the viewer, so that what a unit knows of its enemies never hangs on which side sits
// at this machine's controls. Scopes nest; each gives back the viewer it found. The viewer is
// one for the whole program: scopes are made on the thread that runs the battle only.
class ViewerScope {
 public:
  explicit ViewerScope(int32_t sideIndex);
  ~ViewerScope();
  ViewerScope(const ViewerScope&) = delete;
  ViewerScope& operator=(const ViewerScope&) = delete;

 private:
  int32_t kept_;
};
