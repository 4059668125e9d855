/*
 * Keeps an operation, a series of battles on one operation map, and moves it between its stored
 * form, the operation map and the battle in play. Read and Write run the base part first and then
 * the operation's own part, with an optional extension after it; each value is checked once it has
 * been read. SetUp either reads a stream or builds a fresh map with set-up zones. StartNextBattle
 * makes a battle current in the host before SetUpBattle, because BuildBattleMap finds that battle
 * through the host: it cuts the window around the front into an import block, moves the window's
 * objects and rebuilds the map. Units and arriving groups are shifted between operation and battle
 * coordinates by the window corner, which BuildBattleMap stores in windowX and windowY.
 */
#include "game/battle/Campaign.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/GErrorLog.h"
#include "framework/core/GFile.h"
#include "framework/core/GString127.h"
#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/battle/CampaignHost.h"
#include "game/battle/CampaignUnitHost.h"
#include "game/battle/ReinforcementGroup.h"
#include "game/battle/VictoryFlag.h"
#include "game/battle/CampaignSideZone.h"
#include "game/map/Building.h"
#include "game/map/Crater.h"
#include "game/map/Landmark.h"
#include "game/map/Heading.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/map/MapObjectList.h"
#include "game/map/OrderState.h"
#include "game/map/TurnExchange.h"
#include "game/map/TerrainCodeTable.h"
#include "game/units/Unit.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/tables/UnitCodes.h"
#include "game/units/ports/UnitServices.h"

namespace {

constexpr const char* kSource = "Campaign";
constexpr uint32_t kUntitled = 470;

// The layout of the map's import block: 250 x 250 tiles, element i x 250 + j.
constexpr int32_t kBlockSide = 250;
// The block holds 62500 tiles: two bytes of terrain code each in bytes 0..124999, then one height
// level each from 125000, then one zone each from 187500, for 250000 bytes in all.
constexpr size_t kBlockSize = 250000;
constexpr size_t kBlockLevels = 125000;
constexpr size_t kBlockZones = 187500;

// Logs the value, raises the file's error flag and returns false, so a check can refuse with a
// single return statement.
bool Refuse(GFile& file, const char* what, int32_t value) {
  GErrorLog::LogValue(what, value);
  file.SetError();
  return false;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Sign-extends stored bytes and shorts, so a stored 0xFF reads back as -1 and a front line written
// as negative comes back negative.
int32_t SignedByte(GFile& file) { return static_cast<int8_t>(file.ReadByte()); }
int32_t SignedShort(GFile& file) { return static_cast<int16_t>(file.ReadU16()); }

// The zone value of a side index: 4 Axis, 1 Allied.

void FillZone(Map& map, int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint8_t zone) {
  // The rectangle is half-open and clipped to the map; an empty or inverted range fills nothing.
  // For example, x0 = -5 and x1 = 10 fill columns 0..9.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, map.terrain.tiles.Width());
  y1 = std::min(y1, map.terrain.tiles.Height());
  for (int32_t x = x0; x < x1; ++x) {
    for (int32_t y = y0; y < y1; ++y) map.terrain.tiles.At(x, y).zone = zone;
  }
}

// Adapts CompareArrival to the QuickSort callback; the context pointer is ignored.
int32_t CompareGroups(GObject* a, GObject* b, void*) {
  return Campaign::CompareArrival(static_cast<ReinforcementGroup*>(a)->arrivalTurn,
                                  static_cast<ReinforcementGroup*>(b)->arrivalTurn);
}

// Returns the lowest code in use; if the scan finds none, it stops at the last code, kCodeCount -
// 1.
int32_t FirstUsedCode() {
  int32_t code = 0;
  while (code < TerrainCodeTable::kCodeCount - 1 && !TerrainCodeTable::IsUsed(code)) ++code;
  return code;
}

// Guards against a zero or negative bound. On a window 1 tile wide, w / 2 is 0, so the draw gives
// 0 and does not call Random.
int32_t Draw(int32_t n) { return n > 0 ? Random(n) : 0; }

// Whether the building stands in the battle window of w by h tiles from tile (x, y).
bool InWindow(const Building& building, int32_t x, int32_t y, int32_t w, int32_t h) {
  return building.tileX >= x && building.tileX < x + w && building.tileY >= y && building.tileY < y + h;
}

}  // namespace

// Starts with 10 battles and the Allies (index 1) attacking. The supply lists only refer to units,
// so the destructor empties them without deleting anything.
Campaign::Campaign(MapAppServices& app, CampaignHost* host) : BattleBase(app), host_(host) {
  lastTurn = 10;
  attacker = 1;
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t i = 0; i < kTallies; ++i) lossTally[side][i] = 0;
  }
  inSupply.SetOwnsMembers(false);
  cutOff.SetOwnsMembers(false);
}

