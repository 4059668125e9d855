// The battle and operation parameters dialogs: what they open on (stored values outside the
// lists brought to the nearest item), what OK writes back, the flag panels and the operation
// commit's map-size walk.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "EditorRig.h"
#include "editor/EditorMapPreview.h"
#include "framework/core/GString127.h"
#include "framework/ui/GControl.h"
#include "framework/ui/GPopup.h"
#include "framework/ui/GTextEntry.h"
#include "game/battle/Battle.h"
#include "game/battle/Campaign.h"
#include "game/battle/VictoryFlag.h"
#include "game/map/Map.h"
#include "game/units/Unit.h"
#include "game/units/tables/UnitCodes.h"
#include "platform/PFakeBackEnd.h"

namespace {

// The dialog open in the editor's screen slot; its popups by their place in it.
class Parameters {
 public:
  explicit Parameters(EditorRig& rig) : rig_(rig) {}
  EditorState& State() { return *rig_.State(); }
  void Open() {
    // Command 104 opens whichever parameters dialog suits the loaded battle or operation. A failed
    // check here ends only this helper, not the calling test.
    rig_.App().DoCommand(104);
    ASSERT_NE(State().screenView, nullptr);
  }
  // Command 121 commits. The tests show it also closes the dialog: the screen slot empties and the
  // main view shows again.
  void Ok() { rig_.App().DoCommand(121); }
  GPopup* At(int32_t x, int32_t y) { return PopupAt(State().screenView, x, y); }
  // The popup's shown text.
  std::string Shows(int32_t x, int32_t y) {
    GPopup* popup = At(x, y);
    // Returns "(none)" when nothing sits at the place, so a wrong coordinate fails the comparison
    // instead of crashing.
    return popup == nullptr ? "(none)" : popup->GetItemText(popup->GetCurrentItem())->CStr();
  }
  // Setting the item sends no command. Tests that need the dialog to react to a choice, such as
  // swapping panels, follow it with a Press.
  void Choose(int32_t x, int32_t y, int32_t item) { At(x, y)->SetCurrentItem(item); }
  void Press(int32_t command, int32_t n = 1) {
    // Each DoCommand is one step of a counter, so n presses move it n steps.
    for (int32_t i = 0; i < n; ++i) rig_.App().DoCommand(command);
  }

 private:
  EditorRig& rig_;
};

// Shift pressed and held: the kernel's live key state knows it from here on.
void HoldShift(EditorRig& rig) {
  // Zero-initialised, so every field not set below is zero.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_LSHIFT;
  e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  e.key.keysym.mod = KMOD_LSHIFT;
  // The event goes through the fake back end. The operation test later checks that the kernel's
  // shift state matches.
  rig.shell.fake->ScriptEvent(e);
}

Battle& TheBattle(EditorRig& rig) { return *rig.App().GetBattle(); }

// Flags of the given types (0 small, 1 large) in list order, each marked by its x.
void SetFlags(Battle& battle, const std::vector<int32_t>& types, uint8_t dynamic = 0) {
  // Emptying the list first leaves the battle with exactly these flags.
  battle.flags.DeleteAll(true);
  for (size_t i = 0; i < types.size(); ++i) {
    // The x is the list position plus one, so each flag stays identifiable after deletions. For
    // example, {0, 1, 0, 1, 0} puts small flags at x 1, 3 and 5 and large flags at x 2 and 4.
    auto* flag = new VictoryFlag(static_cast<float>(i + 1), 10.0f, types[i]);
    // The same dynamic value goes on every flag.
    flag->dynamic = dynamic;
    battle.flags.Append(flag);
  }
}

std::vector<std::pair<float, int32_t>> Flags(const Battle& battle) {
  std::vector<std::pair<float, int32_t>> out;
  // Pairs of x and type let the tests compare order and kind in one check.
  for (int32_t i = 0; i < battle.flags.Count(); ++i) out.emplace_back(battle.FlagAt(i)->x, battle.FlagAt(i)->type);
  return out;
}

// The battle dialog's places.
constexpr int32_t kX = 130;
constexpr int32_t kDateY = 50;
// Edge popups run down from here in rows 18 apart, one for each of the four edges.
constexpr int32_t kEdgeY = 249;
// The exit popup for side 0 sits here and the one for side 1 sits one row of 18 below.
constexpr int32_t kExitY = 369;

}  // namespace

