// Target choice among the built-in tables' units inside a battle: which riders a squad may fire
// at.
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/battle/TablesBattleRig.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/tables/Hack.h"
#include "game/units/tables/InfantryData.h"
#include "game/units/targeting/AITargeting.h"
#include "game/units/vehicle/Vehicle.h"

// Named, as the unity build puts neighbours with names of their own beside this file.
namespace target_choice_battle {
namespace {

constexpr int32_t kHalfTrack = 0;   // SdKfz 251/1: armoured, its riders sit under the armour
constexpr int32_t kPanzerIV = 10;   // riders cling to the engine deck
constexpr int32_t kLorry = 43;      // Opel Blitz: unarmoured
constexpr int32_t kHeadquarters = 1;  // three men
constexpr int32_t kAxisCode = 6;
constexpr int32_t kAmericanCode = 0;

struct TargetRig : TablesBattleRig {
  // A rifle squad of the tables (eight men or more, no crew weapon) of a side index (0 Axis).
  Infantry* AddSquad(int32_t sideIndex, float x, float y, float facing) {
    int32_t squadClass = -1;
    for (int32_t i = 0; i < gInfantryClasses.Count() && squadClass < 0; ++i) {
      const InfantryData c = gInfantryClasses[i];
      if (c.IsSquad() != 0 && c.MainWeapon() == Infantry::kNoWeapon && c.Men() >= 8 && c.LeaderLevel() == 0) {
        squadClass = i;
      }
    }
    return AddInfantry(squadClass, sideIndex, x, y, facing);
  }
  Vehicle* AddVehicle(int32_t classIndex, int32_t sideIndex, float x, float y, float facing) {
    auto* v = new Vehicle();
    v->SetClass(classIndex, sideIndex == 0 ? kAxisCode : kAmericanCode, 3, x, y, facing);
    v->side = static_cast<uint8_t>(1 - sideIndex);
    v->identificationLevel = 4;
    B().PlaceUnitAt(v, x, y);
    return v;
  }
  // Puts the squad aboard the vehicle, where it rides at the vehicle's place.
  static void Board(Infantry& squad, Vehicle& vehicle) {
    squad.carrier = &vehicle;
    vehicle.AddPassenger(&squad);
    squad.SyncPositionWithLinkedUnit(false);
  }
};

}  // namespace

TEST(TargetChoiceBattle, RidersInTheOpenAreTargetsAndOnlyArmourThatShieldsThemHidesThem) {
  // An Allied rifle squad sees riders 50 m ahead; their vehicle is not made out, so the riders
  // are all it may fire at.
  struct Case {
    int32_t vehicleClass;
    bool shielded;
  };
  for (const Case c : {Case{kLorry, false}, Case{kPanzerIV, false}, Case{kHalfTrack, true}}) {
    SCOPED_TRACE(c.vehicleClass);
    TargetRig rig;
    Infantry* chooser = rig.AddSquad(1, 300.0f, 300.0f, 90.0f);
    Vehicle* carrier = rig.AddVehicle(c.vehicleClass, 0, 300.0f, 350.0f, 270.0f);
    carrier->identificationLevel = 0;
    Infantry* riders = rig.AddInfantry(kHeadquarters, 0, 300.0f, 350.0f, 270.0f);
    TargetRig::Board(*riders, *carrier);
    ASSERT_TRUE(riders->IsPassenger(false));
    EXPECT_EQ(riders->IsPassenger(true), c.shielded);

    SeedRandom(3);
    AITargeting::ChooseTarget(*chooser, true);
    EXPECT_EQ(chooser->target, c.shielded ? nullptr : riders);

    // Riding, the squad itself looks for nothing to fire at.
    if (!c.shielded) {
      riders->target = nullptr;
      riders->aimTime = 0.0f;
      SeedRandom(3);
      AITargeting::ChooseTarget(*riders, true);
      EXPECT_EQ(riders->target, nullptr);
    }
  }
}

}  // namespace target_choice_battle