Campaign::~Campaign() {
  cutOff.DeleteAll(false);
  inSupply.DeleteAll(false);
}

// ---- Stored form ----

void Campaign::Write(GFile& file) const {
  BattleBase::Write(file);
  WriteOperationPart(file);
}

// The order here must match ReadOperationPart exactly: side 1 before side 0, and tallies 6 down to
// 0. Tally 7 goes in the extension, after the marker byte 1.
void Campaign::WriteOperationPart(GFile& file) const {
  file.WriteByte(static_cast<uint8_t>(operationType));
  file.WriteByte(static_cast<uint8_t>(nightEvery));
  file.WriteByte(static_cast<uint8_t>(openingSlot));
  file.WriteByte(static_cast<uint8_t>(expectedProgress));
  file.WriteByte(static_cast<uint8_t>(battleTurns));
  file.WriteByte(static_cast<uint8_t>(attackerEdge));
  file.WriteByte(static_cast<uint8_t>(weatherPattern));
  file.WriteU16(static_cast<uint16_t>(windowSize));
  file.WriteScaled(casualtyRatio, 1000.0f);
  file.WriteU16(static_cast<uint16_t>(windowX));
  file.WriteU16(static_cast<uint16_t>(windowY));
  file.WriteU16(static_cast<uint16_t>(frontLine));
  for (int32_t side = 1; side >= 0; --side) {
    file.WriteByte(mayStartNight[side] != 0 ? 1 : 0);
    file.WriteByte(static_cast<uint8_t>(supply[side]));
    file.WriteByte(static_cast<uint8_t>(recovery[side]));
    file.WriteByte(static_cast<uint8_t>(nightIntent[side]));
    for (int32_t i = 6; i >= 0; --i) file.WriteU16(static_cast<uint16_t>(lossTally[side][i]));
  }
  file.WriteByte(1);
  file.WriteU16(static_cast<uint16_t>(lossTally[0][7]));
  file.WriteU16(static_cast<uint16_t>(lossTally[1][7]));
  // A stored 0 stands for the old default; no man's land 0 is kept as 1.
  file.WriteU16(static_cast<uint16_t>(noMansLand == 0 ? 1 : noMansLand));
  // Fourteen zero bytes, then a count byte of 0. The reader skips the 14 bytes and then as many
  // bytes as the count gives.
  file.WriteU16(0);
  for (int32_t i = 0; i < 3; ++i) file.WriteU32(0);
  file.WriteByte(0);
}

void Campaign::Read(GFile& file) {
  // ReadBase can fail without raising the flag, so the flag is raised here for either failure.
  if (!ReadBase(file) || !ReadOperationPart(file)) file.SetError();
}

