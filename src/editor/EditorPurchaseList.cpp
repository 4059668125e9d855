/*
 * Shows and edits one side's purchased units for the arrival slot the editor currently has
 * selected. On setup it takes that side's units out of the battle: the starting force goes to slot
 * 0 and reinforcement group k to slot k + 1, with each group's arrival data copied into the
 * editor's slots. Removing a row deletes the unit together with its deeper formation rows and any
 * linked half. Riders of removed carriers are unplaced, and references to the deleted units are
 * dropped. UpdatePoints refreshes the spent totals and, in purchase-only mode, colours any
 * category over its limit red.
 */
#include "editor/EditorPurchaseList.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/EditorState.h"
#include "editor/EditorUnitDataPanel.h"
#include "editor/EditorValueLabel.h"
#include "framework/core/GString15.h"
#include "framework/core/GString255.h"
#include "framework/ui/GViewHost.h"
#include "framework/core/GErrorLog.h"
#include "game/battle/BattleBase.h"
#include "game/battle/ReinforcementGroup.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/draw/UnitNames.h"

void EditorPurchaseList::Setup(GView* parent, int32_t x, int32_t y, int32_t width) {
  EditorUnitList::Setup(parent, x, y, width);
  MoveBattleUnitsIn();
}

// The rows follow the editor's current arrival slot, so changing the slot changes the list without
// copying.
GObjectGroup& EditorPurchaseList::Shown() const { return state_.PurchaseList(Side(), state_.GetArrivalSlot()); }

// Only units whose axis status matches this list's flag move. In purchase-only mode every group
// goes to slot 0. Otherwise, groups past kSlots all land in the last slot and keep none of their
// own arrival data. All slots are reset before being filled.
void EditorPurchaseList::MoveBattleUnitsIn() {
  const int32_t side = Side();
  const bool axis = axisFlag != 0;
  BattleBase* base = state_.CurrentBattle();
  if (base == nullptr) return;
  // A side of any size is moved in whole: the limit applies to buying, not to opening.
  auto moveSide = [&](GGroup& from, GObjectGroup& into) {
    // The index advances only past kept units, because a removal shifts the next unit into index
    // i.
    for (int32_t i = 0; i < from.Count();) {
      auto* unit = static_cast<Unit*>(from.GetItem(i));
      if (unit->IsAxis() != axis) {
        ++i;
        continue;
      }
      from.RemoveAt(i, false);
      into.Append(unit);
    }
  };
  moveSide(base->units, state_.PurchaseList(side, 0));
  for (int32_t slot = 1; slot <= EditorState::kSlots; ++slot) state_.ResetSlot(side, slot - 1);
  GObjectGroup& groups = base->reinforcements[side];
  if (groups.Count() > EditorState::kSlots && state_.purchaseOnly == 0) {
    GErrorLog::LogError(("Reinforcement groups past the fifth of side " + std::to_string(side) +
                         " joined \"Reinforce 5\"").c_str());
  }
  for (int32_t k = 0; k < groups.Count(); ++k) {
    auto* group = static_cast<ReinforcementGroup*>(groups.GetItem(k));
    const int32_t slot = state_.purchaseOnly != 0 ? 0 : (k < EditorState::kSlots ? k + 1 : EditorState::kSlots);
    if (slot != 0 && k < EditorState::kSlots) {
      state_.Slot(side, slot - 1) = EditorState::ArrivalSlot{group->arrivalTurn, group->chance, group->entryX, group->entryY};
    }
    moveSide(group->units, state_.PurchaseList(side, slot));
  }
  // With no preset, the list opens on slot 0.
  if (state_.preset == 0) state_.SetArrivalSlot(0);
}

