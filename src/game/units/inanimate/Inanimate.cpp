// The inanimate object: construction, the kind table, footprint, stored form, placement, the
// map stamp, the marker's picture slot and the simple unit operations; the makers of kind 2.
#include "game/units/inanimate/Inanimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "framework/core/GErrorLog.h"
#include "framework/core/GFile.h"
#include "framework/core/GMath.h"
#include "framework/core/GString.h"
#include "framework/core/Quorl.h"
#include "game/map/FineTerrain.h"
#include "game/map/Map.h"
#include "game/map/MapBattleServices.h"
#include "game/units/UnitErrorSources.h"
#include "game/units/ports/UnitBattleQueries.h"
#include "game/units/ports/UnitServices.h"
#include "game/units/records/RefuseRecord.h"
#include "game/units/records/UnitIds.h"
#include "game/units/tables/UnitCodes.h"

namespace {

// Names are looked up as base plus kind, so kind 3 takes long name 5303 and short name 5403.
constexpr uint32_t kLongNames = 5300;
constexpr uint32_t kShortNames = 5400;
// Write puts two zero words after the Unit part and Read skips exactly these bytes, so the two
// must change together.
constexpr int32_t kInanimateReservedBytes = 8;

// Width, depth, box height, cost; row 7 is no kind.
constexpr std::array<Inanimate::KindData, 11> kKinds{{
    {8.0f, 25.0f, 2.8f, 25.0f},
    {6.0f, 20.0f, 2.8f, 10.0f},
    {15.0f, 15.0f, 2.8f, 10.0f},
    {9.0f, 9.0f, 2.8f, 1.0f},
    {20.0f, 20.0f, 2.8f, 10.0f},
    {20.0f, 20.0f, 2.8f, 15.0f},
    {10.0f, 10.0f, 2.8f, 10.0f},
    {0.0f, 0.0f, 0.0f, 0.0f},
    {20.0f, 20.0f, 25.0f, 0.0f},
    {20.0f, 20.0f, 25.0f, 0.0f},
    {20.0f, 20.0f, 25.0f, 0.0f},
}};

// Refuses the record: one log line naming the check, the file's error flag raised.
Unit* MakeInanimate(int32_t objectKind, int32_t nationalityCode, int32_t flag) {
  (void)flag;
  // Only the kind and the nationality's group reach Init, which turns the group into a side; the
  // flag is ignored, and position and facing start at zero for the caller to set, as SetTarget
  // does with SetPosition.
  auto* object = new Inanimate();
  object->Init(objectKind, KindGroup(nationalityCode), 0.0f, 0.0f, 0.0f);
  return object;
}

}  // namespace

// The kind is checked before indexing, so row 7 and any kind outside 0..10 stop with a fatal error
// rather than reading the empty row or past the table.
const Inanimate::KindData& Inanimate::DataOf(int32_t kind) {
  if (!IsValidKind(kind)) FatalError(__LINE__, kInanimateFile);
  return kKinds[static_cast<size_t>(kind)];
}

// Only the unit kind is set here; class index, footprint and box stay at their defaults until Init
// or Read fills them.
Inanimate::Inanimate() { kind = kInanimate; }

// The first maker builds a complete object from kind and nationality; the blank one builds an
// empty object for the file reader to fill through Read.
void Inanimate::Register() {
  RegisterUnitMaker(kInanimate, MakeInanimate);
  RegisterBlankUnitMaker(kInanimate, []() -> Unit* { return new Inanimate(); });
}

void Inanimate::Init(int32_t objectKind, int32_t nationalityGroup, float px, float py, float newFacing) {
  if (!IsValidKind(objectKind)) FatalError(64, kInanimateFile);
  classIndex = objectKind;
  // Group 0 gives side 1; every other group gives side 0.
  side = nationalityGroup == 0 ? 1 : 0;
  Setup(px, py, newFacing, KindGroupFirstCode(nationalityGroup), 2);
  const KindData& data = kKinds[static_cast<size_t>(objectKind)];
  // Markers of kind 8 and up start at level 4, so UpdateSpotting returns at once for them.
  if (objectKind >= kLargeFlagMarker) identificationLevel = 4;
  // The table holds full sizes; a roadblock's 8 x 25 becomes halves of 4 and 12.5.
  halfWidth = data.width * 0.5f;
  halfDepth = data.depth * 0.5f;
  SetViewBox();
}