TEST(BattleParameters, DatesOpenOnTheirMonthAndStoreTheSeason) {
  EditorRig rig;
  Parameters dialog(rig);
  // The date is stored as a two-digit year followed by the month, so 4411 is November 1944.
  TheBattle(rig).date = 4411;
  dialog.Open();
  EXPECT_EQ(dialog.Shows(kX, kDateY), "November  1944");
  // The list starts at June 1944 (item 0), so item 7 lands on January 1945 and is stored as 4501.
  dialog.Choose(kX, kDateY, 7);
  EXPECT_EQ(dialog.Shows(kX, kDateY), "January  1945");
  dialog.Ok();
  EXPECT_EQ(TheBattle(rig).date, 4501);
  EXPECT_EQ(TheBattle(rig).season, 3);
  EXPECT_TRUE(dialog.State().mainView->IsVisible());
  EXPECT_EQ(dialog.State().screenView, nullptr);
  dialog.Open();
  dialog.Choose(kX, kDateY, 0);
  dialog.Ok();
  EXPECT_EQ(TheBattle(rig).date, 4406);
  EXPECT_EQ(TheBattle(rig).season, 1);
  // The commit marks the editor state as modified.
  EXPECT_EQ(dialog.State().modified, 1);
}

TEST(BattleParameters, EdgesAndExitsKeepEachSideAnEdge) {
  EditorRig rig;
  Parameters dialog(rig);
  Battle& battle = TheBattle(rig);
  dialog.Open();
  // Every edge is set to item 2, but the commit does not keep all four as chosen (see below).
  for (int32_t edge = 0; edge < 4; ++edge) dialog.Choose(kX, kEdgeY + 18 * edge, 2);
  // Both sides exit North: only the Allies keep it.
  dialog.Choose(kX, kExitY, 2);
  dialog.Choose(kX, kExitY + 18, 2);
  dialog.Ok();
  // The commit rebalances the edges to {1, 2, 0, 2} rather than storing four copies of item 2.
  EXPECT_EQ(std::vector<int32_t>(battle.edgeOwner, battle.edgeOwner + 4), (std::vector<int32_t>{1, 2, 0, 2}));
  EXPECT_EQ(battle.exitScoring[0], 0);
  EXPECT_EQ(battle.exitScoring[1], 1);
  EXPECT_EQ(battle.exitEdge[1], 1);
  // Side 0 loses its scoring exit but keeps the stored exit edge of 1.
  EXPECT_EQ(battle.exitEdge[0], 1);
  // West the only Axis edge and no Allied edge: West becomes Allied and the Axis takes East.
  dialog.Open();
  // Side 0 reopens on "No Exit" because the last commit cleared its scoring.
  EXPECT_EQ(dialog.Shows(kX, kExitY), "No Exit");
  EXPECT_EQ(dialog.Shows(kX, kExitY + 18), "North");
  dialog.Choose(kX, kEdgeY, 0);
  for (int32_t edge = 1; edge < 4; ++edge) dialog.Choose(kX, kEdgeY + 18 * edge, 2);
  // Item 0 is "No Exit" for side 1.
  dialog.Choose(kX, kExitY + 18, 0);
  dialog.Ok();
  EXPECT_EQ(std::vector<int32_t>(battle.edgeOwner, battle.edgeOwner + 4), (std::vector<int32_t>{1, 2, 0, 2}));
  // No exit: the stored edge stays one the game file can hold.
  EXPECT_EQ(battle.exitScoring[1], 0);
  EXPECT_EQ(battle.exitEdge[1], 1);
  EXPECT_EQ(battle.FindEdgeOfSide(0), 2);
  // A file giving the Axis no edge places them where the battle's default puts them.
  const int32_t allAllied[4] = {1, 1, 1, 1};
  // PlacementEdgesOf is used here without any dialog.
  EXPECT_EQ(EditorState::PlacementEdgesOf(allAllied)[0], 2);
}

