// Two friendly tanks that stand inside each other's traffic box, both with move orders, work
// themselves apart within a turn of a whole battle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/battle/TablesBattleRig.h"
#include "game/units/orders/Waypoint.h"
#include "game/units/vehicle/Vehicle.h"

// Named, as the unity build puts neighbours with names of their own beside this file.
namespace vehicle_unstuck_battle {
namespace {

constexpr int32_t kSherman = 12;
constexpr int32_t kAmericanCode = 0;
constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;

struct Pair {
  Vehicle* front = nullptr;
  Vehicle* rear = nullptr;
  float frontX = 0.0f;
  float frontY = 0.0f;
  float rearX = 0.0f;
  float rearY = 0.0f;
};

Vehicle* AddTank(TablesBattleRig& rig, float x, float y, float facing) {
  auto* v = new Vehicle();
  v->SetClass(kSherman, kAmericanCode, 3, x, y, facing);
  v->side = 1;
  v->identificationLevel = 4;
  rig.B().PlaceUnitAt(v, x, y);
  return v;
}

void Order(Vehicle& v, float x, float y, int32_t mode) {
  Waypoint& w = v.WaypointAt(0);
  w = Waypoint{};
  w.x = x;
  w.y = y;
  w.moveMode = mode;
  w.pointKind = 1;
  v.waypointCount = 1;
}

// The pair as a battle left it: the rear tank 2.97 m and 2.94 m off the front one (turned by
// the angle, mirrored with the sign), inside its box. The front tank backs away to a point
// 15 m off, and the rear tank lies 53 degrees off that line, inside its cone; the rear tank,
// its orders 2 s old, drives forward through the front one's place.
Pair Place(TablesBattleRig& rig, float turn, float mirror) {
  const auto rotated = [&](float dx, float dy, float& x, float& y) {
    const float r = turn * kRadiansPerDegree;
    dy *= mirror;
    x = 400.0f + dx * std::cos(r) - dy * std::sin(r);
    y = 400.0f + dx * std::sin(r) + dy * std::cos(r);
  };
  const auto heading = [&](float degrees) {
    const float h = turn + mirror * degrees;
    return h - 360.0f * std::floor(h / 360.0f);
  };
  Pair pair;
  rotated(0.0f, 0.0f, pair.frontX, pair.frontY);
  rotated(-2.97f, 2.94f, pair.rearX, pair.rearY);
  pair.front = AddTank(rig, pair.frontX, pair.frontY, heading(262.6f));
  pair.rear = AddTank(rig, pair.rearX, pair.rearY, heading(315.3f));
  float x = 0.0f;
  float y = 0.0f;
  rotated(15.0f * std::cos(82.6f * kRadiansPerDegree), 15.0f * std::sin(82.6f * kRadiansPerDegree), x, y);
  Order(*pair.front, x, y, Waypoint::kReverse);
  rotated(-2.97f + 60.0f * std::cos(315.3f * kRadiansPerDegree), 2.94f + 60.0f * std::sin(315.3f * kRadiansPerDegree),
          x, y);
  Order(*pair.rear, x, y, 2);
  pair.rear->commandDelay = 2.0f;
  return pair;
}

}  // namespace

// The stuck front tank's sweep for a way out used to take a direction that its first half-metre
// probe cleared of the other tank, judged with the facing it had before; where it stood, turned
// onto that direction, the rear tank was still in its way. It swung its hull to and fro between
// two such ways out for the whole turn while the rear tank waited behind it. Turned about the
// map and mirrored, both tanks leave within the turn.
TEST(VehicleUnstuckBattle, TwoFriendlyTanksInsideEachOthersBoxBothDriveOff) {
  for (const float mirror : {1.0f, -1.0f}) {
    for (const float turn : {0.0f, 37.0f, 90.0f, 180.0f, 251.0f}) {
      SCOPED_TRACE("turned " + std::to_string(turn) + ", mirrored " + std::to_string(mirror < 0.0f));
      TablesBattleRig rig;
      // A far enemy without rounds keeps the battle going.
      rig.AddSquad(0, 40.0f, 760.0f, 0.0f)->ammo = {};
      rig.headless.Go(1);  // the set-up
      rig.headless.NextTurn();
      SeedRandom(7);
      const Pair pair = Place(rig, turn, mirror);
      rig.headless.Go(21);
      ASSERT_EQ(pair.front->alive, 1);
      ASSERT_EQ(pair.rear->alive, 1);
      EXPECT_GT(std::hypot(pair.front->x - pair.frontX, pair.front->y - pair.frontY), 10.0f);
      EXPECT_GT(std::hypot(pair.rear->x - pair.rearX, pair.rear->y - pair.rearY), 10.0f);
    }
  }
}

}  // namespace vehicle_unstuck_battle