// In purchase-only mode, a unit nested at depth 1 or more cannot be removed; a beep is given
// instead. Following rows deeper than the removed unit go with it: from depths 0, 1, 1, 0,
// removing row 0 takes rows 0 to 2 and stops at the next 0.
void EditorPurchaseList::RemoveSelected() {
  GObjectGroup& list = Shown();
  if (selected < 0 || selected >= list.Count()) return;
  auto* unit = static_cast<Unit*>(list.GetItem(selected));
  if (state_.purchaseOnly != 0 && unit->purchaseDepth >= 1) {
    state_.AppBeep();
    return;
  }
  Unit* linked = unit->IsInfantry() ? static_cast<Infantry*>(unit)->linkedHalf : nullptr;
  const int32_t depth = unit->purchaseDepth;
  // The unit and the members of its formation that follow it.
  std::vector<Unit*> removed{unit};
  list.RemoveAt(selected, false);
  while (list.Count() > 0 && selected < list.Count() &&
         static_cast<Unit*>(list.GetItem(selected))->purchaseDepth > depth) {
    removed.push_back(static_cast<Unit*>(list.GetItem(selected)));
    list.RemoveAt(selected, false);
  }
  // The other half of a split squad goes too, from whichever list holds it, unless it was
  // among the members just removed.
  bool linkedRemoved = false;
  for (Unit* gone : removed) linkedRemoved = linkedRemoved || gone == linked;
  if (linked != nullptr && !linkedRemoved) {
    // All purchase slots of the side are searched, and the search stops at the first list holding
    // the linked half.
    for (int32_t slot = 0; slot < EditorState::kPurchaseSlots && !linkedRemoved; ++slot) {
      GObjectGroup& other = state_.PurchaseList(Side(), slot);
      if (other.Contains(linked)) {
        other.RemoveObject(linked, false);
        removed.push_back(linked);
        linkedRemoved = true;
      }
    }
  }
  // A rider whose carrier goes stood where the carrier stood (a storm boat's on the river,
  // where it could never move): it loses its place, (0, 0), as a unit just bought has none,
  // so the placement before saving or playing sets it down anew on its side's edge.
  for (int32_t slot = 0; slot < EditorState::kPurchaseSlots; ++slot) {
    GObjectGroup& held = state_.PurchaseList(Side(), slot);
    for (int32_t i = 0; i < held.Count(); ++i) {
      auto* rider = static_cast<Unit*>(held.GetItem(i));
      const Unit* carrier = rider->IsInfantry() ? static_cast<Infantry*>(rider)->carrier : nullptr;
      if (carrier == nullptr || std::find(removed.begin(), removed.end(), carrier) == removed.end()) continue;
      rider->x = 0.0f;
      rider->y = 0.0f;
    }
  }
  // Units are deleted only after every list has let go of them and the rider pass has compared
  // against them.
  for (Unit* gone : removed) delete gone;
  // The selection moves to the new last row, or to -1 when the list is empty.
  if (list.Count() == 0) {
    selected = -1;
  } else if (selected >= list.Count()) {
    selected = list.Count() - 1;
  }
  // References to the deleted units go, from every unit the side still holds in any slot.
  GObjectGroup remaining;
  // The set is made not to own its units and emptied with DeleteAll(false), so only the set itself
  // is cleared.
  remaining.Init();
  remaining.SetOwnsMembers(false);
  for (int32_t slot = 0; slot < EditorState::kPurchaseSlots; ++slot) remaining.AppendGroup(state_.PurchaseList(Side(), slot));
  for (int32_t i = 0; i < remaining.Count(); ++i) static_cast<Unit*>(remaining.GetItem(i))->DropDeadReferences(remaining);
  remaining.DeleteAll(false);
  rowCount = list.Count();
  // When the removal leaves the top row past the end, the list pages back.
  if (rowCount <= topRow) StepPage(false);
  UpdatePoints();
}

void EditorPurchaseList::UpdatePoints() {
  // Slots 0 to 5 hold the six category costs, and slot 6 holds their sum.
  const std::array<int32_t, 6> totals = state_.SideCosts(Side());
  int32_t spent[7] = {};
  for (int32_t i = 0; i < 6; ++i) {
    spent[i] = totals[static_cast<size_t>(i)];
    spent[6] += totals[static_cast<size_t>(i)];
  }
  for (int32_t i = 0; i < 7; ++i) {
    EditorValueLabel* label = state_.spentLabels[static_cast<size_t>(i)];
    if (label != nullptr) label->SetLabelValue(spent[i]);
    EditorValueLabel* limit = state_.limitLabels[static_cast<size_t>(i)];
    if (state_.purchaseOnly == 0 || label == nullptr || limit == nullptr) continue;
    // Over the limit both labels turn red (255, 0, 0); otherwise they are pale blue (200, 200,
    // 255).
    const bool over = EditorState::GetControlValue(limit) < spent[i];
    label->SetColor(over ? 255 : 200, over ? 0 : 200, over ? 0 : 255);
    limit->SetColor(over ? 255 : 200, over ? 0 : 200, over ? 0 : 255);
  }
  rowCount = Shown().Count();
  Invalidate();
}

