// What the action phase and the replay do to the map's objects: fire on tiles, blasts on
// buildings, impact craters and their revealing, the replay's building and crater packets,
// and the turn-start snapshot the replay starts from.
//
// Packets arrive from the other machine (TCP/IP or e-mail turns) as well as from this one's
// own action: a replayed packet whose building or crater is missing, or whose point is not
// on the map, is logged and skipped so that the replay goes on.
#include <cmath>

#include "framework/core/GErrorLog.h"
#include "framework/core/GGroup.h"
#include "framework/core/Quorl.h"
#include "game/map/Building.h"
#include "game/map/Crater.h"
#include "game/map/Distance.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapBattleServices.h"
#include "game/map/MapObjectList.h"
#include "game/map/MapPacket.h"
#include "game/map/MapUnitView.h"

namespace {

constexpr const char* kObjectsSource = "Map";

// Ground conditions 0..8: the factor on a fire chance outside buildings.
constexpr float kGroundFireFactor[9] = {2.5f, 1.2f, 1.0f, 0.8f, 0.8f, 0.6f, 0.8f, 0.8f, 0.6f};
constexpr int32_t kRainWeather = 2;
constexpr int32_t kSummer = 1;

// The factor of a fine type on a fire chance; 0 for types that cannot burn.
float TypeFireFactor(int32_t type, int32_t season) {
  // Example: type 16 gives 1.75 in summer and 0.75 in other seasons; any type not listed gives 0.
  switch (type) {
    case 13: case 14: case 15: case 21: case 22: case 23:
      return 0.3f;
    case 16:
      return season == kSummer ? 1.75f : 0.75f;
    case 17:
      return 1.75f;
    case 31: case 33:
      return 3.0f;
    case 32: case 34: case 35:
      return 1.2f;
    default:
      return 0.0f;
  }
}

bool IsFinite(float v) { return std::isfinite(v); }

}  // namespace

// Packets are recorded only when a battle or operation exists and it is not set to no-record.
void Map::Record(const MapPacket& packet) const {
  MapBattleServices* battle = app_->GetBattleOrOperation();
  if (battle != nullptr && !battle->IsNoRecord()) battle->RecordPacket(packet);
}

// ---- Fire ----

int32_t Map::BurningAt(float x, float y) const {
  // Fire tiles are 20 units wide: x = 45 falls in column 2. Points off the fire grid count as not
  // burning.
  const int32_t tx = TruncateToInt32(x * 0.05f);
  const int32_t ty = TruncateToInt32(y * 0.05f);
  if (!fire.state.IsValidIndex(tx, ty)) return 0;
  return fire.state.GetU8(tx, ty);
}

// True only when moving within different fire tiles, from a tile that is not burning into one that
// is.
bool Map::BurningAheadOnly(float x, float y, float aheadX, float aheadY) const {
  if (TruncateToInt32(x * 0.05f) == TruncateToInt32(aheadX * 0.05f) &&
      TruncateToInt32(y * 0.05f) == TruncateToInt32(aheadY * 0.05f)) {
    return false;
  }
  return BurningAt(x, y) == 0 && BurningAt(aheadX, aheadY) != 0;
}

void Map::TryIgnite(float chance, float x, float y) {
  MapBattleServices* battle = app_->GetBattleOrOperation();
  if (battle == nullptr) return;
  const int32_t type = TerrainTypeAt(x, y);
  // Only types below 31 take the ground and rain factors. A ground condition outside 0 to 8 leaves
  // the chance as it is.
  if (type < 31) {
    const int32_t ground = battle->GetGroundCondition();
    if (ground >= 0 && ground <= 8) chance *= kGroundFireFactor[ground];
    if (battle->GetWeather() == kRainWeather) chance *= 0.6f;
  }
  const float factor = TypeFireFactor(type, battle->GetSeason());
  // Unburnable types return before the random draw, so they consume no random number. Example:
  // chance 0.1 on ground 0 with type 17 and no rain gives 0.1 × 2.5 × 1.75 = 0.4375.
  if (factor == 0.0f) return;
  chance *= factor;
  if (RandomFloat() < chance) IgniteTile(x, y, true);
}

