// The unit editing screen over the purchase screen: one bought unit's ammunition, exit
// eligibility, experience and name, and for infantry its suppression, fatigue, special
// weapons and leader ratings, written into the unit only on OK.
#include <algorithm>
#include <array>
#include <vector>

#include "StringIds.h"
#include "editor/EditorPurchaseList.h"
#include "editor/EditorState.h"
#include "editor/EditorUnits.h"
#include "editor/EditorValueLabel.h"
#include "framework/core/GString15.h"
#include "framework/core/GString255.h"
#include "framework/core/Quorl.h"
#include "framework/ui/GLabel.h"
#include "framework/ui/GPopup.h"
#include "framework/ui/GStripButton.h"
#include "framework/ui/GTextEntry.h"
#include "framework/ui/GViewHost.h"
#include "game/battle/Battle.h"
#include "game/units/tables/Hack.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/tables/Names.h"
#include "game/units/tables/UnitCodes.h"
#include "game/units/vehicle/Vehicle.h"
#include "game/units/tables/WeaponData.h"
#include "game/units/draw/UnitNames.h"

namespace {

// Indexes unit->ammo, the shown flags and the value labels alike. Each type t has its own arrow
// commands (176 + 2t and the next) and, from type 1 on, the row label 941 + t.
constexpr int32_t kAmmoTypes = 5;
constexpr int32_t kUnitEditScreenRepeatMs = 120;
// Written as the anti-tank weapon of every Allied squad that has the anti-tank popup, when OK is
// pressed.
constexpr int32_t kAlliedAntitankWeapon = 49;
// Popup item i of the Axis anti-tank type stands for weapon id kFirstPanzerfaust + i, so the three
// items map to 52, 53 and 54.
constexpr int32_t kFirstPanzerfaust = 52;
// Indexed by the suppression popup's item 0..4. The popup opens on band - 1, so bands 0 and 1 both
// open on item 0 and write 0.0 if OK is pressed.
constexpr float kSuppressionOf[5] = {0.0f, 52.8f, 88.0f, 156.0f, 260.0f};
// Indexed by the fatigue popup's item 0..3; the infantry's fatigue level is then worked out again
// from the value chosen.
constexpr float kFatigueOf[4] = {0.0f, 90.0f, 190.0f, 400.0f};

GPopup* UnitEditScreenPopup(GView* parent, int32_t x, int32_t y, const std::vector<int32_t>& strings, int32_t current) {
  return Editor::MakePopup(parent, x, y, strings, current, -1);
}

// The items "0" to "n - 1".
std::vector<int32_t> Numbers(int32_t n) {
  std::vector<int32_t> out;
  // Item i is the number i, so GetCurrentItem gives back the chosen count directly, as the charge
  // and anti-tank popups read it.
  for (int32_t i = 0; i < n; ++i) out.push_back(-i - 1);
  return out;
}

// Adds two auto-repeating buttons 20 pixels apart: the first sends moreCommand and the second
// moreCommand + 1, e.g. commands 180 and 181 for ammunition type 2.
void Arrows(GView* parent, int32_t x, int32_t y, int32_t moreCommand) {
  for (int32_t i = 0; i < 2; ++i) {
    auto* button = new GStripButton();
    button->IStripButton(parent, x + 20 * i, y, moreCommand + i, static_cast<int16_t>(10024 + i), 5);
    button->SetAutoRepeat(kUnitEditScreenRepeatMs);
  }
}

bool IsAmericanSquad(const Infantry& infantry) { return !infantry.IsAxis() && KindGroup(infantry.nationalityCode) == 1; }

}  // namespace

