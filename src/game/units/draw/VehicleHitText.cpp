// The hit report over a vehicle during the replay: where the last hit struck and what it did,
// for four seconds after it. The report is read, never changed.
#include "framework/core/GString63.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapBattleServices.h"
#include "game/units/draw/UnitDrawHost.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/vehicle/Vehicle.h"

namespace {

constexpr int32_t kShownSlices = 160;  // four seconds
constexpr int32_t kFogOption = 10;
constexpr int32_t kReportStyle = 3;
// Texts for hit facings 0 to 2; facings outside that range get no facing word.
constexpr uint32_t kFacingTexts[3] = {1460, 1461, 1462};

}  // namespace

void Vehicle::ComposeHitReport(const Vehicle& vehicle, bool detail, GString& line1, GString& line2) {
  // A copy, so clearing the emplacement's immobilized flag below leaves the vehicle's own record
  // untouched.
  HitReport hit = vehicle.lastHit;
  const bool gun = vehicle.HasMainWeapon();
  const int32_t kind = vehicle.TrueClass().KindCode();
  line1.Clear();
  line2.Clear();
  // Parts 5 and 6 get a short report of their own. The second line reports immobilization, or, in
  // detail mode only, damage.
  if (hit.part == 5 || hit.part == 6) {
    if (hit.part == 6) {
      line1.LoadResource(gun ? 1453 : 1454);
    } else {
      line1.LoadResource(kind >= 0 && kind <= 2 ? 1455 : 1456);
    }
    line1.AppendResource(1457);
    if (hit.immobilized != 0) {
      line2.LoadResource(1450);
    } else if (detail) {
      line2.LoadResource(hit.damaged != 0 ? 1458 : 1459);
    }
    return;
  }
  if (kind == VehicleData::kKindEmplacement) {
    if (hit.part == 1) line1.LoadResource(vehicle.hitFacing == 2 ? 1478 : 1479);
    // An emplacement is never reported immobilized.
    hit.immobilized = 0;
  } else {
    // Parts 3 and 4 never get a facing word. The other parts get one only for a facing of 0 to 2,
    // followed by a space.
    if (hit.part != 3 && hit.part != 4 && vehicle.hitFacing >= 0 && vehicle.hitFacing <= 2) {
      line1.LoadResource(kFacingTexts[vehicle.hitFacing]);
      line1.AppendChar(' ');
    }
    if (hit.part == 1) {
      line1.AppendResource(1464);
    } else if (hit.part == 2) {
      line1.AppendResource(1465);
    } else if (hit.part == 3 || hit.part == 4) {
      line1.AppendResource(1466);
    } else {
      line1.AppendResource(vehicle.HasTurret() ? 1392 : 1463);
    }
  }
  if (hit.penetration != 0) {
    line1.AppendResource(1467);
    if (hit.weakPoint != 0) line1.AppendResource(1468);
  } else {
    line1.AppendResource(1457);
  }
  // The flaking effect counts only in detail mode. Without detail, crew hits alone still produce
  // an effect line.
  const bool flaking = detail && hit.flaking != 0;
  // A destroyed vehicle shows one text. In detail mode, immobilized and damaged are combined, then
  // the crew hit count is appended with a joining text. The last word is chosen by whether
  // crewHits exceeds one. If nothing was written, 1459 fills the line.
  if (hit.penetration != 0 || hit.immobilized != 0 || hit.damaged != 0 || (hit.crewHits != 0 && !flaking)) {
    if (vehicle.alive == 0) {
      line2.LoadResource(1469);
    } else if (detail) {
      if (hit.immobilized != 0 && hit.damaged != 0) {
        line2.LoadResource(gun ? 1470 : 1471);
      } else if (hit.immobilized != 0) {
        line2.LoadResource(1450);
      } else if (hit.damaged != 0) {
        line2.LoadResource(gun ? 1472 : 1473);
      }
      if (hit.crewHits != 0) {
        if (line2.Length() > 0) line2.AppendResource(1080);
        line2.AppendNumber(hit.crewHits);
        line2.AppendChar(' ');
        line2.AppendResource(hit.crewHits > 1 ? 430 : 420);
      }
      if (line2.Length() == 0) line2.LoadResource(1459);
    }
    return;
  }
  // With no effect, a break-up outranks a ricochet. The default text appears only when there is no
  // flaking, which then adds its own text and, for crew hits or a destroyed vehicle, a further
  // one.
  if (hit.brokeUp != 0) {
    line2.LoadResource(1474);
  } else if (hit.ricochet != 0) {
    line2.LoadResource(1475);
  } else if (!flaking) {
    line2.LoadResource(1459);
  }
  if (flaking) {
    if (line2.Length() > 0) line2.AppendResource(1080);
    line2.AppendResource(1476);
    if (hit.crewHits > 0 || vehicle.alive == 0) line2.AppendResource(1477);
  }
}

// A negative report slice means no report. The report shows from that slice to 160 slices later,
// inclusive. Full detail goes to the unit's own side, or to anyone when option 10 is 1 or less. At
// view level 4 and above, the text moves 5 units in x and y.
void Vehicle::HitReportText() {
  UnitDrawHost* host = GetUnitDrawHost();
  MapBattleServices* battle = UnitBattle();
  if (host == nullptr || battle == nullptr || hitReportValue < 0 || GetIdentificationLevel(false) <= 1) return;
  const int32_t slice = battle->GetReplaySlice();
  if (slice < hitReportValue || slice > hitReportValue + kShownSlices) return;
  const MapAppServices* app = UnitApp();
  const bool detail = IsCurrentSide() || (app != nullptr && app->GetOption(kFogOption) <= 1);
  GString63 line1;
  GString63 line2;
  ComposeHitReport(*this, detail, line1, line2);
  const Map* map = battle->GetMap();
  const float offset = map != nullptr && map->GetViewLevel() >= 4 ? 5.0f : 0.0f;
  host->DrawLabelLines(line1.CStr(), kReportStyle, line2.CStr(), kReportStyle, x + offset, y + offset,
                       GetBaseHeight() + 2.0f);
}
