// The map editor screen: building it, its tools and their visibility, the map size commands,
// the elevation keys and the landmark dialog.
#include <algorithm>
#include <cmath>

#include "StringIds.h"
#include "app/WRApplication.h"
#include "editor/EditorDialogParts.h"
#include "editor/EditorMapPreview.h"
#include "editor/EditorState.h"
#include "editor/EditorStatusLine.h"
#include "editor/EditorTerrainPalette.h"
#include "editor/EditorToolPanel.h"
#include "editor/EditorValueLabel.h"
#include "editor/EditorZonePanel.h"
#include "framework/core/GErrorLog.h"
#include "framework/core/GString255.h"
#include "framework/core/GString63.h"
#include "framework/core/Quorl.h"
#include "framework/kernel/GKernel.h"
#include "framework/ui/GLabel.h"
#include "framework/ui/GPictureView.h"
#include "framework/ui/GStripButton.h"
#include "framework/ui/GTextEntry.h"
#include "framework/ui/GViewHost.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleBase.h"
#include "game/battle/Campaign.h"
#include "game/battle/ReinforcementGroup.h"
#include "game/battle/VictoryFlag.h"
#include "game/map/Landmark.h"
#include "game/map/Map.h"
#include "game/units/Unit.h"

namespace {

constexpr const char* kMapScreenSource = "EditorMapScreen";
// Each press of a width or height button moves the value 80 metres, and a grow rounds down to a
// multiple of 80: 1230 + 80 = 1310, less 1310 % 80 = 30, gives 1280.
constexpr int32_t kSizeStep = 80;
// Copied into maxMapTiles at the end of MapEditScreen. StepMapSize caps growth at 20 times it,
// which is 4000 in a battle and 3000 in an operation.
constexpr int32_t kMaxTilesBattle = 200;
constexpr int32_t kMaxTilesOperation = 150;
// "Buildings on uneven ground ... cannot stand.": YES goes on with command 199 (OK) or 200 (3-D).
constexpr int32_t kAlertBuildingsLostOnOk = 29;
// AskBeforeLosingBuildings picks this alert or the one above from its view3D argument.
constexpr int32_t kAlertBuildingsLostIn3D = 30;

using EditorDialogParts::Button;

}  // namespace