void EditorState::UnitEditScreen() {
  // Opens only once: while unitEditView exists, a second call does nothing.
  if (screenView == nullptr || rootView == nullptr || unitEditView != nullptr) return;
  EditorPurchaseList* list = GetCurrentPurchaseList();
  Unit* unit = list != nullptr ? list->UnitAt(list->selected) : nullptr;
  if (unit == nullptr || (!unit->IsInfantry() && !unit->IsVehicle())) return;
  auto* infantry = unit->IsInfantry() ? static_cast<Infantry*>(unit) : nullptr;
  // The purchase screen is hidden while this screen is up; CloseUnitEditScreen shows it again.
  screenView->SetVisible(0);
  // Clears the controls of any earlier unit. CloseUnitEditScreen decides what to write by whether
  // each popup pointer is null, so stale pointers would write a vehicle's unit as if it were a
  // squad.
  unitEdit = UnitEditControls{};
  unitEdit.unit = unit;
  unitEditView = new GView();
  unitEditView->SetBackColor(screenView->GetBackColor());
  unitEditView->Place(rootView, -1, -1, 640, 480);
  GView* view = unitEditView;
  auto* ok = new GStripButton();
  ok->IStripButton(view, 530, 0, 173, 11101, 0);
  ok->SetClickSound(151);
  auto* cancel = new GStripButton();
  cancel->IStripButton(view, 390, 0, 174, 11103, 0);
  cancel->SetClickSound(151);
  GString255 text;
  UnitNames::Append(*unit, text, true);
  auto* title = new GLabel();
  title->InitWithText(view, 0, 0, 200, text.CStr());
  title->SetFill(0);

  // Which ammunition types the unit's main weapon takes.
  int32_t weapon = WeaponData::kNone;
  int32_t weaponType = 0;
  unit->QueryWeapon(0, weapon, weaponType);
  const bool hasWeapon = weapon != WeaponData::kNone && gWeapons.IsValid(weapon);
  std::array<bool, kAmmoTypes> shown{};
  if (!hasWeapon) {
    // With no weapon, only infantry gets the first row.
    shown[0] = infantry != nullptr;
  } else {
    const WeaponData record = gWeapons[weapon];
    // An ammunition mix row outside the table is held to its first or last row.
    const int32_t row = std::clamp(unit->GetAmmoMixRow(), 0, WeaponData::kMixRows - 1);
    const int32_t armourPiercing = record.MixPercent(row, 0);
    const int32_t smoke = record.MixPercent(row, 1);
    const bool hollowCharge = record.ShotType() == WeaponData::kShotHollowCharge;
    // Example: a mix of 60 percent armour-piercing without hollow charge shows types 0 and 1 (type
    // 0 only if weaponType is not 1) and hides type 3.
    shown[0] = armourPiercing < 100 && weaponType != 1;
    shown[1] = armourPiercing > 0 && !hollowCharge;
    shown[2] = record.MixCount(row) != 0;
    shown[3] = armourPiercing > 0 && hollowCharge;
    shown[4] = smoke > 0 && !(infantry != nullptr && weaponType == 5);
  }
  // A stored unit may carry rounds of a type its weapon does not show: its row shows them.
  for (int32_t t = 0; t < kAmmoTypes; ++t) shown[static_cast<size_t>(t)] = shown[static_cast<size_t>(t)] || unit->ammo[static_cast<size_t>(t)] != 0;
  if (unit->IsVehicle()) {
    // A vehicle's maximum comes from its class load. Infantry's load is scaled by weapon type:
    // weaponType 5 takes four loads, types 2 and 3 two loads, any other type 1.5 loads truncated,
    // so a load of 7 gives 10.
    unitEdit.maxAmmo = static_cast<Vehicle*>(unit)->TrueClass().AmmoLoad();
  } else {
    const int32_t load = infantry->Data().AmmoLoad();
    unitEdit.maxAmmo = weaponType == 5 ? load * 4 : (weaponType == 2 || weaponType == 3) ? load * 2 : static_cast<int32_t>(static_cast<float>(load) * 1.5f);
  }
  text.LoadResource(kStrAmmunitionMax);
  text.AppendNumber(unitEdit.maxAmmo);
  text.AppendCString(")");
  // Wide enough for the text with a maximum of four digits: it would be cut at its closing
  // parenthesis in 120 pixels, and nothing stands to its right before the experience label.
  auto* heading = new GLabel();
  heading->InitWithText(view, 10, 51, 200, text.CStr());
  heading->SetFill(0);
  // Counts only shown rows, so the visible rows stack with no gaps. Hidden labels are still made
  // and kept, so ammoLabels always holds all five.
  int32_t row = 0;
  for (int32_t t = 0; t < kAmmoTypes; ++t) {
    auto* value = new EditorValueLabel();
    // The third shown row stands at y = 81 + 60 = 141, whatever type it is.
    const int32_t y = 81 + 30 * row;
    value->Setup(view, 130, y + 2, 50, unit->ammo[static_cast<size_t>(t)], nullptr);
    unitEdit.ammoLabels[static_cast<size_t>(t)] = value;
    unitEdit.ammoShown[static_cast<size_t>(t)] = shown[static_cast<size_t>(t)];
    if (!shown[static_cast<size_t>(t)]) {
      value->SetVisible(0);
      continue;
    }
    const bool smallArms = t == 0 && (!hasWeapon || weaponType == 0 || weaponType == 7);
    // Type 0 is labelled 940 for small arms (no weapon, or weaponType 0 or 7) and 941 otherwise;
    // types 1 to 4 use 942 to 945.
    Editor::MakeLabel(view, 20, y, 110, static_cast<int16_t>(t == 0 ? (smallArms ? 940 : 941) : 941 + t));
    Arrows(view, 190, y, 176 + 2 * t);
    ++row;
  }

  // Exit points: only in a battle that gives the unit's side exit points.
  const Battle* battle = AppBattle();
  // Exit points are offered only in a single battle, not inside an operation, and only when the
  // battle scores exits for this unit's side.
  const bool exits = AppOperation() == nullptr && battle != nullptr &&
                     battle->exitScoring[unit->GetSideIndex() & 1] != 0;
  GLabel* exitLabel = Editor::MakeLabel(view, 10, 231, 120, 950);
  // The popup is made even while hidden, because CloseUnitEditScreen always reads it; hidden, it
  // keeps the opening item and writes back the same flag.
  unitEdit.exitPopup = UnitEditScreenPopup(view, 130, 230, {951, 952}, unit->countsForPoints != 0 ? 0 : 1);
  exitLabel->SetVisible(exits ? 1 : 0);
  unitEdit.exitPopup->SetVisible(exits ? 1 : 0);

  if (infantry != nullptr) {
    Editor::MakeLabel(view, 10, 261, 120, 960);
    const int32_t band = std::min(unit->GetBand(), 5);
    unitEdit.suppressionPopup = UnitEditScreenPopup(view, 130, 260, {961, 962, 963, 964, 965}, band > 0 ? band - 1 : 0);
    Editor::MakeLabel(view, 10, 291, 120, 970);
    const int32_t level = std::clamp(unit->GetFatigueLevel(), 0, 4);
    unitEdit.fatiguePopup = UnitEditScreenPopup(view, 130, 290, {971, 972, 973, 974}, level > 0 ? level - 1 : 0);
    if (infantry->IsSquad()) {
      Editor::MakeLabel(view, 10, 321, 120, 980);
      // Charges run from 0 to 3.
      unitEdit.chargesPopup = UnitEditScreenPopup(view, 130, 320, Numbers(4), infantry->chargeCount);
      if (infantry->IsAxis() || IsAmericanSquad(*infantry)) {
        Editor::MakeLabel(view, 10, 351, 120, infantry->IsAxis() ? 981 : 986);
        // An Axis squad gets 0 to 2 anti-tank weapons and an American squad 0 to 3; other Allied
        // squads get no popup, so their count and weapon are left alone.
        unitEdit.antitankPopup = UnitEditScreenPopup(view, 130, 350, Numbers(infantry->IsAxis() ? 3 : 4), infantry->antitankCount);
      }
      if (infantry->IsAxis()) {
        Editor::MakeLabel(view, 10, 381, 120, 982);
        // Opens on the weapon id minus 52, so an id of 54 shows the third item.
        unitEdit.antitankTypePopup = UnitEditScreenPopup(view, 130, 380, {983, 984, 985}, infantry->antitankWeaponId - kFirstPanzerfaust);
      }
    }
    // Only leaders get the four ratings; ratingLabels[0] being set later marks a leader to
    // CloseUnitEditScreen.
    if (infantry->GetLeaderLevel()) {
      Editor::MakeLabel(view, 330, 141, 120, 990);
      for (int32_t k = 0; k < 4; ++k) {
        Editor::MakeLabel(view, 340, 171 + 30 * k, 110, static_cast<int16_t>(991 + k));
        auto* value = new EditorValueLabel();
        value->Setup(view, 450, 173 + 30 * k, 50, infantry->LeaderRatingBits(k), nullptr);
        unitEdit.ratingLabels[static_cast<size_t>(k)] = value;
        // Rating commands 186 to 193 follow the ammunition commands 176 to 185 with no overlap.
        Arrows(view, 510, 171 + 30 * k, 186 + 2 * k);
      }
    }
  }

  Editor::MakeLabel(view, 330, 51, 120, 1002);
  // Items run from best to worst: item = 5 - rating, so rating 5 opens item 0 and rating 0 opens
  // item 5; OK writes 5 - item back.
  unitEdit.experiencePopup = UnitEditScreenPopup(view, 450, 50, {905, 904, 903, 902, 901, 900}, 5 - std::clamp(unit->rating, 0, 5));
  // Item 1 marks a name of its own (leaderName -1). Choosing an item issues command 175, which is
  // also run once below when the name controls stay visible.
  namePopup = UnitEditScreenPopup(view, 330, 81, {1000, 1001}, unit->leaderName == -1 ? 1 : 0);
  namePopup->SetCommand(175);
  auto* entry = new GTextEntry();
  // Every cell takes a letter: a special name holds 15.
  entry->Init(view, 450, 80, 15, 1, 1, 1);
  nameEntry = entry;
  // The entry is filled in only for a unit that already has its own name.
  if (unit->leaderName == -1) {
    GString255 name;
    Names::AppendLeaderName(*unit, name, false);
    entry->AppendText(&name);
  }
  // A split squad keeps the name its halves share while its linked half has not been lost
  // (the flag that the split and the loss of the half set).
  if (infantry != nullptr && infantry->linkedHalf != nullptr && infantry->splitFlag == 0) {
    // While hidden, the popup also stops CloseUnitEditScreen from changing the name.
    namePopup->SetVisible(0);
    entry->SetVisible(0);
  } else {
    DoCommand(175);
  }
}