void Map::IgniteTile(float x, float y, bool record) {
  const int32_t tx = TruncateToInt32(x * 0.05f);
  const int32_t ty = TruncateToInt32(y * 0.05f);
  // Non-finite points, points off the grid and tiles already burning are left alone.
  if (!IsFinite(x) || !IsFinite(y) || !fire.state.IsValidIndex(tx, ty) || fire.state.GetU8(tx, ty) != 0) return;
  const float cx = (static_cast<float>(tx) + 0.5f) * 20.0f;
  const float cy = (static_cast<float>(ty) + 0.5f) * 20.0f;
  const int32_t type = TerrainTypeAt(cx, cy);
  // The burning value is 1 for types 31 to 33, 2 for 34 and 35, and 3 for every other type, taken
  // at the tile's centre.
  uint8_t value = 3;
  if (type == 31 || type == 32 || type == 33) value = 1;
  else if (type == 34 || type == 35) value = 2;
  SetTileBurning(tx, ty, value);
  InvalidateVisibilityNear(cx, cy, 10.0f * kSquareCornerReach);
  // A replayed ignition (record false) only sets the tile; it sends no packet, starts no fire in
  // the battle and posts no sound.
  if (!record) return;
  MapPacket packet;
  packet.kind = MapPacket::kTileIgnites;
  packet.x = x;
  packet.y = y;
  Record(packet);
  MapBattleServices* battle = app_->GetBattleOrOperation();
  if (battle != nullptr) battle->StartTileFire(tx, ty);
  PostFireSound(tx, ty);
}

// ---- Buildings ----

void Map::BlastBuildings(float size, float x, float y) {
  // Half the blast size is passed to each building's TakeHit.
  const float half = size * 0.5f;
  // A collapse never adds or removes buildings, so the list may be walked by index.
  for (int32_t i = 0; i < objects.buildings->Count(); ++i) {
    static_cast<Building*>(objects.buildings->GetItem(i))->TakeHit(half, x, y);
  }
}

void Map::CollapseBuildingAt(float x, float y, int32_t argument) {
  Building* building = FindBuildingAt(x, y);
  if (building == nullptr) {
    GErrorLog::LogError("Map: a building collapse where no building stands, skipped");
    return;
  }
  building->Collapse(false, true, argument);
}

// The packet's size carries the damage and its flag the destroyed state.
void Map::ApplyBuildingStatePacket(const MapPacket& packet) {
  Building* building = FindBuildingAt(packet.x, packet.y);
  if (building == nullptr) {
    GErrorLog::LogError("Map: a building state where no building stands, skipped");
    return;
  }
  building->damage = packet.size;
  building->destroyed = packet.flag;
}

// ---- Craters ----

Crater* Map::FindMarkerAt(const GGroup* list, float x, float y) {
  if (list == nullptr) return nullptr;
  for (int32_t i = 0; i < list->Count(); ++i) {
    auto* crater = static_cast<Crater*>(list->GetItem(i));
    if (crater->SquareContains(x, y)) return crater;
  }
  return nullptr;
}

// 2 means a lasting crater, 1 a temporary mark and 0 neither; lasting craters are checked first.
int32_t Map::CraterStateAt(float x, float y) const {
  if (FindMarkerAt(objects.craters, x, y) != nullptr) return 2;
  if (FindMarkerAt(objects.craterMarks, x, y) != nullptr) return 1;
  return 0;
}