// Fails fatally without the root or main view. It closes any earlier screen and hides the main
// view before building this one. Several of the pointers it stores are reset by
// CloseMapEditScreen, and the tool, elevation and resize methods check them, so those methods do
// nothing until this has run.
void EditorState::MapEditScreen() {
  if (rootView == nullptr || mainView == nullptr) FatalError(__LINE__, kMapScreenSource);
  CloseScreen();
  mainView->SetVisible(0);
  screenView = new GView();
  GViewHost* host = GViewHost::Current();
  // Without a current host the background is pixel value 0.
  screenView->SetBackColor(host != nullptr ? static_cast<uint16_t>(host->RGBToPixel(35, 0, 0)) : 0);
  screenView->Place(rootView, 0, 0, rootView->Width(), rootView->Height());
  auto* panel = new GPictureView();
  panel->Init(screenView, 0, 128, 10014);
  auto* hint = new GLabel();
  hint->InitWithResource(screenView, 0, 150, 280, 1640);
  hint->SetFont(1);
  hint->SetAlignment(0);
  hint->SetFill(0);
  Button(screenView, 0, 0, 136, 11101, 0, 152);
  Button(screenView, 0, 36, 137, 10012, 0, 152);
  // Both elevation buttons sit at the same spot. SetToolMode and ShowElevation show at most one of
  // them at a time.
  elevationShowButton = Button(screenView, 4, 74, 141, 10028, 5, 150);
  elevationShowButton->SetVisible(0);
  elevationHideButton = Button(screenView, 4, 74, 142, 10029, 5, 150);
  toolPanel = new EditorToolPanel(*this);
  toolPanel->Setup(screenView);
  auto* widthLabel = new GLabel();
  widthLabel->InitWithResource(screenView, 0, 109, 44, 890);
  widthLabel->SetFill(0);
  // With no battle or map, both size fields open at 0 m.
  const Map* map = CurrentBattle() != nullptr ? CurrentBattle()->map : nullptr;
  const double widthMetres = map != nullptr ? map->size.worldWidth : 0.0;
  const double heightMetres = map != nullptr ? map->size.worldHeight : 0.0;
  auto* widthField = new EditorValueLabel();
  // Rounds to the nearest metre: 1999.6 becomes 2000.
  widthField->Setup(screenView, 44, 112, 39, static_cast<int32_t>(widthMetres + 0.5), "m");
  mapWidthControl = widthField;
  // Commands 146 and 147 grow and shrink the width, and 148 and 149 do the same for the height.
  // The operation parameters walk runs these same numbers. Holding a button repeats it.
  Button(screenView, 84, 107, 146, 10024, 5, -1)->SetAutoRepeat(150);
  Button(screenView, 104, 107, 147, 10025, 5, -1)->SetAutoRepeat(150);
  auto* heightLabel = new GLabel();
  // Wide enough for "Height:" in our font, up to the value beside it (33 pixels cut the t).
  heightLabel->InitWithResource(screenView, 143, 109, 46, 891);
  heightLabel->SetFill(0);
  auto* heightField = new EditorValueLabel();
  heightField->Setup(screenView, 190, 112, 39, static_cast<int32_t>(heightMetres + 0.5), "m");
  mapHeightControl = heightField;
  Button(screenView, 230, 107, 148, 10024, 5, -1)->SetAutoRepeat(150);
  Button(screenView, 250, 107, 149, 10025, 5, -1)->SetAutoRepeat(150);
  Button(screenView, 185, 0, 143, 10060, 0, 151);
  // A four-way pad with commands 152 to 155. i = 0 is top middle at (215, 35), 1 is right at (245,
  // 50), 2 is bottom at (215, 65) and 3 is left at (185, 50).
  static constexpr int32_t kColumn[4] = {1, 2, 1, 0};
  static constexpr int32_t kRow[4] = {0, 1, 2, 1};
  for (int32_t i = 3; i >= 0; --i) {
    Button(screenView, 185 + 30 * kColumn[i], 35 + 15 * kRow[i], 152 + i, static_cast<int16_t>(10020 + i), 5, -1)
        ->SetAutoRepeat(250);
  }
  // The two palette page buttons share one panel, so SetToolMode shows or hides them together.
  paletteButtonPanel = new GView();
  paletteButtonPanel->SetNoFill(1);
  paletteButtonPanel->Place(screenView, 0, 184, 122, 25);
  paletteBackButton = Button(paletteButtonPanel, 0, 0, 150, 10026, 2, -1);
  paletteForwardButton = Button(paletteButtonPanel, 61, 0, 151, 10027, 2, -1);
  statusLine = new EditorStatusLine(*this);
  statusLine->Setup(screenView);
  terrainPalette = new EditorTerrainPalette(*this);
  terrainPalette->Setup(screenView);
  zonePanel = new EditorZonePanel(*this);
  zonePanel->Setup(screenView);
  // The zone panel is hidden until SetToolMode selects mode 2.
  zonePanel->SetVisible(0);
  mapView = new EditorMapPreview(*this);
  mapView->Setup(screenView, CurrentBattle() != nullptr ? CurrentBattle()->map : nullptr);
  // StepMapSize reads this limit, so it must be set before any size command runs.
  maxMapTiles = AppOperation() != nullptr ? kMaxTilesOperation : kMaxTilesBattle;
}

// The grids are written back first. Only if that succeeds, and the map is still the current
// battle's, is the map replaced by a rebuilt copy. The old map is deleted only when a rebuilt one
// exists; otherwise it stays and the failure is logged.
void EditorState::CloseMapEditScreen() {
  if (mapView != nullptr) {
    BattleBase* edited = CurrentBattle();
    if (!mapView->CommitToMap()) {
      GErrorLog::LogError("Map editor: the map refused the grids");
    } else if (edited != nullptr && edited->map != nullptr && edited->map == mapView->GetMap()) {
      // The grids make tiles alone. The map a file of them gives has its buildings too, so
      // saved now it would be stored otherwise than when saved again after opening.
      if (Map* rebuilt = edited->map->RebuiltFromStoredForm()) {
        delete edited->map;
        edited->map = rebuilt;
      } else {
        GErrorLog::LogError("Map editor: the map was not read back");
      }
    }
  }
  CloseLandmarkDialog();
  DeleteRandomMapDialog();
  // With these pointers cleared, SetToolMode, ResizeMap, RaiseLowerMap and the elevation keys
  // return early until the screen is built again.
  mapView = nullptr;
  terrainPalette = nullptr;
  zonePanel = nullptr;
  statusLine = nullptr;
  toolPanel = nullptr;
  paletteButtonPanel = nullptr;
  paletteBackButton = nullptr;
  paletteForwardButton = nullptr;
  elevationShowButton = nullptr;
  elevationHideButton = nullptr;
  mapWidthControl = nullptr;
  mapHeightControl = nullptr;
  CloseScreen();
}

