/*
 * Exercises the application shell end to end through ShellRig, which builds the application with
 * or without a battle and records what reaches the screen, the editor and the platform (beeps,
 * minimizes). Each test drives rig.app with keys, commands, alerts or idle steps, then checks what
 * the shell exposes: options, input mode, the open alert box, the help line and the recorders'
 * logs. Alert, notice and main-screen checks walk a view's children with the two helpers below, so
 * child order matters. One test installs an in-memory network transport and must restore the
 * global one before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AlertButton.h"
#include "game/ui/HelpStripButton.h"
#include "game/ui/ResourceLabel.h"
#include "app/TextPageView.h"
#include "framework/media/GSoundManager.h"
#include "framework/ui/GLabel.h"
#include "framework/ui/GPictureView.h"
#include "game/map/Map.h"
#include "framework/ui/GTextEntry.h"
#include "ShellRig.h"
#include "framework/media/NetLink.h"
#include "game/map/OrderState.h"
#include "platform/PBitmapFile.h"
#include "platform/PNetMemoryTransport.h"

namespace {

// The alert box's buttons, in the order made (YES before NO).
std::vector<AlertButton*> Buttons(GView* box) {
  // A null box gives an empty vector, because the loop tests the pointer before asking for a child
  // count; non-button children are skipped, so indices count buttons only.
  std::vector<AlertButton*> out;
  for (int32_t i = 0; box != nullptr && i < box->GetChildCount(); ++i)
    if (auto* b = dynamic_cast<AlertButton*>(box->GetChild(i))) out.push_back(b);
  return out;
}

// Collects every label's text in child order, so tests can compare a box's lines as one list.
std::vector<std::string> Labels(GView* view) {
  std::vector<std::string> out;
  for (int32_t i = 0; view != nullptr && i < view->GetChildCount(); ++i)
    if (auto* l = dynamic_cast<GLabel*>(view->GetChild(i))) out.push_back(l->GetText().CStr());
  return out;
}

}  // namespace

// ---- Keys ----

TEST(ShellKeysTest, SoundKeyCyclesBackAndSwitchesTheSoundManagerEachTime) {
  // The flag asks for a battle; the sound option starts at 2.
  ShellRig rig(true);
  ASSERT_NE(gSoundManager, nullptr);
  std::vector<bool> enabled;
  for (int i = 0; i < 3; ++i) {
    rig.app->HandleKey('S', false, false);
    enabled.push_back(gSoundManager->IsEnabled());
  }
  // From 2 the first press wraps to 0 (Off), then 1 (On) and 2 (On + Ambient), so the manager is
  // disabled only after the first press.
  EXPECT_EQ(rig.app->GetOption(0), 2);
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(rig.screen.messages, (std::vector<std::string>{"Sound = Off", "Sound = On", "Sound = On + Ambient"}));
}

TEST(ShellKeysTest, OptionKeysRedrawAndStopAtTheirEnds) {
  ShellRig rig(true);
  Map* map = rig.app->GetBattle()->map;
  // Cleared first so the check below proves the key itself asked for a redraw.
  map->display.needsRedraw = false;
  rig.app->HandleKey('[', false, false);
  EXPECT_EQ(rig.app->GetOption(41), 1);
  EXPECT_TRUE(map->display.needsRedraw);
  rig.app->SetOption(41, 8);
  // At 8 the key leaves the value at 8: the top end stops rather than wrapping.
  rig.app->HandleKey(']', false, false);
  EXPECT_EQ(rig.app->GetOption(41), 8);
  rig.app->SetOption(40, -10);
  // At -10 the value stays, yet the key still reports it on screen.
  rig.app->HandleKey('Z', false, false);
  EXPECT_EQ(rig.screen.messages.back(), "Camera Dip = -10");
  // Lower case goes to the battle, and so does a key of no option.
  rig.app->HandleKey('b', false, false);
  // Both keys reach the battle as plain letters and change no option.
  rig.app->HandleKey('x', false, true);
  EXPECT_EQ(rig.screen.keys, (std::vector<std::string>{"b", "x"}));
  EXPECT_EQ(rig.app->GetOption(1), 0);
  // Alt+G from 2.
  rig.app->HandleKey('g', true, false);
  EXPECT_EQ(rig.screen.messages.back(), "Gamma (Brightness) = High");
  EXPECT_EQ(rig.app->GetOption(18), 3);
}

TEST(ShellKeysTest, WithAMenuOpenLettersGoToTheBattleEvenThroughADialog) {
  ShellRig rig(true);
  rig.screen.menuOpen = true;
  rig.app->HandleKey('M', false, false);
  EXPECT_EQ(rig.app->GetOption(3), 1);
  // A modal view is open for the second key, and letters still pass to the battle without a beep;
  // the test deletes the view itself.
  auto* dialog = new GView();
  dialog->PlaceModal(nullptr, 10, 10, 100, 100);
  rig.app->HandleKey('H', false, false);
  EXPECT_EQ(rig.screen.keys, (std::vector<std::string>{"M", "H"}));
  EXPECT_EQ(rig.fake->BeepCount(), 0);
  delete dialog;
}

TEST(ShellKeysTest, WithAnAlertOpenEveryKeyBeepsButEscapeWhichClosesANotice) {
  ShellRig rig(true);
  // Alert 7 is a notice: each of the three keys beeps and none reaches an option or the battle.
  rig.app->ShowAlert(7);
  for (uint8_t key : {uint8_t('S'), uint8_t('b')}) rig.app->HandleKey(key, false, false);
  rig.app->HandleKey('q', true, false);
  EXPECT_EQ(rig.fake->BeepCount(), 3);
  ASSERT_NE(rig.app->GetAlertBox(), nullptr);
  // Escape closes the notice with no beep and no minimize, and the earlier 'S' left option 0 at 2.
  rig.app->HandleKey(27, false, false);
  EXPECT_EQ(rig.app->GetAlertBox(), nullptr);
  EXPECT_EQ(rig.fake->BeepCount(), 3);
  EXPECT_EQ(rig.fake->MinimizeCount(), 0);
  EXPECT_TRUE(rig.screen.keys.empty());
  EXPECT_EQ(rig.app->GetOption(0), 2);
  // A question is answered only by its buttons: Escape on "Save current scenario?" beeps and
  // leaves the editor where it was.
  rig.app->SetEditor(&rig.editor);
  // Alert 20 is a question; Escape beeps once more, the box stays and the editor gets no command.
  rig.app->ShowAlert(20);
  rig.app->HandleKey(27, false, false);
  EXPECT_EQ(rig.fake->BeepCount(), 4);
  EXPECT_NE(rig.app->GetAlertBox(), nullptr);
  EXPECT_TRUE(rig.editor.commands.empty());
}

TEST(ShellKeysTest, TheEditorTakesKeysUnlessItShowsTheBattleScreen) {
  ShellRig rig(true);
  rig.app->SetEditor(&rig.editor);
  // The editor receives the raw key and option 0 is untouched; once it shows the battle view the
  // shell handles 'S' itself, wrapping 2 to 0.
  rig.app->HandleKey('S', false, false);
  EXPECT_EQ(rig.editor.keys, std::vector<uint8_t>{'S'});
  EXPECT_EQ(rig.app->GetOption(0), 2);
  rig.editor.battleView = true;
  rig.app->HandleKey('S', false, false);
  EXPECT_EQ(rig.app->GetOption(0), 0);
  rig.app->SetEditor(nullptr);
  // Alt+Q in a pick (mode 3) goes on to the battle.
  rig.app->SetInputMode(InputModes::kTargetPick);
  // In a target pick Alt+Q is not taken by the shell and reaches the battle as "alt+q".
  rig.app->HandleKey('q', true, false);
  EXPECT_EQ(rig.screen.keys, std::vector<std::string>{"alt+q"});
}

// ---- Start ----

TEST(ShellStartTest, ShiftInvertsTheMovieOptionAndTheTitleSoundEndsAtAKey) {
  // No battle, a 640 x 480 screen and the last flag set; the movie is not tried and option 19
  // reads 0.
  ShellRig rig(false, 640, 480, true);
  EXPECT_EQ(rig.app->movieTries, 0);
  EXPECT_EQ(rig.app->GetOption(19), 0);
  EXPECT_TRUE(rig.app->HasTitleSound());
  // Any key stops the title sound.
  rig.app->HandleKey('x', false, false);
  EXPECT_FALSE(rig.app->HasTitleSound());
  rig.End();
  // The preferences file holds option k at byte 65 + k; after End option 19 is checked there.
  EXPECT_EQ(rig.folder.ReadFile("Tarvane Osmr Vel Prefs")[65 + 19], 0);
}

TEST(ShellStartTest, WithoutShiftTheMovieIsTriedAndItsAbsenceStartsTheTitleSound) {
  ShellRig rig(false);
  // Exactly one movie try; its absence leaves the title sound playing over the main picture.
  EXPECT_EQ(rig.app->movieTries, 1);
  EXPECT_TRUE(rig.app->HasTitleSound());
  EXPECT_NE(rig.app->GetMainPicture(), nullptr);
  // Startup creates these three folders under the program folder.
  for (const char* folder : {"Scenarios", "Saved Games", "PBEM"})
    EXPECT_TRUE(std::filesystem::is_directory(rig.folder.Native() + folder)) << folder;
  // The editor's button ends it as a key would.
  rig.app->SetEditor(&rig.editor);
  // Command 57 with an editor set stops the title sound just as a key does.
  rig.app->DoCommand(57);
  EXPECT_FALSE(rig.app->HasTitleSound());
}

// ---- Alerts ----

TEST(ShellAlertTest, TheBoxLaysOutItsLinesAndButtons) {
  ShellRig rig(true);
  rig.app->ShowAlert(3);
  GView* box = rig.app->GetAlertBox();
  ASSERT_NE(box, nullptr);
  // 560 x 130 centred on a 640 screen: (640 - 560) / 2 = 40 from the left.
  EXPECT_EQ(box->Width(), 560);
  EXPECT_EQ(box->Height(), 130);
  EXPECT_EQ(box->Bounds().left, (640 - 560) / 2);
  EXPECT_EQ(Labels(box), (std::vector<std::string>{"ERROR: Lost connection to opponent. Game aborting.",
                                                    "You can resume later using AUTOSAVE scenario."}));
  auto buttons = Buttons(box);
  ASSERT_EQ(buttons.size(), 1u);
  // The single button is centred in the box, (560 - 280) / 2 = 140, and sits 80 below its top.
  EXPECT_EQ(buttons[0]->Bounds().left - box->Bounds().left, 140);
  EXPECT_EQ(buttons[0]->Width(), 280);
  EXPECT_EQ(buttons[0]->Bounds().top - box->Bounds().top, 80);
  EXPECT_EQ(rig.app->GetInputMode(), InputModes::kAlert);
}

TEST(ShellAlertTest, LowerAlertsWaitBehindAnOpenBoxAndLinkFailuresReplaceIt) {
  ShellRig rig(true);
  // A question is open; notice 7 waits and the same box stays, but link failure 3 replaces it.
  rig.app->ShowAlert(24);
  GView* first = rig.app->GetAlertBox();
  rig.app->ShowAlert(7);
  EXPECT_EQ(rig.app->GetAlertBox(), first);
  EXPECT_EQ(Labels(first), std::vector<std::string>{"File exists.  Overwrite?"});
  rig.app->ShowAlert(3);
  ASSERT_NE(rig.app->GetAlertBox(), nullptr);
  EXPECT_EQ(Labels(rig.app->GetAlertBox())[0], "ERROR: Lost connection to opponent. Game aborting.");
}

TEST(ShellAlertTest, ClosingTheWindowOverANoticeAsksToQuitButNotOverAQuestion) {
  ShellRig rig(true);
  rig.app->SetEditor(&rig.editor);
  rig.app->ShowAlert(7);
  // Over a notice, closing the window swaps it for the quit question.
  rig.app->CloseRequested();
  ASSERT_NE(rig.app->GetAlertBox(), nullptr);
  EXPECT_EQ(Labels(rig.app->GetAlertBox())[0], "Are you sure you want to quit?");
  rig.app->ShowAlert(20);
  GView* question = rig.app->GetAlertBox();
  // Over a question the close request is ignored and the same box remains.
  rig.app->CloseRequested();
  EXPECT_EQ(rig.app->GetAlertBox(), question);
}

TEST(ShellAlertTest, YesRunsItsCommandOnceAndNoneRunsAfterTheOtherButton) {
  ShellRig rig(true);
  rig.app->SetEditor(&rig.editor);
  // The mode saved when the box opens is restored after it closes.
  rig.app->SetInputMode(InputModes::kReplay);
  rig.app->ShowAlert(20);
  auto buttons = Buttons(rig.app->GetAlertBox());
  ASSERT_EQ(buttons.size(), 2u);
  // YES of alert 20 sends 109 to the editor once and closes the box.
  buttons[0]->Activate();
  EXPECT_EQ(rig.editor.commands, std::vector<int32_t>{109});
  EXPECT_EQ(rig.app->GetAlertBox(), nullptr);
  EXPECT_EQ(rig.app->GetInputMode(), InputModes::kReplay);
  // NO of the cease-fire question.
  rig.app->ShowAlert(17);
  rig.app->GetBattle()->endState[0] = 1;
  // NO of alert 17 clears this side's end state from 1 to 0 and sends the editor nothing.
  Buttons(rig.app->GetAlertBox())[1]->Activate();
  EXPECT_EQ(rig.app->GetBattle()->endState[0], 0);
  EXPECT_EQ(rig.editor.commands, std::vector<int32_t>{109});
}

TEST(ShellAlertTest, ASavedReplayModeBecomesNoneWhenTheCommandDeletedTheBattle) {
  ShellRig rig(true);
  rig.app->SetInputMode(InputModes::kReplay);
  rig.app->ShowAlert(19);
  // YES of alert 19 deletes the battle, so the saved replay mode cannot return and becomes kNoPick
  // over the main picture.
  Buttons(rig.app->GetAlertBox())[0]->Activate();
  EXPECT_EQ(rig.app->GetBattle(), nullptr);
  EXPECT_EQ(rig.app->GetInputMode(), InputModes::kNoPick);
  EXPECT_NE(rig.app->GetMainPicture(), nullptr);
}

TEST(ShellAlertTest, TheQuitQuestionQuitsAtOnceWithNothingToLose) {
  ShellRig rig(false);
  // With no battle, command 58 quits without opening a box.
  rig.app->DoCommand(58);
  EXPECT_EQ(rig.app->GetAlertBox(), nullptr);
  EXPECT_TRUE(rig.kernel->IsQuitting());
}

TEST(ShellAlertTest, TheQuitQuestionAsksDuringABattle) {
  ShellRig rig(true);
  rig.app->DoCommand(58);
  ASSERT_NE(rig.app->GetAlertBox(), nullptr);
  // NO (index 1) keeps the program running; the second YES quits.
  Buttons(rig.app->GetAlertBox())[1]->Activate();
  EXPECT_FALSE(rig.kernel->IsQuitting());
  rig.app->DoCommand(58);
  Buttons(rig.app->GetAlertBox())[0]->Activate();
  EXPECT_TRUE(rig.kernel->IsQuitting());
}

// ---- The dispatcher ----

TEST(ShellCommandTest, CommandsReachTheBattleTheEditorOrTheApplication) {
  ShellRig rig(true);
  rig.app->SetEditor(&rig.editor);
  Battle* battle = rig.app->GetBattle();
  const int32_t turn = battle->currentTurn;
  // Command 10 goes to the battle and advances its turn.
  rig.app->DoCommand(10);
  EXPECT_GT(battle->currentTurn, turn);
  rig.app->DoCommand(52);
  // Command 52 goes to the battle; these five reach the editor in order.
  for (int32_t c : {53, 65, 69, 99, 140}) rig.app->DoCommand(c);
  EXPECT_EQ(rig.editor.commands, (std::vector<int32_t>{53, 65, 69, 99, 140}));
  rig.app->DoCommand(84);
  EXPECT_EQ(rig.fake->BeepCount(), 0);
  // Command 84 is silent; 56 beeps once and leaves the battle in place.
  rig.app->DoCommand(56);
  EXPECT_EQ(rig.fake->BeepCount(), 1);
  EXPECT_EQ(rig.app->GetBattle(), battle);
}

TEST(ShellCommandDeathTest, BattleAndEditorCommandsNeedTheirOwners) {
  // The threadsafe style runs each death statement in a fresh process, so each block builds its
  // own rig.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A battle command with no battle must end the program.
  EXPECT_DEATH(
      {
        ShellRig rig(false);
        rig.app->DoCommand(52);
      },
      "");
  // An editor command with a battle but no editor must end it too.
  EXPECT_DEATH(
      {
        ShellRig rig(true);
        rig.app->DoCommand(99);
      },
      "");
}

TEST(ShellCommandTest, SurrenderAndCeaseFire) {
  {
    // TCP/IP: the surrender goes out with this side's orders (GO); the battle waits for the
    // opponent's.
    ShellRig rig(true);
    // Connection type 2 with this side giving orders.
    rig.app->SetConnectionType(2);
    rig.app->SetSideToPlay(0);
    rig.app->Tcp().SetState(TCPIP_STATE_ORDERS);
    // Surrender sets end state 2, sends the orders, locks further orders and moves the battle to
    // setup phase 1 without showing results.
    rig.app->DoCommand(86);
    EXPECT_EQ(rig.app->GetBattle()->endState[0], 2);
    EXPECT_EQ(rig.app->Tcp().GetState(), TCPIP_STATE_UPLOADING_ORDERS);
    EXPECT_TRUE(rig.app->Tcp().Transfer().HasOutgoing());
    EXPECT_TRUE(rig.app->IsNetworkOrdersLocked());
    EXPECT_EQ(rig.app->GetBattle()->setupPhase, 1);
    EXPECT_EQ(rig.app->GetBattle()->resultsShown, 0);
    // Command 87 takes the surrender back.
    rig.app->DoCommand(87);
    EXPECT_EQ(rig.app->GetBattle()->endState[0], 0);
  }
  {
    ShellRig rig(true);
    rig.app->SetHumanPlayers(1);
    rig.app->SetSideToPlay(1);
    Battle* battle = rig.app->GetBattle();
    // A cease-fire from side 1 alone marks its end state and shows no results.
    rig.app->DoCommand(88);
    EXPECT_EQ(battle->endState[1], 1);
    EXPECT_EQ(battle->resultsShown, 0);
    rig.app->DoCommand(89);
    // Command 89 clears the offer; once side 0 also agrees, a new offer shows results and ends the
    // battle.
    battle->endState[0] = 1;
    rig.app->DoCommand(88);
    EXPECT_EQ(battle->resultsShown, 1);
    EXPECT_TRUE(battle->IsOver());
  }
}

// ---- Input mode and the idle step ----

TEST(ShellIdleTest, InputModeRulesAndTheDeferredActionsInTheirOrder) {
  ShellRig rig(true);
  // Replay enables the screen; a target pick disables it.
  rig.app->SetInputMode(InputModes::kReplay);
  EXPECT_TRUE(rig.screen.enabled);
  rig.app->SetInputMode(InputModes::kTargetPick);
  EXPECT_FALSE(rig.screen.enabled);
  // Mode 9 without a box: 5 while the button panel shows, else 0.
  rig.app->SetInputMode(InputModes::kAlert);
  rig.screen.panelVisible = true;
  rig.app->Idle();
  EXPECT_EQ(rig.app->GetInputMode(), InputModes::kReplay);
  rig.app->SetInputMode(InputModes::kAlert);
  rig.screen.panelVisible = false;
  rig.app->Idle();
  EXPECT_EQ(rig.app->GetInputMode(), InputModes::kNoPick);

  rig.app->SetShowBriefingPending(true);
  rig.app->SetReinforcementsPending(true);
  rig.screen.balanceNotice[0] = true;
  rig.app->SetSideToPlay(0);
  // One idle step does one pending task: the briefing goes first as "alt+B" to the screen with
  // draw state 2, and no box opens yet.
  rig.app->Idle();
  EXPECT_EQ(rig.screen.keys, std::vector<std::string>{"alt+B"});
  EXPECT_EQ(rig.screen.drawState, 2);
  EXPECT_EQ(rig.app->GetAlertBox(), nullptr);
  // The next step opens the reinforcements notice.
  rig.app->Idle();
  ASSERT_NE(rig.app->GetAlertBox(), nullptr);
  EXPECT_EQ(Labels(rig.app->GetAlertBox())[0], "Reinforcements have arrived.");
  rig.app->Idle();  // nothing while the box is open
  EXPECT_TRUE(rig.screen.balanceNotice[0]);
  // After the box closes, the next step shows side 0's balance notice.
  Buttons(rig.app->GetAlertBox())[0]->Activate();
  rig.app->Idle();
  ASSERT_NE(rig.app->GetAlertBox(), nullptr);
  EXPECT_EQ(Labels(rig.app->GetAlertBox())[0], "Play Balance: Allied force has 25% extra troops");
}

TEST(ShellIdleTest, ReplayModeWithoutABattleIsStoredAsNone) {
  ShellRig rig(false);
  // Replay needs a battle, so without one it is stored as kNoPick.
  rig.app->SetInputMode(InputModes::kReplay);
  EXPECT_EQ(rig.app->GetInputMode(), InputModes::kNoPick);
}

// ---- Main screen ----

TEST(ShellMainScreenTest, SizeClassesAndPanelHeights) {
  // Widths below 800 are class 0, 800 up to 1023 class 1, 1024 and more class 2; panel heights
  // 480, 600 and 768.
  EXPECT_EQ(WRApplication::SizeClassFor(799), 0);
  EXPECT_EQ(WRApplication::PanelHeightFor(0), 480);
  EXPECT_EQ(WRApplication::SizeClassFor(800), 1);
  EXPECT_EQ(WRApplication::PanelHeightFor(1), 600);
  EXPECT_EQ(WRApplication::SizeClassFor(1024), 2);
  EXPECT_EQ(WRApplication::PanelHeightFor(2), 768);
}

TEST(ShellMainScreenTest, TheFourButtonsStandWhereTheSizeClassPutsThem) {
  struct Case {
    int32_t width, height;
    int32_t positions[4][2];
    // Positions are each button's offset from the picture's top-left corner.
    bool tinyPicture;  // the background replaced by a picture of 1 x 1
  };
  // Columns 172 and 552 with rows 598 and 668 at 1024 x 768, and columns 10 and 330 with rows 330
  // and 400 at 640 x 480; the tiny-picture case expects the same positions.
  const Case cases[] = {{1024, 768, {{172, 598}, {172, 668}, {552, 598}, {552, 668}}, false},
                        {640, 480, {{10, 330}, {10, 400}, {330, 330}, {330, 400}}, false},
                        {640, 480, {{10, 330}, {10, 400}, {330, 330}, {330, 400}}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ShellRig rig(false, c.width, c.height);
    if (c.tinyPicture) {
      // The old bitmap is removed by native path and the 1 x 1 one written by the program-style
      // path.
      std::filesystem::remove(rig.folder.Native() + "BMP/11000.bmp");
      const uint32_t white = 0xFFFFFFFFu;
      ASSERT_TRUE(PBitmapFile::WritePixels(&white, 1, 1, rig.folder.Program() + "BMP\\11000.bmp"));
    }
    rig.app->ShowMainScreen(true);
    if (c.tinyPicture) {
      const std::vector<std::string> log = rig.folder.LogLines();
      // A wrong-sized bitmap is logged, and the picture still takes the screen width.
      EXPECT_NE(std::find(log.begin(), log.end(), "Bitmap BMP\\11000.bmp is 1 x 1, not the 640 x 480 needed"),
                log.end());
    }
    GPictureView* picture = rig.app->GetMainPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), c.width);
    std::vector<HelpStripButton*> buttons;
    for (int32_t i = 0; i < picture->GetChildCount(); ++i)
      if (auto* b = dynamic_cast<HelpStripButton*>(picture->GetChild(i))) buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 4u);
    // Buttons in order run 54, 55, 57 and 58; the last one has no click sound.
    const int32_t commands[4] = {54, 55, 57, 58};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(buttons[k]->Bounds().left - picture->Bounds().left, c.positions[k][0]) << k;
      EXPECT_EQ(buttons[k]->Bounds().top - picture->Bounds().top, c.positions[k][1]) << k;
      EXPECT_EQ(buttons[k]->GetCommand(), commands[k]);
    }
    EXPECT_EQ(buttons[3]->GetClickSound(), 0);
    // The help line names the button under the mouse.
    buttons[1]->MouseMoved(5, 5);
    EXPECT_STREQ(rig.app->GetHelpLine()->GetText().CStr(), "Click to load a play-by-email file or join an internet game");
    buttons[1]->MouseLeft();
    EXPECT_STREQ(rig.app->GetHelpLine()->GetText().CStr(), "MAIN SCREEN");
  }
}

TEST(ShellMainScreenTest, EveryMainScreenResetsThePlayModeAndDrawsANewSeed) {
  ShellRig rig(false);
  rig.app->SetHumanPlayers(2);
  rig.app->SetConnectionType(1);
  // Each fresh main screen sets one human player, connection 0 and a new seed below 65535.
  rig.app->ShowMainScreen(true);
  EXPECT_EQ(rig.app->GetHumanPlayers(), 1);
  EXPECT_EQ(rig.app->GetConnectionType(), 0);
  EXPECT_LT(rig.app->GetSharedSeed(), 65535);
  // The multiplayer screen and back, not fresh.
  rig.app->DoCommand(55);
  EXPECT_STREQ(rig.app->GetHelpLine()->GetText().CStr(), "MULTIPLAYER SCREEN");
  rig.app->DoCommand(60);
  EXPECT_STREQ(rig.app->GetHelpLine()->GetText().CStr(), "MAIN SCREEN");
  // The e-mail notice keeps the play mode, and its going opens the save panel.
  rig.app->SetConnectionType(1);
  rig.app->SetShowEmailNotice(true);
  // With the e-mail notice pending the connection type stays 1; the notice is a 490 x 150 modal of
  // five labels.
  rig.app->ShowMainScreen(true);
  EXPECT_EQ(rig.app->GetConnectionType(), 1);
  GView* notice = rig.kernel->GetTopModalView();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->Width(), 490);
  EXPECT_EQ(notice->Height(), 150);
  EXPECT_EQ(Labels(notice).size(), 5u);
  // Deleting the notice opens the e-mail save panel as the top modal; its close command removes
  // it.
  delete notice;
  // The e-mail save panel: one button, the name entry.
  ASSERT_NE(rig.app->GetSavePanel(), nullptr);
  EXPECT_EQ(rig.kernel->GetTopModalView(), rig.app->GetSavePanel());
  rig.app->DoCommand(WRApplication::kCommandCloseSavePanel);
  EXPECT_EQ(rig.app->GetSavePanel(), nullptr);
  // A notice still up when the program ends goes with the application, opening nothing.
  rig.app->SetShowEmailNotice(true);
  // This notice is still open at End and goes with the application without opening the panel.
  rig.app->ShowMainScreen(true);
  ASSERT_NE(rig.kernel->GetTopModalView(), nullptr);
  rig.End();
}

TEST(ShellMainScreenTest, TheAddressFieldsShowTheStoredBytesUnsigned) {
  ShellRig rig(false);
  // Options hold signed bytes, so 192 is stored as -64; the fields must show 192.
  rig.app->SetOption(21, static_cast<int8_t>(192));
  rig.app->SetOption(22, static_cast<int8_t>(168));
  rig.app->ShowMainScreen(true);
  // Command 62 opens the address screen and 64 closes it back to the main picture.
  rig.app->DoCommand(62);
  GView* screen = rig.app->GetAddressScreen();
  ASSERT_NE(screen, nullptr);
  std::vector<std::string> texts;
  for (int32_t i = 0; i < screen->GetChildCount(); ++i)
    if (auto* e = dynamic_cast<GTextEntry*>(screen->GetChild(i))) texts.push_back(e->Text());
  EXPECT_EQ(texts, (std::vector<std::string>{"192", "168", "0", "0"}));
  rig.app->DoCommand(64);
  EXPECT_EQ(rig.app->GetAddressScreen(), nullptr);
  EXPECT_NE(rig.app->GetMainPicture(), nullptr);
}

// ---- The application's views ----

TEST(TextPageViewTest, PagesOf32Lines) {
  ShellRig rig(false);
  // 33 lines make 32 on page one and 1 on page two, and the label shows the page number.
  std::vector<std::string> lines(33, "line");
  auto* label = new GLabel();
  label->InitWithText(nullptr, 0, 0, 50, "1");
  auto* view = new TextPageView();
  view->Init(nullptr, lines, label);
  EXPECT_EQ(view->GetPageCount(), 2);
  EXPECT_EQ(view->LinesOnPage(), 32);
  view->TurnPage(true);
  EXPECT_EQ(view->LinesOnPage(), 1);
  EXPECT_STREQ(label->GetText().CStr(), "2");
  // The label's text is set by resource here; turning past the last page must leave it unchanged.
  label->SetTextResource(1500);
  view->TurnPage(true);
  EXPECT_STREQ(label->GetText().CStr(), "MAIN SCREEN");  // unchanged on the last page
  view->TurnPage(false);
  EXPECT_EQ(view->GetPage(), 0);
  delete view;
  auto* empty = new TextPageView();
  // With no lines and no label there are no pages and turning stays at 0.
  empty->Init(nullptr, {}, nullptr);
  EXPECT_EQ(empty->GetPageCount(), 0);
  empty->TurnPage(true);
  EXPECT_EQ(empty->GetPage(), 0);
  delete empty;
  delete label;
}

namespace {

// The opponent's end of a link: accepts what reaches its listener.
struct Opponent {
  PNetMemoryTransport* transport = nullptr;
  uint32_t endpoint = 0;
};

// Accepts every connect request with this same callback and context, then stores the accepted
// endpoint.
void OpponentCallback(uint32_t endpoint, void* context, int32_t code, int32_t, uint32_t cookie) {
  auto& o = *static_cast<Opponent*>(context);
  if (code == PNetTransport::kConnectRequest) o.transport->AcceptConnection(endpoint, cookie, OpponentCallback, context);
  if (code == PNetTransport::kAcceptComplete) o.endpoint = endpoint;
}

// Handlers for our own end that drop every message and loss report.
void IgnoreMessage(const uint8_t*, uint32_t) {}
void IgnoreLoss(bool) {}

}  // namespace

TEST(ShellMainScreenTest, ComingBackFromALinkedGameSendsTheQuitOnceAndCloses) {
  ShellRig rig(false);
  PNetMemoryTransport memory;
  // The shell's net calls now go through the in-memory transport until it is reset at the end.
  NetSetTransport(&memory);
  Opponent opponent{&memory, 0};
  const uint32_t listener =
      memory.OpenEndpoint("IPaddr=127.0.0.1\tIPport=9000", false, OpponentCallback, &opponent);
  ASSERT_TRUE(NetOpenEndpoint(false, NetMakeAddress(127, 0, 0, 1), 9000, IgnoreMessage, IgnoreLoss));
  // One idle step on the listener completes the connection.
  memory.Idle(listener);
  ASSERT_TRUE(NetIsConnected());
  // The first return to the main screen closes the link and sends the quit; the second must send
  // nothing.
  rig.app->ShowMainScreen(true);
  rig.app->ShowMainScreen(true);
  EXPECT_FALSE(NetIsConnected());
  std::string got;
  char buffer[4096];
  // Drain at most 20 reads, stopping at the first call that does not return kOk.
  for (int i = 0; i < 20; ++i) {
    uint32_t size = sizeof buffer;
    if (memory.Receive(opponent.endpoint, buffer, &size) != PNetTransport::kOk) break;
    got.append(buffer, size);
  }
  // The six-byte quit message must occur once: found, and not again after that position.
  const std::string quit("\xFC\0\0\0\x01\x12", 6);
  const size_t at = got.find(quit);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(got.find(quit, at + 1), std::string::npos);
  // Closing and resetting the transport keeps later tests off this one's memory link.
  NetCloseEndpoint();
  NetSetTransport(nullptr);
}