void Map::AddImpactCrater(float x, float y, float blast, bool lasting, bool wide) {
  if (!IsOnMap(x, y)) return;
  const int32_t type = TerrainTypeAt(x, y);
  if (!IsTypeInClass(type, wide)) return;
  // A crater becomes lasting if asked, or when blast × 0.0013 plus a random draw exceeds 1.05.
  lasting = lasting || blast * 0.0013f + RandomFloat() > 1.05f;
  // Example: blast 100 gives 100^0.6 ≈ 15.85, so size ≈ 2.66. This is cut to 60% when only the
  // wide class admits the terrain.
  float size = std::pow(blast, 0.6f) * 0.168f;
  if (wide && !IsTypeInClass(type, false)) size *= 0.6f;
  // Sizes of 0.2 or less, and NaN sizes, are dropped. So is a temporary crater where a lasting one
  // already stands.
  if (!(size > 0.2f) || (!lasting && CraterStateAt(x, y) == 2)) return;
  // A lasting crater replaces a temporary mark: the removal is recorded and applied before the new
  // crater.
  if (lasting && CraterStateAt(x, y) == 1) {
    MapPacket removed;
    removed.kind = MapPacket::kCraterRemoved;
    removed.delay = 4;
    removed.x = x;
    removed.y = y;
    Record(removed);
    RemoveTemporaryCrater(removed);
  }
  MapPacket made;
  made.kind = MapPacket::kCrater;
  made.delay = 4;
  made.x = x;
  made.y = y;
  made.size = size;
  made.flag = lasting ? 1 : 0;
  // The rotation is drawn from RandomFloatTimes(360), and the depth is centred on zero by
  // subtracting half of its 0.1 span.
  made.rotation = RandomFloatTimes(360.0f);
  made.depth = RandomFloatTimes(0.1f) - 0.05f;
  Record(made);
  // The crater is built through the same path a replayed packet takes.
  ApplyCraterPacket(made);
}

void Map::ApplyCraterPacket(const MapPacket& packet) {
  const bool sound = IsFinite(packet.x) && IsFinite(packet.y) && IsOnMap(packet.x, packet.y) && IsFinite(packet.size) &&
                     packet.size >= 0.0f && IsFinite(packet.rotation) && IsFinite(packet.depth);
  if (!sound) {
    GErrorLog::LogError("Map: a crater packet off the map or with a value that is not a number, skipped");
    return;
  }
  // The lasting flag decides which list receives the new crater; only lasting craters are indexed.
  auto* crater = new Crater(this);
  crater->Init(packet.x, packet.y, packet.size, packet.flag != 0, packet.rotation, packet.depth);
  if (crater->lasting) {
    objects.craters->Append(crater);
    IndexLastingCrater(*crater);
  } else {
    objects.craterMarks->Append(crater);
  }
}

void Map::RemoveTemporaryCrater(const MapPacket& packet) {
  Crater* crater = FindMarkerAt(objects.craterMarks, packet.x, packet.y);
  if (crater == nullptr) {
    GErrorLog::LogError("Map: a temporary crater removed where there is none, skipped");
    return;
  }
  objects.craterMarks->Remove(crater, true);
}

void Map::RevealCrater(float x, float y) {
  Crater* crater = FindMarkerAt(objects.craters, x, y);
  if (crater == nullptr) {
    GErrorLog::LogError("Map: a crater revealed where there is none, skipped");
    return;
  }
  // Only lasting craters can be revealed.
  crater->revealed = 1;
}

// Finds the first inanimate unit of kind 2 on the given side within 20 units. unit is cleared
// first, so on false it is null.
bool Map::FindUnitNear(float x, float y, bool axisSide, MapUnitView*& unit) const {
  unit = nullptr;
  MapBattleServices* battle = app_->GetBattleOrOperation();
  if (battle == nullptr) return false;
  for (int32_t i = 0; i < battle->GetUnitCount(); ++i) {
    MapUnitView* candidate = battle->GetUnit(i);
    if (candidate == nullptr || candidate->GetUnitKind() != MapUnitView::kInanimate || candidate->GetInanimateKind() != 2 ||
        candidate->IsAxis() != axisSide) {
      continue;
    }
    // Measured from the point on the ground to the marker's base: on a slope a marker close
    // on the map may still lie out of reach.
    if (candidate->DistanceToPoint(x, y) <= 20.0f) {
      unit = candidate;
      return true;
    }
  }
  return false;
}

// ---- The turn-start snapshot ----

namespace {

template <class List>
void ReplaceWithCopy(GGroup*& target, const List* source) {
  // The old list is deleted before the copy replaces it.
  SafeDelete(target);
  target = static_cast<GGroup*>(source->CopyItself());
}

}  // namespace