// Returns true only when the alert was shown, so the caller should hold back the OK or 3-D step.
// It returns false with no app, no map or a running preview, and when no building would be lost.
bool EditorState::AskBeforeLosingBuildings(bool view3D) {
  if (app_ == nullptr || mapView == nullptr || mapView->GetMap() == nullptr || previewRunning != 0) return false;
  const int32_t lost =
      mapView->Grids().BuildingsLostOnCommit(*mapView->GetMap(), mapView->GetWidthInTiles(), mapView->GetHeightInTiles());
  if (lost <= 0) return false;
  GString255 count;
  count.AppendNumber(lost);
  // One lost building gives "1" and the singular text; three give "3" and the plural text.
  count.AppendResource(lost == 1 ? kStrMapBuildingRemoved : kStrMapBuildingsRemoved);
  app_->ShowAlert(view3D ? kAlertBuildingsLostIn3D : kAlertBuildingsLostOnOk, &count);
  return true;
}

// The mode is stored even when no map view exists. Mode 0 shows the palette and its buttons, and
// mode 2 shows the zone panel. Mode 1 hides both elevation buttons; any other mode shows the one
// that matches the current display. For example, mode 2 with elevation shown gives no palette, the
// zone panel, and the hide button.
void EditorState::SetToolMode(int32_t mode) {
  toolMode = mode;
  if (mapView == nullptr) return;
  if (toolPanel != nullptr) toolPanel->Invalidate();
  RedrawStatusLine();
  mapView->Invalidate();
  const uint8_t painting = mode == 0 ? 1 : 0;
  if (paletteButtonPanel != nullptr) paletteButtonPanel->SetVisible(painting);
  if (terrainPalette != nullptr) terrainPalette->SetVisible(painting);
  if (zonePanel != nullptr) zonePanel->SetVisible(mode == 2 ? 1 : 0);
  const bool shows = mapView->ShowsElevation();
  if (elevationShowButton != nullptr) elevationShowButton->SetVisible(mode != 1 && !shows ? 1 : 0);
  if (elevationHideButton != nullptr) elevationHideButton->SetVisible(mode != 1 && shows ? 1 : 0);
}

void EditorState::ShowElevation(bool show) {
  if (mapView == nullptr) return;
  // The button pair is flipped to match before the view changes its display.
  if (elevationShowButton != nullptr) elevationShowButton->SetVisible(show ? 0 : 1);
  if (elevationHideButton != nullptr) elevationHideButton->SetVisible(show ? 1 : 0);
  mapView->SetShowElevation(show);
}

// Moves one dimension by 80 metres and resizes the map. An operation's even attacker edge runs the
// attack along the width. Along the attack, growth stops at 5000. Across it, growth stops at 20 ×
// maxMapTiles. In a battle the area is also capped: width 2480 × height 2000 = 4,960,000 passes,
// but 2560 × 2000 is refused.
void EditorState::StepMapSize(bool width, bool grow) {
  GControl* field = width ? mapWidthControl : mapHeightControl;
  GControl* other = width ? mapHeightControl : mapWidthControl;
  if (field == nullptr) return;
  const int32_t value = GetControlValue(field);
  const Campaign* operation = AppOperation();
  // The attack runs along the width from the West or East, along the height from the North
  // or South.
  const bool alongAttack =
      operation != nullptr && ((operation->attackerEdge % 2 == 0) == width);
  int32_t next = value;
  if (grow) {
    const int64_t candidate = value + kSizeStep;
    bool allowed;
    if (alongAttack) {
      allowed = candidate <= 5000;
    } else if (operation != nullptr) {
      allowed = candidate <= 20LL * maxMapTiles;
    } else {
      const int64_t otherValue = other != nullptr ? GetControlValue(other) : 0;
      allowed = candidate <= 20LL * maxMapTiles && candidate * otherValue <= 5000000LL;
    }
    if (!allowed) return;
    next = value + kSizeStep;
    next -= next % kSizeStep;
  } else {
    // The floor is checked before the step. Along the attack, 1280 steps to 1200 and the next
    // press does nothing.
    if (value <= (alongAttack ? 1200 : 300)) return;
    next = value - kSizeStep;
  }
  StepCounter(field, next - value, true);
  // The operation parameters commit walks the size from code: a held Shift is not the walk's.
  ResizeMap(sizeWalk_ == 0 && gKernel != nullptr && gKernel->IsShiftDown());
}