TEST(BattleParameters, StaticFlagCountsDeleteFromTheFrontAndAppend) {
  EditorRig rig;
  Parameters dialog(rig);
  Battle& battle = TheBattle(rig);
  // The counters below read 3 and 2 because three of these flags are small and two are large.
  SetFlags(battle, {0, 1, 0, 1, 0});
  dialog.Open();
  EditorState& state = dialog.State();
  EXPECT_TRUE(state.IsStaticFlagPanelShown());
  EXPECT_EQ(state.smallFlagsCounter->GetValue(), 3);
  EXPECT_EQ(state.largeFlagsCounter->GetValue(), 2);
  // Two presses of 126 take the small count from 3 to 1. Two presses of 127 add two large flags,
  // so five flags remain.
  dialog.Press(126, 2);
  dialog.Press(127, 2);
  dialog.Ok();
  const auto flags = Flags(battle);
  ASSERT_EQ(flags.size(), 5u);
  // The first two small flags (x 1 and 3) are gone; the rest keep their order.
  EXPECT_EQ(flags[0], std::make_pair(2.0f, 1));
  EXPECT_EQ(flags[1], std::make_pair(4.0f, 1));
  EXPECT_EQ(flags[2], std::make_pair(5.0f, 0));
  // The appended flags get fresh positions, so only their type is checked.
  EXPECT_EQ(flags[3].second, 1);
  EXPECT_EQ(flags[4].second, 1);
  // Flags the static panel makes or keeps are all static.
  for (int32_t i = 0; i < battle.flags.Count(); ++i) EXPECT_EQ(battle.FlagAt(i)->dynamic, 0);
}

TEST(BattleParameters, ManyNewFlagsNeverShareAPoint) {
  EditorRig rig;
  Parameters dialog(rig);
  Battle& battle = TheBattle(rig);
  SetFlags(battle, {});
  dialog.Open();
  // Command 125 adds a small flag, giving 20 small and 20 large flags.
  dialog.Press(125, 20);
  dialog.Press(127, 20);
  dialog.Ok();
  ASSERT_EQ(battle.flags.Count(), 40);
  for (int32_t i = 0; i < 40; ++i) {
    for (int32_t j = i + 1; j < 40; ++j) {
      const VictoryFlag& a = *battle.FlagAt(i);
      const VictoryFlag& b = *battle.FlagAt(j);
      // The loop covers all 780 pairs of the 40 flags, and each pair must lie more than one unit
      // apart.
      EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 1.0f) << i << " " << j;
    }
  }
}

