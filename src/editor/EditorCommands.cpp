// The editor's command switch: every command of the editor and of the set-up screens. Any
// other number (53 among them) is ignored.
#include "app/AlertTable.h"
#include "app/WRApplication.h"
#include "editor/EditorMapPreview.h"
#include "editor/EditorState.h"
#include "editor/EditorTerrainPalette.h"
#include "editor/EditorValueLabel.h"
#include "framework/core/Quorl.h"
#include "framework/kernel/GKernel.h"
#include "framework/ui/GControl.h"
#include "framework/ui/GPopup.h"
#include "game/battle/Campaign.h"

namespace {

// Names this file in FatalError reports, which pair it with __LINE__.
constexpr const char* kCommandsSource = "EditorCommands";

// The alerts that ask "Save current scenario?" for 99, 100, 101 and 108.
constexpr int32_t kAlertLeave = 20;
constexpr int32_t kAlertNewBattle = 21;
constexpr int32_t kAlertNewOperation = 22;
constexpr int32_t kAlertOpen = 23;

}  // namespace

// A value label applies delta itself and is told whether redraws are suppressed; any other control
// is set to its value plus delta. A null control or a false allowed changes nothing, so callers
// pass their range check as allowed.
void EditorState::StepCounter(GControl* control, int32_t delta, bool allowed) {
  if (control == nullptr || !allowed) return;
  if (auto* label = dynamic_cast<EditorValueLabel*>(control)) {
    label->AddValue(delta, suppressRedraw != 0);
  } else {
    control->SetValue(control->GetValue() + delta);
  }
}

// The step grows with distance from zero, and a raise is always undone by the next lower: 500
// raised by 25 gives 525, and lowering from 525 takes 25 back to 500. Raising stops once the value
// reaches 9000, lowering once it reaches -9000, because the step is then 0.
void EditorState::StepAxisBonus(bool raise) {
  if (axisBonusCounter == nullptr) return;
  const int32_t v = GetControlValue(axisBonusCounter);
  int32_t step = 0;
  if (raise) {
    if (v <= -1050) step = 50;
    else if (v <= -525) step = 25;
    else if (v < 500) step = 10;
    else if (v < 1000) step = 25;
    else if (v < 9000) step = 50;
  } else {
    if (v >= 1050) step = -50;
    else if (v >= 525) step = -25;
    else if (v > -500) step = -10;
    else if (v > -1000) step = -25;
    else if (v > -9000) step = -50;
  }
  StepCounter(axisBonusCounter, step, step != 0);
}