// Converts the two metre fields to tiles and resizes the preview. With shift, the grids and the
// objects on them move by the change in tiles. A width change takes precedence, since size steps
// change one dimension at a time. While suppressRedraw is set, the view is neither scrolled nor
// redrawn.
void EditorState::ResizeMap(bool shift) {
  if (mapView == nullptr || mapWidthControl == nullptr || mapHeightControl == nullptr) return;
  const int32_t oldWidth = mapView->GetWidthInTiles();
  const int32_t oldHeight = mapView->GetHeightInTiles();
  mapView->SetSizeInTiles(EditorMapGrids::TilesFor(GetControlValue(mapWidthControl)),
                          EditorMapGrids::TilesFor(GetControlValue(mapHeightControl)));
  if (shift) {
    const int32_t newWidth = mapView->GetWidthInTiles();
    const int32_t newHeight = mapView->GetHeightInTiles();
    mapView->Grids().ShiftForResize(oldWidth, oldHeight, newWidth, newHeight);
    // What stands on the ground moves with it, along the one side the grids moved.
    if (newWidth != oldWidth) {
      ShiftEditedObjects(newWidth - oldWidth, 0);
    } else {
      ShiftEditedObjects(0, newHeight - oldHeight);
    }
  }
  if (suppressRedraw != 0) return;
  mapView->Scroll(0, 0);
  mapView->Invalidate();
}

// Landmarks move in tiles; cameras, units, arrival points and flags move in world units, tiles ×
// Map::kTileSize. Both sides' camera positions move.
void EditorState::ShiftEditedObjects(int32_t tilesX, int32_t tilesY) {
  if (tilesX == 0 && tilesY == 0) return;
  const float dx = static_cast<float>(tilesX) * Map::kTileSize;
  const float dy = static_cast<float>(tilesY) * Map::kTileSize;
  if (Map* map = mapView != nullptr ? mapView->GetMap() : nullptr) {
    // Landmarks pushed off the map are dropped when the grids go back into it.
    GObjectGroup& landmarks = map->objects.landmarks;
    for (int32_t i = 0; i < landmarks.Count(); ++i) {
      auto* landmark = static_cast<Landmark*>(landmarks.GetItem(i));
      landmark->tileX += tilesX;
      landmark->tileY += tilesY;
    }
    for (int32_t side = 0; side < 2; ++side) {
      map->camera.x[side] += dx;
      map->camera.y[side] += dy;
    }
  }
  BattleBase* base = CurrentBattle();
  if (base == nullptr) return;
  // A unit at (0, 0) has no place yet, nor has an arrival point there, and a flag none along an
  // axis where it stands at 0 or below: the placement pass gives them one. A unit or flag pushed
  // off the map is placed anew by it too; an arrival point stays at the edge it was pushed over.
  for (int32_t i = 0; i < base->UnitCount(); ++i) {
    Unit* unit = base->UnitAt(i);
    if (unit == nullptr || (unit->x == 0.0f && unit->y == 0.0f)) continue;
    unit->x += dx;
    unit->y += dy;
  }
  // Arrival points and flags are moved only when editing a battle, not an operation.
  Battle* battle = AppOperation() == nullptr ? AppBattle() : nullptr;
  if (battle == nullptr) return;
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t g = 0; g < battle->reinforcements[side].Count(); ++g) {
      ReinforcementGroup* group = battle->GroupAt(side, g);
      if (group == nullptr || (group->entryX == 0.0f && group->entryY == 0.0f)) continue;
      // Clamped at the edge: an entryX of 10 moved by -40 becomes 0, not -30.
      group->entryX = std::max(group->entryX + dx, 0.0f);
      group->entryY = std::max(group->entryY + dy, 0.0f);
    }
  }
  for (int32_t i = 0; i < battle->flags.Count(); ++i) {
    VictoryFlag* flag = battle->FlagAt(i);
    if (flag == nullptr) continue;
    // Each axis is checked apart, so a flag at x = 0 keeps that x while its y moves.
    if (flag->x > 0.0f) flag->x += dx;
    if (flag->y > 0.0f) flag->y += dy;
  }
}