// Snapshots the fire grid and four object lists, which RestoreTurnStartState later copies back.
void Map::SaveTurnStartState() {
  for (int32_t x = 0; x < size.tilesX; ++x)
    for (int32_t y = 0; y < size.tilesY; ++y) fire.stateAtTurnStart.SetU8(x, y, fire.state.GetU8(x, y));
  ReplaceWithCopy(objects.buildingsAtTurnStart, objects.buildings);
  ReplaceWithCopy(objects.cratersAtTurnStart, objects.craters);
  ReplaceWithCopy(objects.craterMarksAtTurnStart, objects.craterMarks);
  ReplaceWithCopy(objects.smallObjectsAtTurnStart, objects.smallObjects);
}

void Map::RestoreTurnStartState(std::span<const MapPacket> packets) {
  // Restoring without a saved snapshot is fatal.
  if (objects.buildingsAtTurnStart == nullptr) FatalError(1801, kObjectsSource);
  if (objects.cratersAtTurnStart == nullptr) FatalError(1802, kObjectsSource);
  if (objects.craterMarksAtTurnStart == nullptr) FatalError(1803, kObjectsSource);
  if (objects.smallObjectsAtTurnStart == nullptr) FatalError(1804, kObjectsSource);
  for (int32_t x = 0; x < size.tilesX; ++x)
    for (int32_t y = 0; y < size.tilesY; ++y) fire.state.SetU8(x, y, fire.stateAtTurnStart.GetU8(x, y));
  // The burning-tile set is rebuilt from the restored grid.
  RebuildBurningTiles();
  // Cleared because the building list it points into is replaced below.
  pickedBuilding_ = nullptr;
  SafeDelete(objects.buildings);
  // The snapshot is copied, not moved, so it stays available for later restores.
  objects.buildings = static_cast<GGroup*>(objects.buildingsAtTurnStart->CopyItself());
  // Crater copies must be MapObjectList objects; anything else is fatal.
  auto craterCopy = [](GGroup* list) {
    auto* copy = dynamic_cast<MapObjectList*>(list->CopyItself());
    if (copy == nullptr) FatalError(1812, kObjectsSource);
    return copy;
  };
  SafeDelete(objects.craters);
  objects.craters = craterCopy(objects.cratersAtTurnStart);
  SafeDelete(objects.craterMarks);
  objects.craterMarks = craterCopy(objects.craterMarksAtTurnStart);
  SafeDelete(objects.smallObjects);
  objects.smallObjects = static_cast<GGroup*>(objects.smallObjectsAtTurnStart->CopyItself());
  // The crater index is rebuilt over the new lists.
  IndexCraters();
  for (const MapPacket& packet : packets) {
    if (packet.kind != MapPacket::kBuildingCollapse) continue;
    Building* building = FindBuildingAt(packet.x, packet.y);
    if (building == nullptr) {
      GErrorLog::LogError("Map: a building collapse where no building stands, skipped");
      continue;
    }
    // Each collapse packet in the replay stamps the footprint of its building if that building is
    // not already destroyed.
    if (!building->destroyed) building->StampFootprint();
  }
}

void Map::DeleteSounds(bool keepLooped) {
  // One-shot sounds are always deleted, and looped ones only when keepLooped is false.
  if (display.oneShotSounds != nullptr) display.oneShotSounds->DeleteAll(true);
  if (!keepLooped && display.loopedSounds != nullptr) display.loopedSounds->DeleteAll(true);
}

void Map::OpenPictureView() {
  // At most one picture view is opened.
  if (pictureView_ != nullptr) return;
  MapBattleServices* battle = app_->GetBattleOrOperation();
  if (battle == nullptr) return;
  constexpr int32_t kWidth = 620;
  constexpr int32_t kHeight = 335;
  int32_t width = 0;
  int32_t height = 0;
  battle->GetBattlefieldViewSize(width, height);
  // Centred across, two thirds of the way down the height the view leaves free.
  const int32_t left = (width - kWidth) / 2;
  // Example: a 1024 × 768 view gives left (1024 − 620) / 2 = 202 and top (768 − 335) × 2 / 3 =
  // 288. A view smaller than the picture gives negative values.
  const int32_t top = (height - kHeight) * 2 / 3;
  pictureView_ = battle->NewPictureView(left, top, kWidth, kHeight);
}