void EditorState::StepUnitAmmo(int32_t type, bool more) {
  if (unitEditView == nullptr || type < 0 || type >= kAmmoTypes) return;
  EditorValueLabel* label = unitEdit.ammoLabels[static_cast<size_t>(type)];
  if (label == nullptr) return;
  if (!more) {
    // A count never drops below 0.
    if (GetControlValue(label) > 0) label->AddValue(-1, false);
    return;
  }
  int32_t sum = 0;
  // Hidden labels hold 0, because a type is hidden only while the unit carries none of it, so the
  // total counts shown rows only. With a maximum of 10 and rows of 6 and 4, any further increase
  // beeps.
  for (const EditorValueLabel* each : unitEdit.ammoLabels) sum += each != nullptr ? GetControlValue(each) : 0;
  if (sum < unitEdit.maxAmmo) {
    label->AddValue(1, false);
  } else {
    AppBeep();
  }
}

void EditorState::StepLeaderRating(int32_t rating, bool more) {
  if (unitEditView == nullptr || rating < 0 || rating >= 4) return;
  EditorValueLabel* label = unitEdit.ratingLabels[static_cast<size_t>(rating)];
  if (label == nullptr) return;
  const int32_t value = GetControlValue(label);
  // Each rating steps between 0 and 2, so it fits in the two bits written on OK.
  if (more && value < 2) label->AddValue(1, false);
  if (!more && value > 0) label->AddValue(-1, false);
}

