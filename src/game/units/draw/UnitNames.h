#pragma once

class GString;
class Unit;

// A unit's name as the viewer sees it, in the long or the short form: a vehicle's class has a
// full and a shorter name, a squad its name with or without the long suffix; other kinds have
// one form.
class UnitNames {
 public:
  static void Append(const Unit& unit, GString& text, bool longForm);
};