bool Campaign::ReadOperationPart(GFile& file) {
  operationType = SignedByte(file);
  nightEvery = SignedByte(file);
  openingSlot = SignedByte(file);
  expectedProgress = SignedByte(file);
  battleTurns = SignedByte(file);
  attackerEdge = SignedByte(file);
  weatherPattern = SignedByte(file);
  windowSize = SignedShort(file);
  casualtyRatio = file.ReadScaled(1000.0f);
  windowX = SignedShort(file);
  windowY = SignedShort(file);
  frontLine = SignedShort(file);
  for (int32_t side = 1; side >= 0; --side) {
    mayStartNight[side] = file.ReadByte() != 0 ? 1 : 0;
    supply[side] = SignedByte(file);
    recovery[side] = SignedByte(file);
    nightIntent[side] = SignedByte(file);
    for (int32_t i = 6; i >= 0; --i) lossTally[side][i] = static_cast<int16_t>(file.ReadU16());
  }
  // Checked before looking for the extension, so a truncated main part is refused instead of being
  // taken for an older file.
  if (file.HasError()) return false;
  // An older file ends here: the later fields keep their values.
  const bool extension = file.BytesLeft() > 0 && file.ReadByte() == 1;
  if (extension) {
    lossTally[0][7] = static_cast<int16_t>(file.ReadU16());
    lossTally[1][7] = static_cast<int16_t>(file.ReadU16());
    const int32_t stored = SignedShort(file);
    // For example, a stored 0 gives 400, a stored 1 gives 0 and a stored 250 gives 250.
    noMansLand = stored == 0 ? 400 : (stored == 1 ? 0 : stored);
    file.Skip(14);
    // The count is read unsigned, 0..255.
    const int32_t n = static_cast<uint8_t>(file.ReadByte());
    if (n > 0) file.Skip(n);
  } else {
    lossTally[0][7] = 0;
    lossTally[1][7] = 0;
  }
  if (file.HasError()) return false;

  // Validation comes after the whole read; attacker was read by the base part, and the map too
  // must already be there.
  if (!InRange(operationType, 0, 2)) return Refuse(file, "Campaign: operation type out of range", operationType);
  if (nightEvery != 0 && !InRange(nightEvery, 2, 10)) return Refuse(file, "Campaign: night every out of range", nightEvery);
  if (!InRange(openingSlot, 0, 9)) return Refuse(file, "Campaign: opening slot out of range", openingSlot);
  if (battleTurns < 1) return Refuse(file, "Campaign: battle turns below 1", battleTurns);
  if (!InRange(attacker, 0, 1)) return Refuse(file, "Campaign: attacker out of range", attacker);
  if (!InRange(attackerEdge, 0, 3)) return Refuse(file, "Campaign: attacker edge out of range", attackerEdge);
  if (!InRange(weatherPattern, 0, 2)) return Refuse(file, "Campaign: weather pattern out of range", weatherPattern);
  for (int32_t side = 0; side < 2; ++side) {
    if (!InRange(supply[side], 0, 5)) return Refuse(file, "Campaign: supply out of range", supply[side]);
    if (!InRange(recovery[side], 0, 4)) return Refuse(file, "Campaign: recovery out of range", recovery[side]);
    if (!InRange(nightIntent[side], 0, 2)) return Refuse(file, "Campaign: night intent out of range", nightIntent[side]);
  }
  if (!std::isfinite(casualtyRatio) || casualtyRatio <= 0.0f) return Refuse(file, "Campaign: casualty ratio not above 0", 0);
  if (noMansLand < 0) return Refuse(file, "Campaign: no man's land below 0", noMansLand);
  if (map == nullptr) return Refuse(file, "Campaign: no operation map", 0);
  const int32_t w = map->size.tilesX;
  const int32_t h = map->size.tilesY;
  if (!InRange(w, 1, Map::kMaxTiles) || !InRange(h, 1, Map::kMaxTiles)) return Refuse(file, "Campaign: operation map too large", std::max(w, h));
  if (!InRange(windowSize, 1, Map::kMaxTiles)) return Refuse(file, "Campaign: window size out of range", windowSize);
  if (!InRange(windowX, 0, w - 1) || !InRange(windowY, 0, h - 1)) return Refuse(file, "Campaign: window corner outside the map", windowX);
  // Attack edges 0 (West) and 2 (East) run along x, so the depth is the width. With w = 120, the
  // front may lie from -120 to 240.
  const int32_t depth = attackerEdge == 0 || attackerEdge == 2 ? w : h;
  // A battle's result moves the front half again as far as the troops went, so an operation
  // ended by a breakthrough or a rout may keep it beyond either edge; only a front farther off
  // than the map is deep is damage.
  if (!InRange(frontLine, -depth, 2 * depth)) return Refuse(file, "Campaign: front line far outside the map", frontLine);

  // The battle in play keeps only its flags of type 2.
  Battle* battle = host_ != nullptr ? host_->GetCurrentBattle() : nullptr;
  if (battle != nullptr) {
    // Runs backwards, so removing index i does not shift a flag that has not yet been checked.
    for (int32_t i = battle->flags.Count() - 1; i >= 0; --i) {
      if (battle->FlagAt(i)->type != 2) battle->flags.RemoveAt(i, true);
    }
  }
  return true;
}

// ---- Reinforcements ----

int32_t Campaign::CompareArrival(int32_t a, int32_t b) {
  // Example order: 0, 1, 5, then -1, -2, -3. Two reserves compare reversed, so -1 comes first, and
  // any reserve comes after every non-negative arrival.
  const bool reserveA = a < 0;
  const bool reserveB = b < 0;
  if (!reserveA && !reserveB) return a < b ? -1 : (a > b ? 1 : 0);
  if (reserveA && reserveB) return a > b ? -1 : (a < b ? 1 : 0);
  return reserveA ? 1 : -1;
}

