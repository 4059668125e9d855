// The search for cover inside a whole battle: the spots a squad may run to under fire, and a
// tank that backs into cover buttoning up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/battle/HeadlessHost.h"
#include "game/battle/TablesBattleRig.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/orders/Waypoint.h"
#include "game/units/vehicle/Vehicle.h"

// Named, as the unity build puts neighbours with names of their own beside this file.
namespace cover_search_battle {
namespace {

constexpr int32_t kGrenadiers = 2;   // Axis squad of ten
constexpr int32_t kRiflemen = 69;    // Allied squad of ten

// A host whose link is kept alive once a simulated second: the test looks at the battle then.
struct SecondWatch : HeadlessExchange {
  void KeepNetworkLinkAlive() override {
    if (onSecond) onSecond();
  }
  std::function<void()> onSecond;
};
struct WatchHost : HeadlessHost {
  TurnExchange& Exchange() override { return watch; }
  SecondWatch watch;
};

// An Allied squad without ammunition ringed by four Axis squads 40 m away. The set-up GO digs a
// foxhole under every unit, and those holes are the only cover on the map. Pinned and hit, the
// squad runs for cover; the enemy's holes are no cover for it. Every second of five turns, a
// squad that has not given up never heads for a spot within 10 m of a live enemy. On seed 6 it
// ran into the hole of the squad east of it and gave up there.
TEST(CoverSearchBattle, ASquadUnderFireNeverRunsForCoverIntoTheEnemysHole) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    TablesBattleRig rig;
    auto owned = std::make_unique<WatchHost>();
    WatchHost* host = owned.get();
    rig.headless.SetHost(std::move(owned));
    rig.headless.New();
    SeedRandom(seed);
    Infantry* squad = rig.AddInfantry(kRiflemen, 1, 400.0f, 400.0f, 0.0f);
    squad->ammo = {};
    std::vector<Infantry*> enemies;
    for (const float degrees : {0.0f, 90.0f, 180.0f, 270.0f}) {
      const float r = degrees * 3.14159265f / 180.0f;
      enemies.push_back(rig.AddInfantry(kGrenadiers, 0, 400.0f + 40.0f * std::cos(r), 400.0f + 40.0f * std::sin(r),
                                        degrees + 180.0f));
    }
    int32_t seconds = 0;
    int32_t wrongOrders = 0;
    std::string first;
    host->watch.onSecond = [&] {
      ++seconds;
      if (squad->HasSurrendered() || squad->alive == 0 || squad->waypointCount == 0) return;
      const Waypoint& w = squad->WaypointAt(0);
      for (const Infantry* enemy : enemies) {
        if (enemy->alive == 0 || std::hypot(enemy->x - w.x, enemy->y - w.y) >= 10.0f) continue;
        if (wrongOrders++ == 0) {
          first = "turn " + std::to_string(rig.B().currentTurn) + " slice " + std::to_string(rig.B().currentSlice) +
                  ": heading for (" + std::to_string(w.x) + ", " + std::to_string(w.y) + ")";
        }
      }
    };
    rig.B().lastTurn = 4;
    rig.headless.Go(1);  // the set-up
    rig.headless.NextTurn();
    for (uint16_t turn = 0; turn < 4 && !rig.B().IsOver(); ++turn) {
      rig.headless.Go(static_cast<uint16_t>(11 + turn));
      rig.headless.NextTurn();
    }
    EXPECT_GT(seconds, 60) << "seed " << seed;
    EXPECT_EQ(wrongOrders, 0) << "seed " << seed << ", first at " << first;
  }
}

constexpr int32_t kStuart = 21;      // M5A1 Stuart: Allied light tank, 37 mm gun
constexpr int32_t kTankHunters = 7;  // Axis Panzerschreck team: 150 m reach

// A Stuart with its hatches open, 100 m from a Panzerschreck team that has it in its sights,
// weighs the danger on twenty seeds. Where it backs away out of the team's reach, its crew
// buttons up; everywhere else the hatches stay open, though the weighing rates the tank as
// buttoned.
TEST(CoverSearchBattle, ATankBackingIntoCoverButtonsUp) {
  int32_t backed = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    TablesBattleRig rig;
    Infantry* team = rig.AddInfantry(kTankHunters, 0, 400.0f, 500.0f, 270.0f);
    Vehicle* tank = rig.AddVehicle(kStuart, 1, 400.0f, 400.0f, 90.0f);
    team->target = tank;
    ASSERT_EQ(tank->buttoned, 0);
    SeedRandom(seed);
    tank->ReactToDanger();
    const bool backing = tank->waypointCount > 0 && tank->WaypointAt(0).moveMode == Waypoint::kReverse;
    if (backing) ++backed;
    EXPECT_EQ(tank->buttoned != 0, backing) << "seed " << seed;
  }
  EXPECT_GT(backed, 0);
}

}  // namespace
}  // namespace cover_search_battle
