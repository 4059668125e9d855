// A stored battle in which a squad's leader, carrier, boarding target or linked half stands on
// the other side (one flipped side bit is enough) is refused and leaves the battle in play.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/battle/TablesBattleRig.h"

TEST(CrossSideReferences, AReferenceToTheOtherSideRefusesTheFile) {
  TablesBattleRig rig;
  int32_t leaderClass = 0;
  while (leaderClass < gInfantryClasses.Count() && gInfantryClasses[leaderClass].LeaderLevel() != 1) ++leaderClass;
  Infantry* leader = rig.AddInfantry(leaderClass, 0, 300.0f, 300.0f, 90.0f);
  Infantry* squad = rig.AddSquad(0, 320.0f, 300.0f, 90.0f);
  Vehicle* track = rig.AddVehicle(192, 0, 280.0f, 340.0f, 0.0f);  // a half-track
  Infantry* rider = rig.AddInfantry(1, 0, 280.0f, 340.0f, 0.0f);  // three men: its size
  Infantry* enemyLeader = rig.AddInfantry(leaderClass, 1, 700.0f, 700.0f, 270.0f);
  Infantry* enemySquad = rig.AddSquad(1, 720.0f, 700.0f, 270.0f);
  Vehicle* enemyTrack = rig.AddVehicle(192, 1, 680.0f, 740.0f, 180.0f);
  squad->platoonLeader = squad->commandingLeader = leader;
  rider->carrier = track;
  track->AddPassenger(rider);
  std::string kept;
  ASSERT_TRUE(rig.headless.SaveBytes(kept));

  // Each change is stored, then undone; the same links within one side are read as they stand.
  std::vector<std::pair<const char*, std::string>> cases;
  auto stored = [&](const char* what, auto change) {
    change();
    cases.emplace_back(what, std::string());
    EXPECT_TRUE(rig.headless.SaveBytes(cases.back().second));
    change();
  };
  auto linked = [](Unit*& link, Unit* to) { return [&link, to, own = link] { link = link == own ? to : own; }; };
  stored("platoon leader", linked(squad->platoonLeader, enemyLeader));
  stored("commanding leader", linked(squad->commandingLeader, enemyLeader));
  stored("linked half", linked(squad->linkedHalf, enemySquad));
  stored("boarding target", linked(squad->boardingTarget, enemyTrack));
  // The side bit flipped: the squad stands apart from its leader, the rider from its carrier.
  stored("squad's side", [&] { squad->side = static_cast<uint8_t>(squad->side ^ 1); });
  stored("rider's side", [&] { rider->side = static_cast<uint8_t>(rider->side ^ 1); });
  ASSERT_TRUE(rig.headless.LoadBytes(kept));
  Battle* battle = rig.headless.GetBattle();
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(rig.headless.LoadBytes(bytes));
    EXPECT_EQ(rig.headless.GetBattle(), battle);
  }
  EXPECT_EQ(battle->UnitAt(1)->AsInfantryUnit()->platoonLeader, battle->UnitAt(0));
  EXPECT_EQ(battle->UnitAt(3)->AsInfantryUnit()->carrier, battle->UnitAt(2));
}