TEST(BattleParameters, FlagModeChangesRemakeTheFlags) {
  EditorRig rig;
  Parameters dialog(rig);
  Battle& battle = TheBattle(rig);
  battle.attacker = 0;
  SetFlags(battle, {0, 1, 1});
  battle.flagValue = 900;
  dialog.Open();
  EditorState& state = dialog.State();
  EXPECT_FALSE(state.panelB->IsVisible());
  // The mode popup's item 1 is "Dynamic". Command 122 then swaps the static panel for the dynamic
  // one.
  dialog.Choose(450, 50, 1);
  dialog.Press(122);
  EXPECT_FALSE(state.IsStaticFlagPanelShown());
  EXPECT_TRUE(state.panelB->IsVisible());
  dialog.Choose(330 + 120, 80, 1);  // "3"
  dialog.Choose(330 + 120, 98, 1);  // "By Attacker"
  // Two presses of 129 take the flag value from 900 to 950.
  dialog.Press(129, 2);
  dialog.Ok();
  ASSERT_EQ(battle.flags.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(battle.FlagAt(i)->type, 1);
    EXPECT_EQ(battle.FlagAt(i)->dynamic, 1);
    // With "By Attacker" and attacker 0, only the first flag is chosen.
    EXPECT_EQ(battle.FlagAt(i)->chosen, i == 0 ? 1 : 0);
    // None of the flags keeps an x of 1, 2 or 3, so all three were made anew.
    EXPECT_NE(battle.FlagAt(i)->x, static_cast<float>(i + 1));  // new flags
  }
  EXPECT_EQ(battle.autoObjective, 0);
  EXPECT_EQ(battle.flagValue, 950);

  // Dynamic to dynamic keeps the flags; "Automatically" marks every one.
  const float firstX = battle.FlagAt(0)->x;
  dialog.Open();
  EXPECT_EQ(dialog.Shows(450, 50), "Dynamic");
  EXPECT_EQ(dialog.Shows(450, 80), "3");
  EXPECT_EQ(dialog.Shows(450, 98), "By Attacker");
  // The small-flag counter reads the dynamic flag count.
  EXPECT_EQ(state.smallFlagsCounter->GetValue(), 3);
  dialog.Choose(450, 98, 0);
  dialog.Ok();
  ASSERT_EQ(battle.flags.Count(), 3);
  EXPECT_EQ(battle.FlagAt(0)->x, firstX);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(battle.FlagAt(i)->chosen, 1);

  // Back to static: as many small flags as there were dynamic ones, no large.
  dialog.Open();
  // The mode popup's item 0 returns to static.
  dialog.Choose(450, 50, 0);
  dialog.Press(122);
  dialog.Ok();
  ASSERT_EQ(battle.flags.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(battle.FlagAt(i)->type, 0);
    EXPECT_EQ(battle.FlagAt(i)->dynamic, 0);
  }
}

