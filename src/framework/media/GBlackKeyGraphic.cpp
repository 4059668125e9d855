#include "framework/media/GBlackKeyGraphic.h"

#include "framework/core/Quorl.h"
#include "platform/PSurface.h"

bool GBlackKeyGraphic::Load(int32_t kind, int32_t number, int32_t detail, bool /*quiet*/) {
  // Without its bitmap, missing or unreadable, the graphic has no surface to key: the program
  // ends as for any missing bitmap it needs, after a log line naming the file and why.
  if (!GGraphic::Load(kind, number, detail, detail != 0) || GetStub() == nullptr) {
    LogLoadFailure(number);
    FatalError(711, "GGraphic");
  }
  // Black is the pixel value 0 in every screen format.
  GetSurface()->SetColorKey(0);
  return true;
}