void EditorState::DoCommand(int32_t command) {
  // Whether a campaign exists decides between the operation and the battle versions of 104, 121,
  // 123 and 124.
  const bool operation = app_ != nullptr && app_->GetCampaign() != nullptr;
  // Asks to save a modified scenario first, else goes on at once with the NO command.
  const auto askFirst = [this](int32_t alert, int32_t no) {
    // The alert is shown only for a modified scenario; otherwise the NO command runs at once
    // through a recursive DoCommand.
    if (modified != 0) {
      if (app_ == nullptr) FatalError(__LINE__, kCommandsSource);
      app_->ShowAlert(alert);
    } else {
      DoCommand(no);
    }
  };
  // Saves; goes on with the NO command only when the save was completed.
  const auto saveThen = [this](int32_t no) {
    // The follow-up runs only if modified is zero after command 102 returns.
    DoCommand(102);
    if (modified == 0) DoCommand(no);
  };
  switch (command) {
    // 99, 100, 101 and 108 pair with the NO commands 112, 114, 116 and 110; 111, 113, 115 and 109
    // save first and then run those same commands.
    case 99: askFirst(kAlertNewBattle, 112); return;
    case 100: askFirst(kAlertNewOperation, 114); return;
    case 101: askFirst(kAlertOpen, 116); return;
    case 102: SaveScenario(); return;
    case 103: SaveScenarioDialog(); return;
    case 104:
      // Opening the dialog marks the scenario modified before anything is changed or committed;
      // 105 and 106 do the same.
      modified = 1;
      if (operation) OperationParametersDialog();
      else BattleParametersDialog();
      return;
    case 105:
      modified = 1;
      UnitPurchaseScreen(2);
      return;
    case 106:
      modified = 1;
      MapEditScreen();
      return;
    case 107:
      // Shift and Control held together turn 107 into an export of the briefings; otherwise the
      // import dialog opens.
      if (gKernel != nullptr && gKernel->IsShiftDown() && gKernel->IsControlDown()) ExportBriefings();
      else ImportBriefings();
      return;
    case 108: askFirst(kAlertLeave, 110); return;
    case 109: saveThen(110); return;
    case 110:
    case 194:
      // The state is gone afterwards.
      if (app_ == nullptr) FatalError(__LINE__, kCommandsSource);
      app_->CloseEditor(false);
      return;
    case 111: saveThen(112); return;
    case 112: NewBattle(); return;
    case 113: saveThen(114); return;
    case 114: NewOperation(); return;
    case 115: saveThen(116); return;
    case 116: OpenScenario(); return;
    case 117:
      TournamentSave();
      CloseScreen();
      return;
    case 118: CloseScreen(); return;
    // 119 and 120 are the two buttons ImportBriefings places: 119 reads the three briefing files
    // before closing, 120 closes without reading.
    case 119:
      modified = 1;
      ReadBriefingFiles();
      CloseScreen();
      return;
    case 120: CloseScreen(); return;
    case 121:
      if (operation) CommitOperationParameters();
      else CommitBattleParameters();
      CloseScreen();
      return;
    case 122: SwitchFlagPanels(); return;
    case 123:
      // For an operation the length counter ranges from 2 to 20, for a battle from 1 to 120.
      StepCounter(lengthCounter, 1, lengthCounter != nullptr && GetControlValue(lengthCounter) < (operation ? 20 : 120));
      return;
    case 124:
      StepCounter(lengthCounter, -1, lengthCounter != nullptr && GetControlValue(lengthCounter) > (operation ? 2 : 1));
      return;
    // The small and large flag counters stay between 0 and 20.
    case 125: StepCounter(smallFlagsCounter, 1, smallFlagsCounter != nullptr && GetControlValue(smallFlagsCounter) < 20); return;
    case 126: StepCounter(smallFlagsCounter, -1, smallFlagsCounter != nullptr && GetControlValue(smallFlagsCounter) > 0); return;
    case 127: StepCounter(largeFlagsCounter, 1, largeFlagsCounter != nullptr && GetControlValue(largeFlagsCounter) < 20); return;
    case 128: StepCounter(largeFlagsCounter, -1, largeFlagsCounter != nullptr && GetControlValue(largeFlagsCounter) > 0); return;
    // The flag value moves in steps of 25 between 100 and 2000.
    case 129: StepCounter(flagValueCounter, 25, flagValueCounter != nullptr && GetControlValue(flagValueCounter) < 2000); return;
    case 130: StepCounter(flagValueCounter, -25, flagValueCounter != nullptr && GetControlValue(flagValueCounter) > 100); return;
    case 131: StepAxisBonus(true); return;
    case 132: StepAxisBonus(false); return;
    case 133: ShowOperationTypePanels(); return;
    case 134: StepWindowSize(true); return;
    case 135: StepWindowSize(false); return;
    case 136:
      // When AskBeforeLosingBuildings has asked, nothing happens here; the YES answer arrives
      // later as 199 for 136 or 200 for 137.
      if (!AskBeforeLosingBuildings(false)) CloseMapEditScreen();
      return;
    case 137:
      if (!AskBeforeLosingBuildings(true)) ViewMapIn3D();
      return;
    // YES to the question of 136 or 137: the buildings that cannot stand level go.
    case 199:
      if (mapView != nullptr) CloseMapEditScreen();
      return;
    case 200: ViewMapIn3D(); return;
    case 138:
    case 139:
    // 138, 139 and 140 select tool modes 0, 1 and 2.
    case 140: SetToolMode(command - 138); return;
    case 141: ShowElevation(true); return;
    case 142: ShowElevation(false); return;
    case 146: StepMapSize(true, true); return;
    case 147: StepMapSize(true, false); return;
    case 148: StepMapSize(false, true); return;
    case 149: StepMapSize(false, false); return;
    case 150:
    case 151:
      if (terrainPalette != nullptr) terrainPalette->StepPage(command == 150);
      return;
    case 152:
    case 153:
    case 154:
    case 155:
      if (mapView != nullptr) {
        // Each row holds the two Scroll arguments for one command, 152 to 155 in order.
        static constexpr int32_t kScroll[4][2] = {{0, 12}, {12, 0}, {0, -12}, {-12, 0}};
        mapView->Scroll(kScroll[command - 152][0], kScroll[command - 152][1]);
      }
      return;
    case 156: CommitLandmarkName(); return;
    case 157: CloseLandmarkDialog(); return;
    case 143: RandomMapDialog(); return;
    case 144: Generate(); return;
    case 145: CancelRandomMap(); return;
    case 173:
    case 174: CloseUnitEditScreen(command == 174); return;
    case 175:
      // The name entry is shown only while item 1 of the name popup is selected.
      if (nameEntry != nullptr && namePopup != nullptr) nameEntry->SetVisible(namePopup->GetCurrentItem() == 1 ? 1 : 0);
      return;
    case 195: ApplyQuickBattleSetup(); return;
    // The quick battle set-up keeps its length between 20 and 60.
    case 196: StepCounter(lengthCounter, 1, lengthCounter != nullptr && GetControlValue(lengthCounter) < 60); return;
    case 197: StepCounter(lengthCounter, -1, lengthCounter != nullptr && GetControlValue(lengthCounter) > 20); return;
    default:
      if ((command >= 158 && command <= 172) || command == 198) {
        DoPurchaseCommand(command);
        return;
      }
      if (command >= 176 && command <= 185) {
        // Commands come in pairs per unit, the even offset passing true: 179 gives unit (179 -
        // 176) / 2 = 1 with false.
        StepUnitAmmo((command - 176) / 2, (command - 176) % 2 == 0);
        return;
      }
      if (command >= 186 && command <= 193) {
        // The leader commands pair up the same way, 186 to 193 covering four leaders.
        StepLeaderRating((command - 186) / 2, (command - 186) % 2 == 0);
        return;
      }
      // Every number from 99 to 200 has its case above; the rest are not the editor's.
      return;
  }
}
