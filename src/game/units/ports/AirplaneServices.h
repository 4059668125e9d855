#pragma once
#include <cstdint>

// What the shared unit code asks of an airplane beyond the numbered operations. Reached
// through Unit::AsAirplane; the airplane class implements it.
class AirplaneServices {
 public:
  virtual ~AirplaneServices() = default;

  // 1 + (14 - 2 x rating) / 1200 x the difference of its speed fields.
  virtual float DamageFactor() const = 0;
  // The weapon record of the pass it flies (the bombs, rockets or cannon; 104 for its machine
  // guns or before it has chosen): the weapon whose hit chance its cannon rolls on armour.
  virtual int32_t PassWeapon() const = 0;
};
