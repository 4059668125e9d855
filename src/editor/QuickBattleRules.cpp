/*
 * Turns quick battle choices into numbers: force sizes, handicap factors, attacker points, play
 * balance, proposed map sizes, weather and ground, experience draws, force codes and purchase
 * categories, set-up zone strips and flag budgets. The functions keep no state of their own; the
 * draws use Random, and an item or index out of range stops the program through FatalError. A
 * force code is drawn in two steps: TableCode picks a code from a side's random table, then
 * DrawnCodeOnDate swaps it, through kDatings, for the force that fought in its place when the
 * quick battle's date comes before it was in the field.
 */
#include "editor/QuickBattleRules.h"

#include "framework/core/GMath.h"
#include "framework/core/Quorl.h"

namespace {

constexpr const char* kQuickBattleRulesSource = "QuickBattleRules";

// Points by force size item: item 0 gives 300 and item 8 gives 1250.
constexpr int32_t kForceSizeTable[QuickBattleRules::kForceSizes] = {300, 400,  500,  600,  700,  800, 900,
                                                                    1000, 1250, 1500, 2000, 3000, 5000};
// Item 4, a factor of 1.0, leaves both sides even.
constexpr float kHandicapTable[QuickBattleRules::kHandicaps] = {0.33f, 0.5f,  0.7f, 0.9f,  1.0f, 1.1f,
                                                                1.25f, 1.5f, 1.75f, 2.0f, 3.0f};
// Indexed by quickType; a meeting engagement takes no multiplier at all.
constexpr float kTypeMultiplier[3] = {1.75f, 1.5f, 1.35f};
constexpr float kMapSizeFactor[3] = {0.7f, 1.0f, 1.43f};
constexpr int32_t kGroundOfWeather[6] = {1, 2, 3, 2, 2, 7};

constexpr QuickBattleRules::Layout kLayouts[4] = {
    {0.2f, 0.5f, 1.05f, 0.05f, 0.25f, 0.5f},
    {0.2f, 0.5f, 0.75f, 0.15f, 0.35f, 0.33f},
    {0.3f, 0.4f, 0.5f, 0.25f, 0.35f, 0.2f},
    {0.2f, 0.2f, 0.3f, 0.44f, 0.56f, 0.33f},
};

// The nationality of a "Force" item, from item 1.
constexpr int32_t kAxisForceCodes[5] = {6, 8, 7, 11, 10};
// Item n of the Allied "Force" list is the code at index n - 1, e.g. item 3 (British) is code 3
// and item 6 is code 14.
constexpr int32_t kAlliedForceCodes[8] = {0, 1, 3, 4, 12, 14, 15, 17};
constexpr int32_t kArmyItem = 1;
constexpr int32_t kVolkssturmItem = 5;
constexpr int32_t kAmericanItem = 1;
constexpr int32_t kBritishItem = 3;
constexpr int32_t kBritishAirborneItem = 4;
constexpr int32_t kPolishItem = 6;
constexpr int32_t kPolishAirborneItem = 7;
constexpr int32_t kFrenchItem = 8;
// The date from which the random tables can give the Volkssturm, apart from kVolkssturmFormed,
// from which it can be chosen.
constexpr int32_t kVolkssturmDrawn = 4502;

// A force that was not yet in the field for the whole of the quick battle's months, and the force
// that fought in its place before: chosen, it stands from `chosen` on; the random tables give it
// from `drawn` on.
struct Dating {
  int32_t side;
  int32_t item;
  int32_t chosen;
  int32_t drawn;
  int32_t before;
};

// Example: the Polish item chosen before kPolesAndFrenchInTheField stands for the British item 3;
// before kVolkssturmFormed, the Volkssturm item stands for the army item 1.
constexpr Dating kDatings[] = {
    {0, kVolkssturmItem, QuickBattleRules::kVolkssturmFormed, kVolkssturmDrawn, kArmyItem},
    {1, kPolishItem, QuickBattleRules::kPolesAndFrenchInTheField, QuickBattleRules::kPolesAndFrenchInTheField,
     kBritishItem},
    {1, kPolishAirborneItem, QuickBattleRules::kPolishParatroopsInTheField,
     QuickBattleRules::kPolishParatroopsInTheField, kBritishAirborneItem},
    {1, kFrenchItem, QuickBattleRules::kPolesAndFrenchInTheField, QuickBattleRules::kPolesAndFrenchInTheField,
     kAmericanItem},
};

// The "Force" item that stands for `item` of `side` on a date, as chosen on the screen or, with
// `drawn`, as drawn from the random tables: itself once it is in the field, the force that fought
// in its place before. An item without a dating stands for itself.
int32_t ItemOnDate(int32_t side, int32_t item, int32_t date, bool drawn) {
  for (const Dating& dating : kDatings) {
    if (dating.side != side || dating.item != item) continue;
    // The first dating that matches decides; each side and item has at most one.
    return date >= (drawn ? dating.drawn : dating.chosen) ? item : dating.before;
  }
  return item;
}

// The force code a random table's draw gives on a date: the code of the item that stands for the
// drawn force's item then.
int32_t DrawnCodeOnDate(int32_t side, int32_t code, int32_t date) {
  // Example: a draw of Allied code 14 is item 6 (Polish); before its date ItemOnDate gives item 3,
  // so the code becomes 3.
  const int32_t* codes = side == 0 ? kAxisForceCodes : kAlliedForceCodes;
  const int32_t count = side == 0 ? 5 : 8;
  for (int32_t i = 0; i < count; ++i) {
    if (codes[i] != code) continue;
    const int32_t item = ItemOnDate(side, i + 1, date, true);
    // A dating whose earlier item lies outside the list would read past the code array.
    if (item < 1 || item > count) FatalError(__LINE__, kQuickBattleRulesSource);
    return codes[item - 1];
  }
  // A code not in the side's list passes through unchanged.
  return code;
}

// One row of a random force table: the first bound above the draw gives the force code.
struct ForceRow {
  int32_t bound;
  int32_t code;
};

// Bounds must rise from row to row. The first bound above r wins, and any r past the last bound
// gives `otherwise`.
int32_t Pick(const ForceRow* rows, int32_t count, int32_t otherwise, int32_t r) {
  for (int32_t i = 0; i < count; ++i)
    if (r < rows[i].bound) return rows[i].code;
  return otherwise;
}

// The force code of the random table of a side and force type 0..3, before any dating.
int32_t TableCode(int32_t side, int32_t forceType) {
  const int32_t r = Random(100);
  if (side == 0) {
    switch (forceType) {
      case 1: {
        // r below 45 gives code 6, 45 to 64 gives 8, 65 to 69 gives 11, 70 to 84 gives 10, and
        // from 85 on gives 7.
        const ForceRow rows[] = {{45, 6}, {65, 8}, {70, 11}, {85, 10}};
        return Pick(rows, 4, 7, r);
      }
      case 3: {
        const ForceRow rows[] = {{75, 6}};
        return Pick(rows, 1, 8, r);
      }
      default: {
        const ForceRow rows[] = {{65, 6}, {90, 8}};
        return Pick(rows, 2, 7, r);
      }
    }
  }
  switch (forceType) {
    case 1: {
      const ForceRow rows[] = {{45, 0}, {55, 1}, {74, 3}, {78, 4}, {82, 14}, {83, 15}, {88, 17}};
      return Pick(rows, 7, 12, r);
    }
    case 3: {
      const ForceRow rows[] = {{55, 0}, {60, 17}, {85, 3}};
      return Pick(rows, 3, 12, r);
    }
    default: {
      const ForceRow rows[] = {{54, 0}, {59, 17}, {82, 3}, {87, 14}};
      return Pick(rows, 4, 12, r);
    }
  }
}

}  // namespace

