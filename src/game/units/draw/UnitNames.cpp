/*
 * Picks the display name by the unit's concrete kind: vehicles and infantry give the long or short
 * form, and any other unit its single name.
 */
#include "game/units/draw/UnitNames.h"

#include "framework/core/GString.h"
#include "game/units/Unit.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/vehicle/Vehicle.h"

void UnitNames::Append(const Unit& unit, GString& text, bool longForm) {
  if (const Vehicle* vehicle = unit.AsVehicleUnit()) {
    vehicle->GetDisplayName(text, longForm);
  } else if (const Infantry* infantry = unit.AsInfantryUnit()) {
    infantry->GetDisplayName(text, longForm);
  } else {
    unit.GetDisplayName(text);
  }
}
