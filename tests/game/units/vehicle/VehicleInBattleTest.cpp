// Vehicles in a whole battle: an outmatched tank's answer to the enemy it is firing at, the
// remote roof gun a penetration puts out, a vehicle told to drive the other way, and tanks
// sent one by one to the same point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/core/Quorl.h"
#include "game/battle/Packet.h"
#include "game/battle/TablesBattleRig.h"
#include "game/units/orders/OrderCode.h"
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

// Three Shermans in column, each ordered on its own to one point 100 m ahead: the first parks
// on it, and each one after comes up and sends the idle one aside (5 m, the first tank twice)
// rather than plan round the point it is bound for and drive to and fro by it. Within two
// turns all stand near the point with no orders left, none having driven much over 100 m.
// The tanks keep far from the enemy: one with a target is not sent aside.
TEST(VehicleInBattle, TanksSentOneByOneToOnePointSettleThere) {
  TablesBattleRig rig;
  rig.AddSquad(0, 40.0f, 760.0f, 0.0f)->ammo = {};  // a far enemy without rounds keeps it going
  rig.headless.Go(1);
  rig.headless.NextTurn();
  std::vector<Vehicle*> tanks;
  for (int32_t i = 0; i < 3; ++i) tanks.push_back(rig.AddVehicle(kShermanI, 1, 600.0f - 12.0f * i, 60.0f, 0.0f));
  for (Vehicle* tank : tanks) tank->AddWaypoint(700.0f, 60.0f, kOrderFastMove, true);
  std::vector<float> driven(tanks.size(), 0.0f);
  for (const uint16_t seed : {11, 12}) {
    rig.headless.Go(seed);
    // Speed holds from one state packet to the next: the path is each speed times its slices.
    for (size_t t = 0; t < tanks.size(); ++t) {
      std::vector<const Packet*> own;
      for (int32_t k = 0; k < rig.B().packets.Count(); ++k) {
        const auto* p = static_cast<const Packet*>(rig.B().packets.GetItem(k));
        if (p->kind == 0 && p->state.unit == tanks[t]) own.push_back(p);
      }
      std::stable_sort(own.begin(), own.end(),
                       [](const Packet* a, const Packet* b) { return a->state.slice < b->state.slice; });
      for (size_t k = 0; k < own.size(); ++k) {
        const int32_t end = k + 1 < own.size() ? own[k + 1]->state.slice : 2401;
        driven[t] += std::fabs(own[k]->state.speed) * static_cast<float>(end - own[k]->state.slice);
      }
    }
    rig.headless.NextTurn();
  }
  for (size_t t = 0; t < tanks.size(); ++t) {
    EXPECT_EQ(tanks[t]->waypointCount, 0) << "tank " << t;
    EXPECT_LT(std::hypot(tanks[t]->x - 700.0f, tanks[t]->y - 60.0f), 10.5f) << "tank " << t;
    EXPECT_LT(driven[t], 130.0f) << "tank " << t;
  }
}

}  // namespace
}  // namespace vehicle_in_battle