void Inanimate::SetViewBox() {
  // m is the larger full side: halves 4 and 12.5 give m = 25 and a 45 x 45 box, wider than the
  // rectangle's diagonal of about 26.2, so any facing fits.
  const float m = std::max(halfWidth, halfDepth) * 2.0f;
  // A read object's class index is not checked, so an invalid kind falls back to height 2.8
  // instead of indexing the table.
  const float height = IsValidKind(classIndex) ? kKinds[static_cast<size_t>(classIndex)].boxHeight : 2.8f;
  GBoundingBox::Set(0.0f, 0.0f, 0.0f, m * 1.8f, m * 1.8f, height);
}

void Inanimate::GetFootprintPoints(float* xs, float* ys, bool absolute) const {
  // At facing 0 with halves 4 and 12.5, corners 0..3 are (-4,-12.5), (-4,12.5), (4,12.5),
  // (4,-12.5), points 4 and 5 are (0,-10) and (0,10), points 6 and 7 are (-4,0) and (4,0); other
  // facings rotate these.
  const float a = facing * GMath::kRadiansPerDegree;
  const float c = std::cos(a);
  const float s = std::sin(a);
  const float hw = halfWidth;
  const float hd = halfDepth;
  xs[0] = hd * s - hw * c;
  xs[3] = hw * c + hd * s;
  // Opposite corners mirror through the centre, so only corners 0 and 3 are computed directly.
  xs[1] = -xs[3];
  xs[2] = -xs[0];
  xs[4] = (xs[0] + xs[3]) * 0.4f;
  xs[5] = -xs[4];
  xs[6] = (xs[0] + xs[1]) * 0.5f;
  xs[7] = -xs[6];
  ys[2] = hw * s + hd * c;
  ys[1] = hd * c - hw * s;
  ys[0] = -ys[2];
  ys[3] = -ys[1];
  ys[4] = (ys[0] + ys[3]) * 0.4f;
  ys[5] = -ys[4];
  ys[6] = (ys[0] + ys[1]) * 0.5f;
  ys[7] = -ys[6];
  // Relative points let CanStandAt test a candidate position rather than the current one.
  if (!absolute) return;
  for (int32_t i = 0; i < 8; ++i) {
    xs[i] += x;
    ys[i] += y;
  }
}

// ---- Stored form ----

void Inanimate::Write(GFile& file) const {
  Unit::Write(file);
  file.WriteU32(0);
  file.WriteU32(0);
  file.WriteScaled(halfWidth, 100.0f);
  file.WriteScaled(halfDepth, 100.0f);
}

void Inanimate::Read(GFile& file) {
  Unit::Read(file);
  // Stops at the first read error so the fields are not filled from a broken stream.
  if (file.HasError()) return;
  file.Skip(kInanimateReservedBytes);
  halfWidth = file.ReadScaled(100.0f);
  halfDepth = file.ReadScaled(100.0f);
  if (file.HasError()) return;
  // The negated test also refuses NaN; a refused record returns before SetViewBox runs.
  if (!(halfWidth > 0.0f)) return RefuseRecord(file, "Inanimate", "half width", static_cast<int32_t>(halfWidth * 100.0f));
  if (!(halfDepth > 0.0f)) return RefuseRecord(file, "Inanimate", "half depth", static_cast<int32_t>(halfDepth * 100.0f));
  // The box as at initialisation, so a turned object stays in view at the screen's edges.
  SetViewBox();
}

// ---- Appearance ----

int32_t Inanimate::MarkerSlot() const {
  // An id of -(i + 1) gives slot 4 + i, so group 0 takes slot 4; id 0 gives slot 3.
  const int32_t slot = 3 - markerId;
  return slot >= 0 && slot < kTextureSets * kTexturesPerSet ? slot : -1;
}