TEST(BattleParameters, AMeetingEngagementComparesModesAsTheOtherTypes) {
  EditorRig rig;
  Parameters dialog(rig);
  Battle& battle = TheBattle(rig);
  // Attacker 2 is the case named in this test.
  battle.attacker = 2;
  battle.autoObjective = 0;
  SetFlags(battle, {1, 1}, 1);
  dialog.Open();
  // An autoObjective of 0 opens on "By Attacker" here too.
  EXPECT_EQ(dialog.Shows(450, 98), "By Attacker");
  dialog.Ok();
  // Dynamic to dynamic keeps them; with no attacker to pick it, the objective is drawn.
  ASSERT_EQ(battle.flags.Count(), 2);
  EXPECT_EQ(battle.FlagAt(0)->x, 1.0f);
  EXPECT_EQ(battle.autoObjective, 1);
  EXPECT_EQ(battle.FlagAt(1)->chosen, 1);
  // Static to dynamic deletes the static flags first.
  SetFlags(battle, {0, 0, 0});
  dialog.Open();
  dialog.Choose(450, 50, 1);
  dialog.Press(122);
  dialog.Ok();
  ASSERT_EQ(battle.flags.Count(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(battle.FlagAt(i)->type, 1);
    EXPECT_EQ(battle.FlagAt(i)->dynamic, 1);
  }
}

TEST(BattleParameters, BonusContoursAndTheRestOfTheDialog) {
  EditorRig rig;
  Parameters dialog(rig);
  Battle& battle = TheBattle(rig);
  Map& map = *battle.map;
  // This tile's height is checked after the contour change.
  map.terrain.tileHeight.At(3, 4) = 7.5f;
  dialog.Open();
  // Thirty presses of 132 put the Axis counter at -300. On commit that becomes 300 points for side
  // 1 and 0 for side 0.
  dialog.Press(132, 30);  // -300
  // Contour item 1 is "Steep (5m)". On commit the heights double (7.5 becomes 15) and the scale
  // becomes 1.6666666.
  dialog.Choose(450, 200, 1);
  dialog.Choose(450, 230, 0);
  // This popup at y 326 is side 1's fanaticism. Side 0's sits at y 308.
  dialog.Choose(400, 326, 3);
  dialog.Choose(kX, 80, 2);
  dialog.Choose(kX, 110, 5);
  dialog.Choose(kX, 140, 8);
  // The tests show these popups storing their item index as the value: 2, 5, 8 and 1.
  dialog.Choose(kX, 200, 1);
  // Each press of 124 lowers the last turn by one.
  dialog.Press(124, 5);
  // The entry is emptied before the new text goes in, so the title is replaced rather than
  // extended.
  dialog.State().descriptionEntry->Clear();
  GString127 text;
  text.Assign("Hold the ridge");
  dialog.State().descriptionEntry->AppendText(&text);
  const int32_t turns = battle.lastTurn;
  dialog.Ok();
  EXPECT_EQ(battle.bonusPoints[0], 0);
  EXPECT_EQ(battle.bonusPoints[1], 300);
  EXPECT_FLOAT_EQ(map.size.heightScale, 1.6666666f);
  EXPECT_FLOAT_EQ(map.terrain.tileHeight.At(3, 4), 15.0f);
  EXPECT_EQ(battle.mayDigIn, 1);
  EXPECT_EQ(battle.fanaticism[1], 3);
  EXPECT_EQ(battle.timeOfDay, 2);
  EXPECT_EQ(battle.weather, 5);
  EXPECT_EQ(battle.groundCondition, 8);
  EXPECT_EQ(battle.attacker, 1);
  EXPECT_EQ(battle.lastTurn, turns - 5);
  EXPECT_STREQ(battle.title.CStr(), "Hold the ridge");
  // The same contour leaves the heights; a bonus of 20 goes to the Axis.
  dialog.Open();
  EXPECT_EQ(dialog.Shows(450, 200), "Steep (5m)");
  EXPECT_EQ(dialog.State().axisBonusCounter->GetValue(), -300);
  // Thirty-two presses of 131 move the counter from -300 to +20, so each press adds 10. A positive
  // value becomes side 0's bonus.
  dialog.Press(131, 32);
  dialog.Ok();
  // An unchanged contour does not rescale the heights again.
  EXPECT_FLOAT_EQ(map.terrain.tileHeight.At(3, 4), 15.0f);
  EXPECT_EQ(battle.bonusPoints[0], 20);
  EXPECT_EQ(battle.bonusPoints[1], 0);
}

TEST(BattleParameters, StoredValuesOutsideTheListsOpenClamped) {
  EditorRig rig;
  Parameters dialog(rig);
  Battle& battle = TheBattle(rig);
  // 4301 is before the list's first month, so the date opens on June 1944.
  battle.date = 4301;
  battle.fanaticism[0] = 7;
  battle.weather = 9;
  battle.edgeOwner[1] = 5;
  battle.exitScoring[0] = 1;
  // With scoring on, the stray exit edge 8 opens as "South".
  battle.exitEdge[0] = 8;
  // A 100-character title is cut to 78 both in the entry and in the stored title.
  battle.title.Assign(std::string(100, 'd').c_str());
  // Six dynamic flags open with the count popup on "4", and OK trims the battle to four flags.
  SetFlags(battle, {1, 1, 1, 1, 1, 1}, 1);
  dialog.Open();
  EXPECT_EQ(dialog.Shows(kX, kDateY), "June  1944");
  EXPECT_EQ(dialog.Shows(400, 308), "All Troops 50%");
  EXPECT_EQ(dialog.Shows(kX, 110), "Snow");
  EXPECT_EQ(dialog.Shows(kX, kEdgeY + 18), "Neutral");
  EXPECT_EQ(dialog.Shows(kX, kExitY), "South");
  EXPECT_EQ(dialog.Shows(450, 80), "4");
  EXPECT_EQ(dialog.State().descriptionEntry->Length(), 78);
  dialog.Ok();
  // OK writes the clamped values back, so the date becomes 4406 and side 0's fanaticism becomes 4.
  EXPECT_EQ(battle.date, 4406);
  EXPECT_EQ(battle.fanaticism[0], 4);
  EXPECT_EQ(battle.flags.Count(), 4);
  EXPECT_EQ(battle.title.Length(), 78);
  // A date past the list opens on its last month.
  battle.date = 4612;
  dialog.Open();
  EXPECT_EQ(dialog.Shows(kX, kDateY), "May  1945");
  dialog.Ok();
}

TEST(BattleParameters, AStrayCommitWithoutTheDialogDoesNothing) {
  EditorRig rig;
  const int32_t date = TheBattle(rig).date;
  TheBattle(rig).date = 4411;
  // Commands 121 and 122 arrive with no dialog in the screen slot, and the date must stay
  // untouched.
  rig.App().DoCommand(121);
  rig.App().DoCommand(122);
  EXPECT_EQ(TheBattle(rig).date, 4411);
  (void)date;
}

// ---- The operation parameters ----

namespace {

Campaign& NewOperation(EditorRig& rig) {
  // Command 100 starts a new operation, which the rig then returns.
  rig.App().DoCommand(100);
  return *rig.App().GetCampaign();
}

// The operation map remade at a size in metres.
void ResizeOperationMap(Campaign& operation, float width, float height) {
  // The assertion stops only this helper if the map cannot be remade.
  ASSERT_TRUE(operation.map->NewMap(width, height, nullptr));
}

Unit* AddUnit(Campaign& operation, float x, float y) {
  Unit* unit = CreateUnit(0, 0, 6, 2);
  unit->x = x;
  unit->y = y;
  operation.units.Append(unit);
  return unit;
}

}  // namespace

TEST(OperationParameters, ANewOperationOpensOnItsDefaults) {
  EditorRig rig;
  Parameters dialog(rig);
  NewOperation(rig);
  dialog.Open();
  EditorState& state = dialog.State();
  EXPECT_EQ(dialog.Shows(130, 50), "November  1944");
  EXPECT_EQ(dialog.Shows(130, 80), "Assault");
  EXPECT_EQ(dialog.Shows(130, 110), "70%");
  EXPECT_FALSE(state.panelB->IsVisible());
  // This popup lies in the hidden panel B, so it is read through the popup array rather than by
  // place.
  EXPECT_EQ(state.parameterPopups[2]->GetItemText(state.parameterPopups[2]->GetCurrentItem())->CStr(),
            std::string("100%"));
  EXPECT_EQ(dialog.Shows(130, 260), "Every 4th Battle");
  EXPECT_EQ(dialog.Shows(130, 290), "15 turns");
  // In the operation dialog, this counter holds the window size in metres.
  EXPECT_EQ(state.smallFlagsCounter->GetValue(), 1200);
  EXPECT_EQ(dialog.Shows(475, 410), "400m");
  EXPECT_EQ(state.lengthCounter->GetValue(), 10);
  // Destroy shows the ratio panel instead.
  dialog.Choose(130, 80, 2);
  dialog.Press(133);
  EXPECT_FALSE(state.panelA->IsVisible());
  EXPECT_TRUE(state.panelB->IsVisible());
  EXPECT_EQ(dialog.Shows(10 + 195, 110), "100%");
}

TEST(OperationParameters, RatiosNightAndTimeSlots) {
  EditorRig rig;
  Parameters dialog(rig);
  Campaign& operation = NewOperation(rig);
  operation.operationType = 2;
  // Each of the 14 list ratios must survive an open and OK unchanged.
  const float ratios[14] = {0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.25f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  for (float ratio : ratios) {
    operation.casualtyRatio = ratio;
    dialog.Open();
    dialog.Ok();
    EXPECT_EQ(operation.casualtyRatio, ratio);
  }
  // 1.1 lies between 100% and 125% and opens on 125%, the item above it.
  operation.casualtyRatio = 1.1f;
  dialog.Open();
  EXPECT_EQ(dialog.Shows(205, 110), "125%");
  dialog.Ok();
  // 7.0 is above the list, so it opens on 600% and OK stores 6.0.
  operation.casualtyRatio = 7.0f;
  dialog.Open();
  EXPECT_EQ(dialog.Shows(205, 110), "600%");
  // "No Night" stores 0 and the first time slot.
  dialog.Choose(130, 260, 0);
  // With "No Night" chosen, this slot choice of item 6 is stored as slot 0.
  dialog.Choose(170, 410, 6);
  dialog.Ok();
  EXPECT_EQ(operation.nightEvery, 0);
  EXPECT_EQ(operation.openingSlot, 0);
  EXPECT_EQ(operation.casualtyRatio, 6.0f);
  dialog.Open();
  // Night item 2 stores 3, and slot item 4 stores 3.
  dialog.Choose(130, 260, 2);
  dialog.Choose(170, 410, 4);
  dialog.Ok();
  EXPECT_EQ(operation.nightEvery, 3);
  EXPECT_EQ(operation.openingSlot, 3);
}

TEST(OperationParameters, StoredValuesOutsideTheListsOpenClamped) {
  EditorRig rig;
  Parameters dialog(rig);
  Campaign& operation = NewOperation(rig);
  // The checks below show how each stray value opens: 95 opens on 80%, 480 on 400m and 90 on 30
  // turns.
  operation.expectedProgress = 95;
  operation.noMansLand = 480;
  operation.battleTurns = 90;
  // Supply popups sit at y 140 plus 18 for each side plus one. A supply of 12 opens on "Severe",
  // and OK stores 5.
  operation.supply[1] = 12;
  operation.attackerEdge = -3;
  dialog.Open();
  EXPECT_EQ(dialog.Shows(130, 110), "80%");
  EXPECT_EQ(dialog.Shows(475, 410), "400m");
  EXPECT_EQ(dialog.Shows(130, 290), "30 turns");
  EXPECT_EQ(dialog.Shows(400, 140 + 36), "Severe");
  dialog.Ok();
  EXPECT_EQ(operation.expectedProgress, 80);
  EXPECT_EQ(operation.noMansLand, 400);
  EXPECT_EQ(operation.battleTurns, 30);
  EXPECT_EQ(operation.supply[1], 5);
}

TEST(OperationParameters, TheWindowSizeStepsWithinItsLimits) {
  EditorRig rig;
  Parameters dialog(rig);
  Campaign& operation = NewOperation(rig);
  operation.attackerEdge = 1;
  // At 20 m per tile, this map is 100 by 85 tiles.
  ResizeOperationMap(operation, 2000.0f, 1700.0f);  // 100 x 85 tiles
  dialog.Open();
  GControl* window = dialog.State().smallFlagsCounter;
  // The stored direction (North) counts the height's 85 tiles: 1700 m.
  dialog.Choose(160, 320, 0);
  // Twenty steps up stop at 1760, and twenty steps down stop at 1200.
  dialog.Press(134, 20);
  EXPECT_EQ(window->GetValue(), 1760);
  dialog.Press(135, 20);
  EXPECT_EQ(window->GetValue(), 1200);
  dialog.Ok();
  operation.attackerEdge = 0;
  // This map is 200 tiles wide, but the counter tops out at 3600 m.
  ResizeOperationMap(operation, 4000.0f, 1200.0f);  // 200 tiles wide: capped at 180
  dialog.Open();
  window = dialog.State().smallFlagsCounter;
  dialog.Press(134, 40);
  EXPECT_EQ(window->GetValue(), 3600);
  dialog.Ok();
  // The window is stored in tiles: 3600 m at 20 m per tile is 180.
  EXPECT_EQ(operation.windowSize, 180);
}

TEST(OperationParameters, UnitsStayUnlessTheDirectionOrWindowChanges) {
  EditorRig rig;
  Parameters dialog(rig);
  Campaign& operation = NewOperation(rig);
  Unit* unit = AddUnit(operation, 300.0f, 400.0f);
  dialog.Open();
  // Supply popup item 4 is stored as supply 4 for side 0.
  dialog.Choose(400, 140 + 18, 4);
  dialog.State().descriptionEntry->Clear();
  dialog.Ok();
  EXPECT_EQ(operation.supply[0], 4);
  EXPECT_EQ(unit->x, 300.0f);
  EXPECT_EQ(unit->y, 400.0f);
  // A window stored larger than the map now allows opens held to the map; OK alone moves nobody.
  operation.windowSize = 170;
  dialog.Open();
  dialog.Ok();
  EXPECT_LT(operation.windowSize, 170);
  EXPECT_EQ(unit->x, 300.0f);
  const int32_t direction = operation.attackerEdge;
  dialog.Open();
  // The choice is always a direction other than the current one.
  dialog.Choose(160, 320, direction == 2 ? 0 : 2);
  dialog.Ok();
  // A new direction sends the unit to the origin.
  EXPECT_EQ(unit->x, 0.0f);
  EXPECT_EQ(unit->y, 0.0f);
  EXPECT_TRUE(dialog.State().mainView->IsVisible());
  EXPECT_EQ(dialog.State().screenView, nullptr);
  // The commit leaves no map view open.
  EXPECT_EQ(dialog.State().mapView, nullptr);
}

TEST(OperationParameters, TheMapIsWalkedToSuitTheAttackEvenWithShiftHeld) {
  for (bool shift : {false, true}) {
    EditorRig rig;
    Parameters dialog(rig);
    Campaign& operation = NewOperation(rig);
    operation.attackerEdge = 1;
    // At 20 m per tile, this map is 52 by 160 tiles.
    ResizeOperationMap(operation, 1040.0f, 3200.0f);  // 52 x 160 tiles
    // A hill at the map's low corner: a walk with Shift would move it.
    operation.map->terrain.tileHeight.At(0, 0) = 40.0f;
    // A window corner and a front line that the smaller map and the new direction leave out.
    operation.windowY = 155;
    operation.frontLine = 100;
    if (shift) HoldShift(rig);
    dialog.Open();
    // Direction item 0 is stored as attacker edge 0.
    dialog.Choose(160, 320, 0);
    dialog.Ok();
    // This check shows the held Shift really reached the kernel in the Shift run.
    EXPECT_EQ(rig.shell.kernel->IsShiftDown(), shift);
    EXPECT_EQ(operation.attackerEdge, 0);
    EXPECT_EQ(operation.map->size.worldWidth, 1200.0f) << shift;
    EXPECT_EQ(operation.map->size.tilesX, 60);
    // The map becomes 1200 by 2960 m (60 by 148 tiles) whether or not Shift is held.
    EXPECT_EQ(operation.map->size.worldHeight, 2960.0f) << shift;
    EXPECT_EQ(operation.map->size.tilesY, 148);
    EXPECT_GT(operation.map->terrain.tileHeight.At(0, 0), 20.0f) << shift;
    // The window row ends one below the new 148-tile height, and the front line ends at 60.
    EXPECT_EQ(operation.windowY, 147);
    EXPECT_EQ(operation.frontLine, 60);
    EXPECT_EQ(dialog.State().mapView, nullptr);
    EXPECT_TRUE(dialog.State().mainView->IsVisible());
    // The commit leaves redraws no longer suppressed.
    EXPECT_EQ(dialog.State().suppressRedraw, 0);
  }
}