void EditorState::RaiseLowerMap(bool raise) {
  // Works only in tool mode 1, the mode that hides both elevation buttons.
  if (toolMode != 1 || mapView == nullptr) return;
  mapView->Grids().RaiseLower(raise);
  mapView->Invalidate();
}

// '+' or '=' raises and '-' lowers; any other key is ignored. With Alt, the whole map is raised or
// lowered, which needs tool mode 1. Otherwise, the tool level steps within the grid limits, so '+'
// at the highest level changes nothing. The status line is redrawn to show the level.
void EditorState::HandleElevationKey(uint8_t key, bool alt) {
  if (mapView == nullptr || previewRunning != 0) return;
  const bool up = key == '+' || key == '=';
  if (!up && key != '-') return;
  if (alt) {
    RaiseLowerMap(up);
    return;
  }
  const int32_t level = up ? std::min<int32_t>(elevationLevel + 1, EditorMapGrids::kHighestToolLevel)
                           : std::max<int32_t>(elevationLevel - 1, EditorMapGrids::kLowestToolLevel);
  elevationLevel = static_cast<int8_t>(level);
  RedrawStatusLine();
}

int32_t EditorState::GetPaletteCode() const { return terrainPalette != nullptr ? terrainPalette->SelectedCode() : 0; }

// Without a zone panel, choice 6 is mapped.
int32_t EditorState::GetZoneValue() const { return ZoneValueForChoice(zonePanel != nullptr ? zonePanel->Selected() : 6); }

void EditorState::RedrawStatusLine() {
  if (statusLine != nullptr) statusLine->Invalidate();
}

// Fails fatally without a root view and returns if there is no map. Any open landmark dialog is
// replaced. The column and row are stored for CommitLandmarkName after the modal dialog opens. The
// label pair is added only when the spot already has a name.
void EditorState::NameLandmark(int32_t column, int32_t row) {
  if (rootView == nullptr) FatalError(__LINE__, kMapScreenSource);
  if (mapView == nullptr || mapView->GetMap() == nullptr) return;
  CloseLandmarkDialog();
  auto* dialog = new GPictureView();
  dialog->Init(rootView, -1, -1, 11270);
  landmarkDialog = dialog;
  auto* ok = Button(dialog, 518, 15, 156, 11251, 6, -1);
  ok->MakeDefault();
  Button(dialog, 518, 53, 157, 11252, 6, -1);
  auto* entry = new GTextEntry();
  entry->Init(dialog, 224, 41, 31, 1, 1, 0);
  nameEntry = entry;
  GString63 name;
  mapView->GetMap()->GetLandmarkNameAt(column, row, name);
  // A longer name is shown cut; the landmark keeps it unless OK is pressed.
  entry->AppendText(&name);
  dialog->BeginModal();
  // The name takes the keys from the first one typed.
  if (GViewHost* host = GViewHost::Current()) host->FocusView(entry);
  landmarkX = column;
  landmarkY = row;
  if (name.Length() == 0) return;
  // The first label, black, is one pixel below and right of the second, so it draws as the text's
  // shadow.
  const int32_t shadowAndText[2][2] = {{225, 69}, {224, 68}};
  for (int32_t i = 0; i < 2; ++i) {
    auto* label = new GLabel();
    label->InitWithResource(dialog, shadowAndText[i][0], shadowAndText[i][1], 250, 1600);
    label->SetFill(0);
    label->SetFont(1);
    if (i == 0) label->SetColor(0, 0, 0);
  }
}

// Writes whatever is in the entry, empty or not, to the stored column and row. The preview is
// redrawn only when that spot is on the map. The dialog closes in every case, even when nothing
// was written.
void EditorState::CommitLandmarkName() {
  auto* entry = dynamic_cast<GTextEntry*>(nameEntry);
  if (entry != nullptr && mapView != nullptr && mapView->GetMap() != nullptr) {
    GString63 name;
    entry->GetText(&name);
    mapView->GetMap()->SetLandmark(landmarkX, landmarkY, name);
    if (mapView->IsOnMap(landmarkX, landmarkY)) mapView->Invalidate();
  }
  CloseLandmarkDialog();
}

void EditorState::CloseLandmarkDialog() {
  // Cleared first so that a later commit finds no entry and writes nothing.
  nameEntry = nullptr;
  SafeDelete(landmarkDialog);
}