// ---- The map stamp and placement ----

void Inanimate::StampFootprint() {
  if (!IsValidKind(classIndex)) FatalError(122, kInanimateFile);
  // Only roadblocks (type 4) and wire (type 5) mark the map; the rectangle is stamped as triangles
  // 0-1-2 and 0-3-2, which share diagonal 0-2.
  if (classIndex != kRoadblock && classIndex != kWire) return;
  const MapBattleServices* battle = UnitBattle();
  Map* map = battle != nullptr ? const_cast<Map*>(battle->GetMap()) : nullptr;
  if (map == nullptr) return;
  float xs[8];
  float ys[8];
  GetFootprintPoints(xs, ys, true);
  const int32_t type = classIndex == kRoadblock ? 4 : 5;
  const Map::Point3 p0{xs[0], ys[0], 0.0f};
  const Map::Point3 p1{xs[1], ys[1], 0.0f};
  const Map::Point3 p2{xs[2], ys[2], 0.0f};
  const Map::Point3 p3{xs[3], ys[3], 0.0f};
  map->StampTriangle(p0, p1, p2, type, 0.0f);
  map->StampTriangle(p0, p3, p2, type, 0.0f);
}

bool Inanimate::CanDeployAt(float px, float py) {
  // Reference points and markers of kind 8 and up skip Unit's deployment test and may be placed
  // anywhere.
  if (classIndex == kReferencePoint || classIndex >= kLargeFlagMarker) return true;
  return Unit::CanDeployAt(px, py);
}

bool Inanimate::CanStandAt(float px, float py, bool /*mapTest*/) {
  // Markers 8..10 stand anywhere, and with no map every place is accepted.
  if (classIndex >= kLargeFlagMarker) return true;
  const Map* map = UnitBattleMap();
  if (map == nullptr) return true;
  float xs[9];
  float ys[9];
  GetFootprintPoints(xs, ys, false);
  // A ninth point at the centre tests the position itself along with the footprint.
  xs[8] = 0.0f;
  ys[8] = 0.0f;
  // Terrain 25 refuses every kind; all but reference points and ambush markers need stampable
  // terrain, and minefields are also kept off types 9, 10, 11 and 19.
  const bool marker = classIndex == kReferencePoint || classIndex == kAmbushMarker;
  const bool mines = classIndex == kPersonnelMines || classIndex == kTankMines;
  for (int32_t i = 8; i >= 0; --i) {
    const int32_t t = map->TerrainTypeAt(px + xs[i], py + ys[i]);
    if (t == 25) return false;
    if (!marker && !IsStampableTerrain(t)) return false;
    if (mines && (t == 9 || t == 10 || t == 11 || t == 19)) return false;
  }
  return true;
}

// ---- Simple operations ----

void Inanimate::BeginTurn() {
  Unit::BeginTurn();
  // TestMine sets the flag; clearing it each turn keeps IsRevealedThisTurn to reveals in the
  // current turn.
  revealedThisTurn = 0;
}

bool Inanimate::IsCommandable() const {
  // In the editor any object takes orders; in battle only during set-up, by Unit's rule.
  if (IsEditorOpen()) return true;
  const MapBattleServices* battle = UnitBattle();
  if (battle != nullptr && battle->IsSetupPhase()) return Unit::IsCommandable();
  return false;
}

// Hits on objects are ignored.
void Inanimate::TakeDamage(Unit*, int32_t, int32_t, float, float, float) {}

void Inanimate::AppendName(GString& text, bool longForm) const {
  if (!IsValidKind(classIndex)) return;
  text.AppendResource((longForm ? kLongNames : kShortNames) + static_cast<uint32_t>(classIndex));
}

void Inanimate::GetDisplayName(GString& text) const { AppendName(text, true); }

float Inanimate::GetPurchaseCost() const {
  // Only kinds 0..6 have a cost; markers and other kinds cost 0 without a table lookup.
  return classIndex >= 0 && classIndex <= kMineChain ? kKinds[static_cast<size_t>(classIndex)].cost : 0.0f;
}

