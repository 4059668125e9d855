#pragma once
// One frame of a battle drawn without a window, as the battle screen draws it: small, on the
// software device, with a stand-in picture for every texture and the camera over the first
// unit. The game file path of the fuzz target and the tests that play whole battles draw one
// after each computed turn, so that a picture the turn freed and the renderer still holds is
// found.
//
// Made once the kernel is made and the unit tables are loaded; it keeps the renderer, the unit
// drawing host and the current graphic host while it lives.
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "app/BusyFrameHosts.h"
#include "framework/media/GGraph3D.h"
#include "framework/media/GGraph3DHost.h"
#include "game/battle/Battle.h"
#include "game/draw/VehicleDraw.h"
#include "game/map/Map.h"
#include "game/models/InfantryModelDraw.h"
#include "game/units/Unit.h"
#include "game/units/draw/UnitDrawHost.h"
#include "game/units/ports/UnitContextScope.h"
#include "platform/PSoft3DDevice.h"
#include "platform/PSurface.h"

class BattleFrameRig {
 public:
  static constexpr int32_t kWidth = 160;
  static constexpr int32_t kHeight = 120;

  BattleFrameRig()
      : screen_(kWidth, kHeight, PPixelFormat::kRGB565), device_(&screen_, 1), host_(&device_, &screen_, true),
        renderer_(&host_) {
    // The renderer takes no fonts from the stand-in pictures.
    GGraphicHost::SetCurrent(nullptr);
    if (!renderer_.Init3D()) std::abort();
    GGraphicHost::SetCurrent(&textures_);
    VehicleDraw::Install();
    InfantryModelDraw::Install();
    unitContext_.emplace(UnitContext{.draw = &unitHost_});
  }
  ~BattleFrameRig() {
    unitContext_.reset();
    GGraphicHost::SetCurrent(nullptr);
  }
  BattleFrameRig(const BattleFrameRig&) = delete;
  BattleFrameRig& operator=(const BattleFrameRig&) = delete;

  // One frame of the battlefield, the camera over the first unit.
  void Draw(Battle& battle) {
    Map& map = *battle.map;
    if (battle.UnitCount() > 0) {
      const Unit& unit = *battle.UnitAt(0);
      for (int32_t side = 0; side < 2; ++side) {
        map.camera.viewLevel[side] = 2;
        map.camera.x[side] = unit.x - Map::kOrbitDistance[2];
        map.camera.y[side] = unit.y;
      }
    }
    gGraph3D = &renderer_;
    unitHost_.map = &map;
    map.display.drawState = 2;
    renderer_.RenderBegin();
    map.Invalidate();
    map.Draw();
    renderer_.RenderEnd();
    unitHost_.map = nullptr;
    gGraph3D = nullptr;
  }

 private:
  PSurface screen_;
  PSoft3DDevice device_;
  GGraph3DHost host_;
  GGraph3D renderer_;
  StandInTextureHost textures_{8};
  MapUnitDrawHost unitHost_;
  std::optional<UnitContextScope> unitContext_;
};
