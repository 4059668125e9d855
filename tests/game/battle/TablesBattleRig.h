#pragma once

// A headless battle over the built-in data tables, with infantry, vehicles and any other unit
// kinds a test names registered before the battle is made; the registrations are undone when
// the rig goes.

#include <initializer_list>
#include "framework/core/Quorl.h"
#include "game/battle/Battle.h"
#include "game/battle/HeadlessBattle.h"
#include "game/units/DataTablesRig.h"
#include "game/units/tables/Hack.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/tables/InfantryData.h"
#include "game/units/tables/UnitCodes.h"
#include "game/units/records/UnitIds.h"
#include "game/units/vehicle/Vehicle.h"
#include "support/TestFolder.h"

class TablesBattleRig {
 public:
  explicit TablesBattleRig(std::initializer_list<void (*)()> moreKinds = {}) {
    Hack::LoadTables();
    Infantry::Register();
    Vehicle::Register();
    for (void (*registerKind)() : moreKinds) registerKind();
    headless.New();
    // The kernel seeds the game's generator from the clock; a rig starts every battle from one
    // seed, so that units made before a test seeds again come out the same in every run.
    SeedRandom(1);
  }
  ~TablesBattleRig() {
    for (int32_t kind = 0; kind < 4; ++kind) {
      RegisterUnitMaker(kind, nullptr);
      RegisterBlankUnitMaker(kind, nullptr);
    }
  }
  TablesBattleRig(const TablesBattleRig&) = delete;
  TablesBattleRig& operator=(const TablesBattleRig&) = delete;

  Battle& B() { return *headless.GetBattle(); }

  // An infantry unit of the class, fully identified, for the side index (0 Axis) at the point.
  Infantry* AddInfantry(int32_t typeIndex, int32_t sideIndex, float x, float y, float facing, int32_t rating = 2) {
    auto* unit = new Infantry();
    unit->Init(typeIndex, sideIndex == 0 ? 6 : 0, rating, x, y, facing);
    unit->side = static_cast<uint8_t>(1 - sideIndex);
    unit->identificationLevel = 4;
    B().PlaceUnitAt(unit, x, y);
    return unit;
  }
  // A vehicle of the class for a side index (0 Axis), regular and seen by all.
  Vehicle* AddVehicle(int32_t classIndex, int32_t sideIndex, float x, float y, float facing) {
    auto* unit = new Vehicle();
    unit->SetClass(classIndex, 0, 3, x, y, facing);
    unit->side = static_cast<uint8_t>(1 - sideIndex);
    unit->identificationLevel = 4;
    B().PlaceUnitAt(unit, x, y);
    return unit;
  }
  // A rifle squad of the tables (eight men or more, no crew weapon, no leader) of a side index
  // (0 Axis).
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

  DataTablesRig tables;
  TestFolder logFolder{true};
  HeadlessBattle headless;
};