int32_t QuickBattleRules::ForceSize(int32_t item) {
  if (item < 0 || item >= kForceSizes) FatalError(__LINE__, kQuickBattleRulesSource);
  return kForceSizeTable[item];
}

float QuickBattleRules::HandicapFactor(int32_t item) {
  if (item < 0 || item >= kHandicaps) FatalError(__LINE__, kQuickBattleRulesSource);
  return kHandicapTable[item];
}

int32_t QuickBattleRules::ScalePoints(float factor, int32_t points) {
  // Truncates toward zero: a factor of 1.5 on 333 points gives 499.
  return static_cast<int32_t>(static_cast<double>(factor) * points);
}

int32_t QuickBattleRules::AttackerPoints(int32_t quickType, int32_t base, int32_t handicapItem) {
  if (quickType < 0 || quickType > kMeetingEngagement) FatalError(__LINE__, kQuickBattleRulesSource);
  int32_t points = base;
  // Example: base 1000 for quickType 0 gives 1750, then handicap item 4 keeps it at 1750.
  if (quickType != kMeetingEngagement) points = ScalePoints(kTypeMultiplier[quickType], points);
  return ScalePoints(HandicapFactor(handicapItem), points);
}

int32_t QuickBattleRules::PlayBalance(int32_t handicapItem, int32_t battleType) {
  // The 0.1 keeps float error from losing a point: 0.7f times 100 is just under 70 and would
  // truncate to 69. Battle type 0 puts the percent below 5000, e.g. 4930.
  const auto percent = static_cast<int32_t>(static_cast<double>(HandicapFactor(handicapItem)) * 100.0 + 0.1);
  return (battleType == 0 ? -percent : percent) + 5000;
}

