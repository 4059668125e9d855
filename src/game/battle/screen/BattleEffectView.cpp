/*
 * Gives the battle's effects what they need from the battle map, its units and the random
 * generator: the smoke option, view level, eye point and height, textures to bind, ground
 * elevation and detail, and a shooter's point and side. Each method passes the call on to the map,
 * the application services or the unit; only the smoke texture adds a range check.
 */
#include "game/battle/screen/BattleEffectView.h"

#include "framework/core/GRandom.h"
#include "framework/core/Quorl.h"
#include "game/map/Map.h"
#include "game/map/MapAppServices.h"
#include "game/units/Unit.h"

namespace {

constexpr int32_t kSmokeGraphicsOption = 15;

}  // namespace

int32_t BattleEffectView::SmokeOption() const { return map_.App().GetOption(kSmokeGraphicsOption); }
int32_t BattleEffectView::ViewLevel() const { return map_.GetViewLevel(); }
float BattleEffectView::EyeX() const { return map_.frame.eyeX; }
float BattleEffectView::EyeY() const { return map_.frame.eyeY; }
float BattleEffectView::EyeHeight() const { return map_.camera.height; }

void BattleEffectView::BindEffectTexture(int32_t kind) { map_.BindSetTexture(kind); }

void BattleEffectView::BindSmokeTexture(int32_t frame) {
  // Smoke frames 0 to 9 map to the ten slots from kTen; any other frame is a fatal error.
  if (frame < 0 || frame > 9) FatalError(811, "Ephemeral");
  map_.BindSlot(Map::Slot::kTen + frame);
}

float BattleEffectView::ElevationAt(float x, float y) const { return map_.ElevationAt(x, y); }
float BattleEffectView::DetailFactorAt(float x, float y) const { return map_.DetailFactorAt(x, y); }

// The slot is offset from kEffects by a draw from the presentation generator.
void BattleEffectView::BindRandomEffectTexture() { map_.BindSlot(Map::Slot::kEffects + Random().Random(3)); }

// The fire animation's frame of the moment, as the burning tiles show it.
void BattleEffectView::BindAnimatedFireTexture() { map_.SetAnimatedTexture(); }

bool BattleEffectView::IsViewersSide(const Unit& shooter) const { return shooter.IsCurrentSide(); }

// The height given is the unit's base height, not the ground's elevation at its point.
void BattleEffectView::ShooterPoint(const Unit& shooter, float* x, float* y, float* z) const {
  *x = shooter.x;
  *y = shooter.y;
  *z = shooter.GetBaseHeight();
}

bool BattleEffectView::IsAxis(const Unit& shooter) const { return shooter.IsAxis(); }

// Effects draw from the presentation generator, so the game's own generator is left untouched.
GRandom& BattleEffectView::Random() { return GRandom::Presentation(); }