Unit* EditorPurchaseList::UnitAt(int32_t row) const {
  GObjectGroup& list = Shown();
  if (row < 0 || row >= list.Count()) return nullptr;
  return static_cast<Unit*>(list.GetItem(row));
}

void EditorPurchaseList::Draw() {
  EditorUnitList::Draw();
  // The band is drawn only when the selected row is on the current page.
  if (selected >= topRow && selected < topRow + rowsPerPage) {
    GViewHost* host = GViewHost::Current();
    const auto band = static_cast<uint16_t>(host != nullptr ? host->RGBToPixel(155, 155, 0) : 0);
    FillRect(GRect{0, (selected - topRow) * kRowHeight, Width(), (selected - topRow) * kRowHeight + kRowHeight}, band);
  }
  GObjectGroup& list = Shown();
  rowCount = list.Count();
  GString255 text;
  for (int32_t row = topRow; row < rowCount && row < topRow + rowsPerPage; ++row) {
    const auto* unit = static_cast<const Unit*>(list.GetItem(row));
    const Rgb colour = RowColour(unit->GetPurchaseCode());
    const int32_t y = (row - topRow) * kRowHeight + 10;
    if (!unit->IsInanimate()) {
      // Values a stored unit may carry outside the tables are shown at their nearest end.
      const int32_t nationality = std::clamp(unit->nationalityCode, 0, 18);
      const int32_t rating = std::clamp(unit->GetRating(), 0, 5);
      text.LoadResource(static_cast<uint32_t>(5100 + nationality));
      DrawText(&text, 2, y, -1, 1, colour.r, colour.g, colour.b);
      text.LoadResource(static_cast<uint32_t>(1050 + rating));
      DrawText(&text, 30, y, -1, 1, colour.r, colour.g, colour.b);
    }
    text.Clear();
    UnitNames::Append(*unit, text, true);
    // Indent by depth: 0 to 3 gives x = 57, 74, 91 or 108.
    const int32_t depth = std::clamp<int32_t>(unit->purchaseDepth, 0, 3);
    DrawText(&text, depth * 17 + 57, y, -1, 1, colour.r, colour.g, colour.b);
    text.AssignNumber(static_cast<int32_t>(unit->GetPurchaseCost()));
    DrawText(&text, Width() - 2, y, 1, 1, colour.r, colour.g, colour.b);
  }
}

// A click on an empty row clears the selection. In purchase-only mode a double click does nothing
// more. A double click with Shift and Control sets the unit's nationality to the editor's force
// code; a plain double click issues command 166.
void EditorPurchaseList::MouseDown(int32_t, int32_t y, uint8_t doubleClick, uint8_t shift, uint8_t control) {
  const int32_t row = RowAt(y);
  selected = UnitAt(row) != nullptr ? row : -1;
  Invalidate();
  if (doubleClick == 0 || state_.purchaseOnly != 0) return;
  if (shift != 0 && control != 0) {
    if (Unit* unit = UnitAt(selected)) unit->nationalityCode = state_.GetForceCode();
    return;
  }
  DoCommand(166);
}

void EditorPurchaseList::MouseMoved(int32_t, int32_t y) {
  // Hovering shows the unit under the pointer, or nothing over an empty row.
  if (state_.unitDataPanel != nullptr) state_.unitDataPanel->ShowUnit(UnitAt(RowAt(y)));
}

void EditorPurchaseList::MouseLeft() {
  if (state_.unitDataPanel != nullptr) state_.unitDataPanel->ShowUnit(nullptr);
}
