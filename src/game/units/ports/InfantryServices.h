#pragma once
#include <cstdint>

#include "game/units/tables/InfantryData.h"

class Unit;
struct Shot;

// What the shared unit code asks of an infantry unit beyond the numbered operations.
// Reached through Unit::AsInfantry; the infantry class implements it.
class InfantryServices {
 public:
  virtual ~InfantryServices() = default;

  // The index of the infantry class record and the record itself.
  virtual int32_t GetTypeIndex() const = 0;
  virtual InfantryData GetClassData() const = 0;
  // The class marks a squad, not a team.
  virtual bool IsSquad() const = 0;
  // The other half of a split squad, or null; whether this unit is the half that stayed when the
  // squad split (its 'a' half; the half split off is 'b').
  virtual Unit* GetSplitPartner() const = 0;
  virtual bool StayedAtSplit() const = 0;
  // The unit this one came from (a crew on foot holds its vehicle), or null.
  virtual Unit* GetOriginUnit() const = 0;
  // Whether the unit is tied to the unit it came from, or to a split partner: by reference,
  // or by identity key while the references are keys. The unit's identity key counts these
  // links, so it must not change when its references are turned into keys and back.
  virtual bool HoldsOriginLink() const = 0;
  virtual bool HoldsSplitLink() const = 0;
  // The second leader's surname index of a squad.
  virtual int16_t GetSecondLeaderName() const = 0;
  virtual void SetSecondLeaderName(int16_t index) = 0;
  // The aim point of an indirect-fire team.
  virtual void SetAimPoint(float x, float y) = 0;
  // How visible the squad is from a point (0 not at all): by its posture, from above (a shell
  // bursting in the trees over it), with half the terrain's cover, for a kind of shot.
  virtual float VisibilityFromPoint(float px, float py, float pz, bool byPosture, bool fromAbove, bool halfTerrain,
                                    int32_t viewMode) const = 0;
  virtual void GetAimPoint(float& x, float& y) const = 0;
  // The class float that keeps the activity codes 8 and 9 in the first entry.
  virtual float GetActivityHoldValue() const = 0;
  // A hiding unit whose hold is lifted stands again (to fire).
  virtual void LeaveHiding() = 0;
  // The set-up's test of ground taken, asked of a rider as of the squad on foot it becomes when
  // set down there: whether another unit stands near the point on the floor.
  virtual bool FindUnitNearPointOnFoot(float px, float py, float atLevel) = 0;

  // ---- What the battle's reinforcement loading and force enlargement use ----
  // The leader the unit answers to (its commanding leader), or null.
  virtual Unit* GetLeaderReference() const { return nullptr; }
  virtual void SetLeaderReference(Unit* /*leader*/) {}
  // The vehicle the unit rides, or null.
  virtual void SetCarrierReference(Unit* /*vehicle*/) {}
  // ---- End of the reinforcement loading and force enlargement ----

  // ---- The crew's link back ----
  // A crew that bailed out is tied to the unit it left (see GetOriginUnit).
  virtual void SetOriginUnit(Unit* /*unit*/) {}
  // ---- End of the crew's link back ----

  // ---- What the battle's turn cycle and its end use ----
  // Takes the linked half back in (this is the half that stayed); the battle then removes the
  // other half. False when the unit cannot.
  virtual bool RejoinLinkedHalf() { return false; }
  // Its side gave up: the squad is taken prisoner where it stands.
  virtual void SurrenderWithSide() {}
  // Its captors' side gave up: the prisoner is free, fully known, with no suppression.
  virtual void ReleaseFromCaptivity() {}
  // ---- End of the turn cycle and its end ----
  // ---- What the battle's shot step, the vehicles' sight and the threat estimate use ----
  // A hit on the squad: the damage (casualties at damage / 725 a die), the extra dice and the
  // shot as the battle works it out (its kind, start point and flags).
  virtual void TakeShotDamage(float /*damage*/, int32_t /*extraRolls*/, const Shot& /*shot*/) {}
  // The identification level (0..4) that the enemy, or the one observer given, reaches of
  // the squad now (a buttoned vehicle sees only infantry that gives itself away).
  virtual float RunUnitPass(bool /*asShown*/, const Unit* /*observer*/) { return 0.0f; }
  // The special anti-tank weapons carried and their weapon's range (metres).
  virtual int32_t GetAntitankCount() const { return 0; }
  virtual float GetAntitankRange() const { return 0.0f; }
  // ---- End of the shot step, sight and threat ----
};