void Campaign::SortReinforcementGroups() {
  for (GObjectGroup& list : reinforcements) list.QuickSort(CompareGroups, nullptr);
}

// ---- Operation start and next battle ----

bool Campaign::SetUp(GFile* stream) {
  // The lists are emptied without deleting the units before InitMembers resets the rest, so no
  // entry points at units from an earlier set-up.
  inSupply.DeleteAll(false);
  inSupply.SetOwnsMembers(false);
  cutOff.DeleteAll(false);
  cutOff.SetOwnsMembers(false);
  InitMembers();
  if (stream != nullptr) {
    // Reading the operation map lays out its decoration (trees, tile variants) with draws that
    // must not move the game's generator: an operation loaded between battles goes on as the
    // unbroken game does.
    const uint32_t generator = RandomState();
    Read(*stream);
    SeedRandom(generator);
    if (stream->HasError()) return false;
    // In the editor, or without a host, the operation is only read and no battle is made.
    if (host_ == nullptr || IsEditorOpen()) return true;
    // A battle already current keeps its map's buildings; only the operation map's copies in the
    // window are deleted.
    if (Battle* under = host_->GetCurrentBattle(); under != nullptr) {
      if (under->map != nullptr) LeaveWindowBuildingsToBattle(*under->map);
      return true;
    }
    auto* battle = new Battle(App());
    host_->MakeCurrentBattle(battle);
    SetUpBattle(*battle);
    // Intents are reset only before the first battle; later battles keep the intents that were
    // read.
    if (currentTurn == 1) ResetNightIntents();
    return true;
  }
  map = new Map(App());
  // The width grows with no man's land: 400 m gives 400 × 0.05 + 60 = 80 tiles. A failed map read
  // is fatal.
  map->size.tilesX = static_cast<int32_t>(static_cast<float>(noMansLand) * 0.05f + 60.0f);
  if (!map->Read(nullptr)) FatalError(__LINE__, kSource);
  SetInitialZones();
  return true;
}

void Campaign::ResetNightIntents() {
  for (int32_t side = 0; side < 2; ++side) {
    // A side counts as human when two or more humans play, or when it is the human side.
    const bool human = App().GetHumanPlayers() >= 2 || App().GetHumanSide() == side;
    if (human) nightIntent[side] = 0;
    else nightIntent[side] = side == attacker && mayStartNight[side] != 0 ? 2 : 1;
  }
}

void Campaign::SetInitialZones() {
  if (map == nullptr) FatalError(__LINE__, kSource);
  Map& m = *map;
  const int32_t W = m.terrain.tiles.Width();
  const int32_t H = m.terrain.tiles.Height();
  FillZone(m, 0, W, 0, H, 0);
  const uint8_t a = ZoneOfSide(attacker);
  // Zones 4 and 1 swap, so d is the defender's zone: an attacker in zone 4 gives 1, and one in
  // zone 1 gives 4.
  const auto d = static_cast<uint8_t>(5 - a);
  // Example for edge 0 with W = 80, no man's land 400 m and window 60: depth is 20, far is max(60,
  // 60) = 60. The defender fills x 40..59 and the attacker x 0..19, and x 20..39 stays zone 0.
  const int32_t depth = static_cast<int32_t>(static_cast<float>(noMansLand) * 0.05f);
  const int32_t S = windowSize;
  const int32_t far = std::max(3 * depth, S);
  switch (attackerEdge) {
    case 0:
      FillZone(m, 2 * depth, far, 0, H, d);
      FillZone(m, 0, depth, 0, H, a);
      break;
    case 2:
      // For the same numbers on edge 2, the defender fills from min(20, 20) = 20 up to 40, and the
      // attacker fills 60..79.
      FillZone(m, std::min(W - 3 * depth, W - S), W - 2 * depth, 0, H, d);
      FillZone(m, W - depth, W, 0, H, a);
      break;
    case 3:
      FillZone(m, 0, W, 2 * depth, far, d);
      FillZone(m, 0, W, 0, depth, a);
      break;
    case 1:
      FillZone(m, 0, W, std::min(H - 3 * depth, H - S), H - 2 * depth, d);
      FillZone(m, 0, W, H - depth, H, a);
      break;
    default: FatalError(__LINE__, kSource);
  }
}

