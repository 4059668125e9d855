// Vehicles in a whole battle: an outmatched tank's answer to the enemy it is firing at, the
// remote roof gun a penetration puts out, and a vehicle told to drive the other way.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/core/Quorl.h"
#include "game/battle/TablesBattleRig.h"
#include "game/units/orders/Waypoint.h"
#include "game/units/records/VehicleStrike.h"
#include "game/units/vehicle/Vehicle.h"

// Named, as the unity build puts neighbours with names of their own beside this file.
namespace vehicle_in_battle {
namespace {

constexpr int32_t kShermanI = 65;
constexpr int32_t kTigerE = 165;

// A Sherman trading shots with a Tiger 600 m off that it cannot hurt backs away on some seeds;
// only when the player ordered it onto the Tiger does it stand and face it on every seed.
TEST(VehicleInBattle, AnOutmatchedTankBacksAwayUnlessOrderedOntoItsThreat) {
  for (const bool ordered : {false, true}) {
    int32_t backed = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      TablesBattleRig rig;
      Vehicle* tank = rig.AddVehicle(kShermanI, 1, 400.0f, 100.0f, 90.0f);
      Vehicle* tiger = rig.AddVehicle(kTigerE, 0, 400.0f, 700.0f, 270.0f);
      tiger->target = tank;
      tank->target = tiger;
      tank->orderedTarget = ordered ? tiger : nullptr;
      SeedRandom(seed);
      tank->ReactToDanger();
      if (tank->waypointCount > 0 && tank->WaypointAt(0).moveMode == Waypoint::kReverse) ++backed;
    }
    EXPECT_EQ(backed > 0, !ordered) << backed;
  }
}

// The Hetzer and the Flammpanzer 38(t) lose their remote roof gun to a penetration.
TEST(VehicleInBattle, APenetrationSilencesTheRemoteRoofGun) {
  for (const int32_t classIndex : {163, 213}) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      TablesBattleRig rig;
      Vehicle* v = rig.AddVehicle(classIndex, 0, 400.0f, 400.0f, 0.0f);
      ASSERT_GT(v->CanFireFlexibleMG(false), 0) << classIndex;
      SeedRandom(seed);
      VehicleStrike shot;
      shot.weapon = 24;
      shot.startX = 600.0f;
      shot.startY = 400.0f;
      v->ApplyPenetration(shot, 1);
      EXPECT_EQ(v->CanFireFlexibleMG(false), 0) << classIndex << " seed " << seed;
    }
  }
}

// A Sherman at full speed given a point to back to comes to rest before it reverses: no two
// slices in a row drive in opposite directions.
TEST(VehicleInBattle, AVehicleStopsBeforeItReverses) {
  TablesBattleRig rig;
  Vehicle* tank = rig.AddVehicle(kShermanI, 1, 400.0f, 400.0f, 0.0f);
  tank->speed = 0.25f;
  tank->waypointCount = 1;
  tank->WaypointAt(0) = Waypoint{380.0f, 400.0f, 0.0f, Waypoint::kReverse, 1};
  std::vector<float> speeds{tank->speed};
  for (int32_t slice = 0; slice < 200 && tank->waypointCount > 0; ++slice) {
    tank->MoveAlongWaypoints();
    speeds.push_back(tank->speed);
    EXPECT_GE(speeds[speeds.size() - 2] * tank->speed, 0.0f) << "slice " << slice;
  }
  EXPECT_LT(*std::min_element(speeds.begin(), speeds.end()), 0.0f);
}

}  // namespace
}  // namespace vehicle_in_battle