void EditorState::CloseUnitEditScreen(bool cancel) {
  if (unitEditView == nullptr) return;
  Unit* unit = unitEdit.unit;
  if (!cancel && unit != nullptr) {
    for (int32_t t = 0; t < kAmmoTypes; ++t) {
      const EditorValueLabel* label = unitEdit.ammoLabels[static_cast<size_t>(t)];
      // A hidden type is written as 0, and counts are held to the uint16_t range.
      const int32_t count = unitEdit.ammoShown[static_cast<size_t>(t)] && label != nullptr ? GetControlValue(label) : 0;
      unit->ammo[static_cast<size_t>(t)] = static_cast<uint16_t>(std::clamp(count, 0, 65535));
    }
    unit->countsForPoints = unitEdit.exitPopup->GetCurrentItem() == 0 ? 1 : 0;
    unit->rating = 5 - unitEdit.experiencePopup->GetCurrentItem();
    if (namePopup != nullptr && namePopup->IsVisible()) {
      const auto* entry = static_cast<const GTextEntry*>(nameEntry);
      // The old name is freed first. A new one is made only when item 1 is chosen and the entry
      // holds text, so a name of its own left empty falls back to leaderName 0.
      delete unit->customName;
      unit->customName = nullptr;
      if (namePopup->GetCurrentItem() == 1 && entry->Length() > 0) {
        unit->leaderName = -1;
        unit->customName = new GString15();
        unit->customName->Assign(entry->Text());
      } else {
        unit->leaderName = 0;
      }
    }
    if (unit->IsInfantry()) {
      auto* infantry = static_cast<Infantry*>(unit);
      unit->suppression = kSuppressionOf[std::clamp(unitEdit.suppressionPopup->GetCurrentItem(), 0, 4)];
      unit->fatigue = kFatigueOf[std::clamp(unitEdit.fatiguePopup->GetCurrentItem(), 0, 3)];
      // Kept in step with the fatigue just written, so both always agree.
      infantry->fatigueLevel = Infantry::FatigueLevelOf(unit->fatigue);
      if (unitEdit.chargesPopup != nullptr) infantry->chargeCount = static_cast<uint8_t>(unitEdit.chargesPopup->GetCurrentItem());
      if (unitEdit.antitankPopup != nullptr) {
        infantry->antitankCount = static_cast<uint8_t>(unitEdit.antitankPopup->GetCurrentItem());
        // An Axis squad writes 52 plus its chosen type; an American squad, which has no type
        // popup, gets kAlliedAntitankWeapon.
        infantry->antitankWeaponId = unitEdit.antitankTypePopup != nullptr
                                         ? kFirstPanzerfaust + unitEdit.antitankTypePopup->GetCurrentItem()
                                         : kAlliedAntitankWeapon;
      }
      if (unitEdit.ratingLabels[0] != nullptr) {
        uint8_t bits = 0;
        for (int32_t k = 0; k < 4; ++k) {
          // Rating k fills bits 2k and 2k + 1: ratings 2, 1, 0, 2 pack into 2 + 4 + 0 + 128 = 134.
          bits = static_cast<uint8_t>(bits | (std::clamp(GetControlValue(unitEdit.ratingLabels[static_cast<size_t>(k)]), 0, 3) << (2 * k)));
        }
        infantry->leaderRatings = bits;
      }
    }
    // The list's points are worked out again, since experience and ammunition may have changed.
    if (EditorPurchaseList* list = GetCurrentPurchaseList()) list->UpdatePoints();
  }
  nameEntry = nullptr;
  namePopup = nullptr;
  // Runs on cancel too, so nothing from this unit is kept for the next opening.
  unitEdit = UnitEditControls{};
  SafeDelete(unitEditView);
  if (screenView != nullptr) screenView->SetVisible(1);
}