void Campaign::StartNextBattle() {
  if (host_ == nullptr) FatalError(__LINE__, kSource);
  auto* battle = new Battle(App());
  // Must come before SetUpBattle, because BuildBattleMap looks up the current battle through the
  // host and fails fatally without it.
  host_->MakeCurrentBattle(battle);
  SetUpBattle(*battle);
  // The new battle's actions start from a seed of its own, not from the last battle's last
  // action's: drawn where the steps between the battles left the generator (which both e-mail
  // machines seeded alike; in TCP/IP play the hosting machine sends it with the battle), and
  // leaving the generator as it was.
  const uint32_t generator = RandomState();
  // Stored as 16 bits; the saved generator state is restored right after the draw.
  battle->sharedSeed = static_cast<uint16_t>(Random(65535));
  SeedRandom(generator);
  App().Exchange().SetSharedSeed(battle->sharedSeed);
  App().SetInputMode(InputModes::kNoPick);
  host_->EnterBattleScreen();
}

bool Campaign::PlaceUnitInBattle(Unit& unit, Battle& battle) {
  if (battle.map == nullptr) return false;
  // The unit's own placement between battles: it may move onto the map (a mobile unit
  // beyond the window comes in at the edge it is behind); one refused keeps its place.
  const float x = unit.x;
  const float y = unit.y;
  if (unit.KeepOnMapBetweenBattles()) return true;
  unit.x = x;
  unit.y = y;
  return false;
}

int32_t Campaign::ChooseWeather(int32_t pattern, int32_t r, int32_t timeOfDay, int32_t season, int32_t ground) {
  // In season 3 the Random(3) draw is always made before the ground test, so the number of draws
  // depends only on season and branch. Otherwise the result is 2.
  auto precipitation = [&]() {
    if (season == 3 && (Random(3) == 0 || (ground >= 6 && ground <= 8))) return 5;
    return 2;
  };
  // Example for pattern 1: r = 30 at timeOfDay 1 gives 3, or 4 on a one-in-five draw; at another
  // time of day it gives 1. r = 70 gives 0.
  switch (pattern) {
    case 0:
      if (r < 5) return 2;
      if (r < 25 && timeOfDay == 1) return 3;
      if (r < 30) return 1;
      return 0;
    case 1:
      if (r < 20) return precipitation();
      if (r < 40 && timeOfDay == 1) return Random(5) == 0 ? 4 : 3;
      if (r < 60) return 1;
      return 0;
    case 2:
      if (r < 50) return precipitation();
      if (r < 80 && timeOfDay == 1) return Random(4) == 0 ? 4 : 3;
      if (r < 90) return 1;
      return 0;
    default: FatalError(2186, kSource);
  }
  return 0;
}

void Campaign::SetUpBattle(Battle& battle) {
  if (host_ != nullptr) {
    // This local title lives only inside the braces; the battle's title below is the operation's
    // member.
    GString127 title;
    title.LoadResource(kUntitled);
    host_->SetScenarioTitle(title.CStr());
  }
  battle.SetUpForOperation();
  // Each battle of the operation goes by the operation's name.
  battle.title = title;
  battle.date = date;
  battle.season = SeasonOfDate(date);
  battle.groundCondition = groundCondition;
  battle.computerBonus = computerBonus;
  battle.attacker = attacker;
  battle.fanaticism[0] = fanaticism[0];
  battle.fanaticism[1] = fanaticism[1];
  battle.lastTurn = battleTurns;
  battle.autoObjective = 0;
  battle.mayDigIn = 0;
  battle.flagValue = 1;
  // Also stores the window corner in windowX and windowY, which the unit shift below relies on.
  BuildBattleMap();

  if (battle.units.Count() != 0) FatalError(2167, kSource);
  const float dx = static_cast<float>(windowX) * Map::kTileSize;
  const float dy = static_cast<float>(windowY) * Map::kTileSize;
  // The units take their places asking this battle and its operation; nobody watches yet.
  CampaignUnitHost placing(*this, &battle);
  // i advances only for a unit that stays. A removed unit's place is taken by the next one, which
  // is checked at the same index.
  for (int32_t i = 0; i < units.Count();) {
    Unit* unit = UnitAt(i);
    // Converts operation metres to battle-map metres. A refused unit gets its operation
    // coordinates back.
    unit->x -= dx;
    unit->y -= dy;
    if (!PlaceUnitInBattle(*unit, battle)) {
      unit->x += dx;
      unit->y += dy;
      ++i;
      continue;
    }
    // Removed without deleting; the battle's unit group holds the unit from now on.
    units.RemoveAt(i, false);
    battle.units.Append(unit);
    // An infantry unit with the hide order starts the battle hiding, its figures down: its
    // state refreshed as a slice would, the figures' keys from the presentation's generator.
    if (Infantry* squad = unit->AsInfantryUnit(); squad != nullptr && unit->flagBytes[Unit::kHoldFlag] != 0) {
      squad->activityState = Infantry::kHiding;
      squad->UpdateFigurePostures(Infantry::PresentationDraw);
    }
  }

  if (!InRange(attackerEdge, 0, 3)) FatalError(390, kSource);
  // Edges default to 2, held by neither side. For example, attackerEdge 1 with attacker 0 gives
  // edgeOwner {2, 0, 2, 1}.
  for (int32_t& owner : battle.edgeOwner) owner = 2;
  battle.edgeOwner[attackerEdge] = attacker;
  battle.edgeOwner[(attackerEdge + 2) % 4] = 1 - attacker;

  battle.timeOfDay = RotationPhase(currentTurn, nightEvery, openingSlot);
  if (IsEditorOpen()) {
    // The editor fixes the weather at 0 without drawing, so the generator is left untouched.
    battle.weather = 0;
  } else {
    const int32_t r = Random(100);
    battle.weather = ChooseWeather(weatherPattern, r, battle.timeOfDay, battle.season, groundCondition);
  }
}