int32_t QuickBattleRules::ProposedHeight(int32_t base, int32_t mapSizeItem) {
  if (mapSizeItem < 0 || mapSizeItem > 2) FatalError(__LINE__, kQuickBattleRulesSource);
  // Base 1000 at map size item 1 gives 650 before rounding.
  return RoundUpTo80(static_cast<int32_t>(base * (static_cast<double>(kMapSizeFactor[mapSizeItem]) * 0.65)));
}

int32_t QuickBattleRules::ProposedWidth(int32_t base) {
  // Base 1600 gives 40 * 17 + 300 = 980 before rounding.
  return RoundUpTo80(static_cast<int32_t>(GMath::IntSqrt(base) * 17.0 + 300.0));
}

int32_t QuickBattleRules::GroundOfWeather(int32_t weather) {
  if (weather < 0 || weather > 5) FatalError(__LINE__, kQuickBattleRulesSource);
  return kGroundOfWeather[weather];
}

int32_t QuickBattleRules::DrawWeather(int32_t season) {
  int32_t weather = Random(6);
  // Half of the draws of weather 4 become weather 0.
  if (weather == 4 && Random(2) == 0) weather = 0;
  // Weather 5 happens only in season 3; otherwise it becomes 0.
  if (weather == 5 && season != 3) weather = 0;
  return weather;
}

int32_t QuickBattleRules::OverrideForceType(int32_t side, int32_t restriction, int32_t forceType) {
  if (side == 0) return restriction == 4 || restriction == 5 ? 1 : forceType;
  // These restrictions force force type 1, whatever was chosen.
  return restriction == 2 || restriction == 4 || restriction == 7 ? 1 : forceType;
}

int32_t QuickBattleRules::DrawExperience(int32_t side, int32_t quality) {
  switch (quality) {
    case 0: {
      const int32_t r = Random(5);
      // Draws 0 and 1 give 3, 2 and 3 give 4, and 4 gives 5.
      return r <= 1 ? 3 : (r <= 3 ? 4 : 5);
    }
    case 1: return Random(3) == 0 ? 3 : 2;
    case 2:
      // At quality 2 the Allies always get 1; the Axis get 0 or 1.
      if (side != 0) return 1;
      return Random(2) == 0 ? 0 : 1;
    default: FatalError(__LINE__, kQuickBattleRulesSource);
  }
}

int32_t QuickBattleRules::ForceCodeOfRestriction(int32_t side, int32_t restriction) {
  if (side == 0) {
    if (restriction < 1 || restriction > 5) FatalError(__LINE__, kQuickBattleRulesSource);
    // A restriction is a "Force" item numbered from 1, so item 1 is index 0.
    return kAxisForceCodes[restriction - 1];
  }
  if (restriction < 1 || restriction > 8) FatalError(__LINE__, kQuickBattleRulesSource);
  return kAlliedForceCodes[restriction - 1];
}

