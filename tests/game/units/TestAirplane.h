/*
 * A test unit of the airplane kind that serves its own airplane services, with a settable damage
 * factor and a fixed pass weapon.
 */
#pragma once
#include "game/units/ports/AirplaneServices.h"
#include "game/units/TestUnit.h"

// An airplane for tests.
class TestAirplane : public TestUnit, public AirplaneServices {
 public:
  TestAirplane() { kind = kAirplane; }

  AirplaneServices* AsAirplane() override { return this; }
  float DamageFactor() const override { return damageFactor; }
  int32_t PassWeapon() const override { return 104; }

  // Returned unchanged by DamageFactor; tests set it directly.
  float damageFactor = 1.0f;
};