void Campaign::GetBattleWindow(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const {
  if (map == nullptr) FatalError(__LINE__, kSource);
  const int32_t W = map->terrain.tiles.Width();
  const int32_t H = map->terrain.tiles.Height();
  x = 0;
  y = 0;
  w = W;
  h = H;
  if (IsEditorOpen()) return;
  // Only the extent across the front is limited. With W = 200, window 60 and front tile 100, x =
  // clamp(70, 0, 140) = 70; front tile 10 clamps x to 0.
  if (IsAcrossWestEast()) {
    w = std::min(W, windowSize);
    x = std::clamp(FrontTile() - w / 2, 0, W - w);
  } else {
    h = std::min(H, windowSize);
    y = std::clamp(FrontTile() - h / 2, 0, H - h);
  }
}

std::vector<uint8_t> Campaign::MakeImportBlock(int32_t x, int32_t y, int32_t w, int32_t h) const {
  if (map == nullptr) FatalError(__LINE__, kSource);
  const Map& source = *map;
  std::vector<uint8_t> block(kBlockSize, 0);
  for (int32_t i = 0; i < w; ++i) {
    for (int32_t j = 0; j < h; ++j) {
      // Any tile outside the source, or a window wider or taller than 250 tiles, is fatal.
      if (!source.terrain.tiles.Contains(x + i, y + j)) FatalError(355, kSource);
      if (i < 0 || j < 0 || i >= kBlockSide || j >= kBlockSide) FatalError(359, kSource);
      const MapTile& tile = source.terrain.tiles.At(x + i, y + j);
      const float cx = (static_cast<float>(x + i) + 0.5f) * Map::kTileSize;
      const float cy = (static_cast<float>(y + j) + 0.5f) * Map::kTileSize;
      int32_t code = TerrainCodeTable::FindTerrainCode(tile.code, tile.roadCode, source.BurningAt(cx, cy));
      // A combination the table has no code for loses its fire, then its road, rather than
      // the tile; a terrain with no code at all becomes the first code in use.
      if (code < 0) code = TerrainCodeTable::FindTerrainCode(tile.code, tile.roadCode, 0);
      if (code < 0) code = TerrainCodeTable::FindTerrainCode(tile.code, 0, 0);
      if (code < 0) code = FirstUsedCode();
      // Laid out column by column: tile (i, j) sits at i × 250 + j, and its code at twice that
      // byte offset, in native byte order.
      const size_t at = static_cast<size_t>(i * kBlockSide + j);
      const auto value = static_cast<int16_t>(code);
      std::memcpy(block.data() + at * 2, &value, sizeof value);
      block[kBlockLevels + at] = static_cast<uint8_t>(source.StoredLevel(source.terrain.tileHeight.At(x + i, y + j)));
      block[kBlockZones + at] = tile.zone;
    }
  }
  return block;
}

void Campaign::MoveWindowObjects(Map& target, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (map == nullptr) FatalError(__LINE__, kSource);
  Map& source = *map;
  // Buildings, craters and landmarks in the window; buildings and craters move.
  if (source.objects.buildings != nullptr && target.objects.buildings != nullptr) {
    GGroup& from = *source.objects.buildings;
    for (int32_t k = 0; k < from.Count();) {
      auto* building = static_cast<Building*>(from.GetItem(k));
      if (InWindow(*building, x, y, w, h)) {
        from.RemoveAt(k, false);
        building->tileX -= x;
        building->tileY -= y;
        building->SetOwner(target);
        target.objects.buildings->Append(building);
      } else {
        ++k;
      }
    }
  }
  const float left = static_cast<float>(x) * Map::kTileSize;
  const float bottom = static_cast<float>(y) * Map::kTileSize;
  const float right = static_cast<float>(x + w) * Map::kTileSize;
  const float top = static_cast<float>(y + h) * Map::kTileSize;
  for (MapObjectList* list : {source.objects.craters, source.objects.craterMarks}) {
    if (list == nullptr) continue;
    for (int32_t k = 0; k < list->Count();) {
      auto* crater = static_cast<Crater*>(list->GetItem(k));
      // Half-open window in world metres. Lasting craters go to the target's crater list, the rest
      // to its mark list.
      if (crater->x >= left && crater->x < right && crater->y >= bottom && crater->y < top) {
        list->RemoveAt(k, false);
        crater->x -= left;
        crater->y -= bottom;
        MapObjectList* into = crater->lasting != 0 ? target.objects.craters : target.objects.craterMarks;
        if (into == nullptr) FatalError(__LINE__, kSource);
        crater->SetOwner(&target);
        into->Append(crater);
      } else {
        ++k;
      }
    }
  }
  // The source's crater index is rebuilt after the removals.
  source.IndexCraters();
  for (int32_t k = 0; k < source.objects.landmarks.Count(); ++k) {
    const auto* mark = static_cast<const Landmark*>(source.objects.landmarks.GetItem(k));
    if (mark->tileX < x || mark->tileX >= x + w || mark->tileY < y || mark->tileY >= y + h) continue;
    // Landmarks are copied, not moved; the source keeps its own.
    target.objects.landmarks.Append(new Landmark(mark->tileX - x, mark->tileY - y, mark->name.CStr()));
  }
}

void Campaign::LeaveWindowBuildingsToBattle(const Map& battleMap) {
  if (map == nullptr || map->objects.buildings == nullptr) return;
  GGroup& buildings = *map->objects.buildings;
  for (int32_t k = 0; k < buildings.Count();) {
    const auto* building = static_cast<const Building*>(buildings.GetItem(k));
    // The window's size is taken from the battle map's tile counts, and the corner from the stored
    // window. RemoveAt with true deletes the building.
    if (InWindow(*building, windowX, windowY, battleMap.size.tilesX, battleMap.size.tilesY)) {
      buildings.RemoveAt(k, true);
    } else {
      ++k;
    }
  }
}

void Campaign::BuildBattleMap() {
  // Requires this operation to be the app's operation, and a current battle that already has a
  // map.
  if (host_ == nullptr || App().GetOperation() != this) FatalError(334, kSource);
  Battle* battle = host_->GetCurrentBattle();
  if (battle == nullptr || battle->map == nullptr) FatalError(335, kSource);
  if (map == nullptr) FatalError(__LINE__, kSource);
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  GetBattleWindow(x, y, w, h);
  // Stored for SetUpBattle's unit shift and for later steps.
  windowX = x;
  windowY = y;
  // Copied before the import so the stored height levels are read with the operation's scale.
  battle->map->size.heightScale = map->size.heightScale;
  const std::vector<uint8_t> block = MakeImportBlock(x, y, w, h);
  Map& target = *battle->map;
  if (!target.NewMap(static_cast<float>(w) * Map::kTileSize, static_cast<float>(h) * Map::kTileSize, block.data())) {
    FatalError(__LINE__, kSource);
  }
  MoveWindowObjects(target, x, y, w, h);

  // Every derived grid is rebuilt from the stored form.
  Map* rebuilt = target.RebuiltFromStoredForm();
  if (rebuilt == nullptr) FatalError(__LINE__, kSource);
  // The map built from the block is deleted and the rebuilt map takes its place.
  SafeDelete(battle->map);
  battle->map = rebuilt;

  const float wm = rebuilt->size.worldWidth;
  const float hm = rebuilt->size.worldHeight;
  struct Spot {
    float x, y, bearing;
  };
  const float pi = 3.14159265f;
  Spot att{};
  Spot def{};
  // Each side's camera stands 20% into the map from its own edge, looking across the front toward
  // the other side.
  switch (attackerEdge) {
    case 0: att = {0.2f * wm, 0.5f * hm, 0.0f}; def = {0.8f * wm, 0.5f * hm, pi}; break;
    case 2: att = {0.8f * wm, 0.5f * hm, pi}; def = {0.2f * wm, 0.5f * hm, 0.0f}; break;
    case 3: att = {0.5f * wm, 0.2f * hm, pi / 2.0f}; def = {0.5f * wm, 0.8f * hm, 3.0f * pi / 2.0f}; break;
    case 1: att = {0.5f * wm, 0.8f * hm, 3.0f * pi / 2.0f}; def = {0.5f * wm, 0.2f * hm, pi / 2.0f}; break;
    default: FatalError(390, kSource);
  }
  // Masked so an attacker value outside 0..1 still indexes the two-entry camera arrays.
  const int32_t a = attacker & 1;
  const int32_t d = 1 - a;
  rebuilt->camera.viewLevel[0] = 2;
  rebuilt->camera.viewLevel[1] = 2;
  rebuilt->camera.x[a] = att.x;
  rebuilt->camera.y[a] = att.y;
  rebuilt->camera.bearing[a] = att.bearing;
  rebuilt->camera.x[d] = def.x;
  rebuilt->camera.y[d] = def.y;
  rebuilt->camera.bearing[d] = def.bearing;
}

void Campaign::PlaceArrivingGroup(ReinforcementGroup& group) {
  if (group.units.Count() == 0) return;
  // The group's side comes from its first unit.
  const int32_t side = static_cast<Unit*>(group.units.GetItem(0))->GetSideIndex();
  if (!InRange(side, 0, 1)) FatalError(1884, kSource);
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  GetBattleWindow(x, y, w, h);
  // The defender arrives on the edge opposite the attacker's.
  const int32_t edge = side == attacker ? attackerEdge : (attackerEdge + 2) % 4;
  int32_t tx = 0;
  int32_t ty = 0;
  float facing = 0.0f;
  switch (edge) {
    case 1:
      tx = x + w / 4 + Draw(w / 2);
      ty = y + h - 5 - Random(10);
      facing = 270.0f;
      break;
    case 3:
      tx = x + w / 4 + Draw(w / 2);
      ty = y + 5 + Random(10);
      facing = 90.0f;
      break;
    case 2:
      ty = y + h / 4 + Draw(h / 2);
      tx = x + w - 5 - Random(10);
      facing = 180.0f;
      break;
    // Example on edge 0 with window y = 10 and h = 60: ty = 10 + 15 + Draw(30) gives 25..54, and
    // tx lies 5..14 tiles in from the window's West edge.
    case 0:
      ty = y + h / 4 + Draw(h / 2);
      tx = x + 5 + Random(10);
      facing = 0.0f;
      break;
    default: FatalError(390, kSource);
  }
  // The point is in operation-map metres.
  const float px = static_cast<float>(tx) * Map::kTileSize;
  const float py = static_cast<float>(ty) * Map::kTileSize;
  // The units leave the group for the operation's unit group, which owns them from now on.
  for (int32_t i = 0; i < group.units.Count(); ++i) {
    auto* unit = static_cast<Unit*>(group.units.GetItem(i));
    unit->setupZone = ZoneOfSide(side);
    unit->facing = facing;
    if (unit->IsAirplane()) {
      // An aircraft waits off the map, as every aircraft of a battle being set up does: it
      // comes in over the battlefield in the action, and standing at the edge it would show
      // on the ground through the set-up.
      unit->x = -500.0f;
      unit->y = -500.0f;
      units.Append(unit);
      continue;
    }
    unit->x = px;
    unit->y = py;
    // A free spot near the point in the side's zone; the units placed before it stand in the
    // operation's unit group, so no two share a spot.
    unit->CheckPlacement(px, py, true, false, false);
    units.Append(unit);
  }
  // Empties the group without deleting, since the operation's unit group now holds the units.
  group.units.DeleteAll(false);
  replayFlags[side] = 1;
}