int32_t QuickBattleRules::RestrictionOnDate(int32_t side, int32_t restriction, int32_t date) {
  return ItemOnDate(side, restriction, date, false);
}

int32_t QuickBattleRules::DrawForceCode(int32_t side, int32_t forceType, int32_t date) {
  if (forceType < 0 || forceType > 3) FatalError(__LINE__, kQuickBattleRulesSource);
  return DrawnCodeOnDate(side, TableCode(side, forceType), date);
}

int32_t QuickBattleRules::PickCategory(const std::array<int32_t, 6>& room, bool attacker, int32_t enemyForceType) {
  int32_t total = 0;
  for (int32_t value : room) total += value;
  if (total <= 0) FatalError(__LINE__, kQuickBattleRulesSource);
  // r runs through the categories in order: room {10, 0, 5, 0, 5, 0} with r = 12 leaves 2 after
  // category 0, passes the empty category 1, and stops at category 2. A category with no room is
  // never picked, and the loop stops at 5.
  int32_t r = Random(total);
  int32_t category = 0;
  while (category < 5 && r >= room[static_cast<size_t>(category)]) r -= room[static_cast<size_t>(category++)];
  if (!attacker && category == 4) {
    // A defender answers armour with anti-tank guns rather than artillery.
    static constexpr int32_t kSupportChance[4] = {50, 0, 35, 80};
    if (enemyForceType < 0 || enemyForceType > 3) FatalError(__LINE__, kQuickBattleRulesSource);
    const int32_t chance = kSupportChance[enemyForceType];
    // Against enemy force type 1 the chance is 0, so category 4 stays.
    if (chance > 0 && Random(100) < chance) category = 1;
  }
  return category;
}

void QuickBattleRules::ScaleLimits(std::array<int32_t, 7>& limits) {
  int32_t sum = 0;
  for (int32_t i = 0; i < 6; ++i) sum += limits[static_cast<size_t>(i)];
  // Without categories or points there is nothing to scale by.
  if (sum == 0 || limits[6] == 0) return;
  // limits[6] holds the points; the quotient is the category total per point.
  const auto quotient = static_cast<float>(static_cast<double>(sum) / limits[6]);
  const auto k = static_cast<float>(1.35 / static_cast<double>(quotient));
  // Limits are only ever scaled down: a total of 2700 over 1000 points gives k = 0.5 and halves
  // each limit, while any quotient up to 1.35 leaves them as they are.
  if (k >= 1.0f) return;
  for (int32_t i = 0; i < 6; ++i) {
    int32_t& limit = limits[static_cast<size_t>(i)];
    limit = static_cast<int32_t>(static_cast<float>(limit) * k);
  }
}

const QuickBattleRules::Layout& QuickBattleRules::LayoutOf(int32_t quickType) {
  if (quickType < 0 || quickType > kMeetingEngagement) FatalError(__LINE__, kQuickBattleRulesSource);
  return kLayouts[quickType];
}

void QuickBattleRules::ZoneStrips(int32_t tilesX, int32_t quickType, int32_t battleType, int32_t* a, int32_t* b) {
  const Layout& layout = LayoutOf(quickType);
  const auto low = static_cast<int32_t>(static_cast<float>(tilesX) * layout.attackerZone + 0.5f);
  // Example: 40 tiles with an attacker zone of 0.2 and a defender zone of 0.3 give low 8 and high
  // 28. Battle type 0 mirrors them to 12 and 32.
  const auto high = static_cast<int32_t>(static_cast<float>(tilesX) * (1.0f - layout.defenderZone) + 0.5f);
  *a = battleType == 0 ? tilesX - high : low;
  *b = battleType == 0 ? tilesX - low : high;
}

int32_t QuickBattleRules::FlagBudget(int32_t base, int32_t quickType) {
  // A flag budget of 0.5 on base 1000 gives 450.
  return static_cast<int32_t>(static_cast<double>(LayoutOf(quickType).flagBudget) * base - 50.0);
}
