#pragma once
// The way a game file goes from the game list into play, without a window: its decoded
// content is stored in the game file form in memory (the first 1,024 bytes as they are, the
// rest coded) and read back, prepared for play with the program's unit kinds, one frame of its
// battle is drawn (BattleFrameRig), and one turn is computed headless with the orders the file
// holds (after the set-up GO when the battle is in its set-up phase), a frame drawn after each.
// The fuzz target that plays game files and the tests' search of damaged saved games both go
// this way.
//
// Made once the program folder is set; it loads the unit tables and keeps the frame rig while
// it lives.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/BattleFrameRig.h"
#include "app/BusyFrameHosts.h"
#include "app/HeadlessGameFile.h"
#include "framework/core/GFile.h"
#include "framework/core/GMemoryFile.h"
#include "framework/kernel/GKernel.h"
#include "game/battle/Battle.h"
#include "game/battle/HeadlessBattle.h"
#include "game/battle/HeadlessHost.h"
#include "game/units/airplane/Airplane.h"
#include "game/units/tables/Hack.h"
#include "game/units/inanimate/Inanimate.h"
#include "game/units/infantry/Infantry.h"
#include "game/units/vehicle/Vehicle.h"
#include "platform/PFile.h"

class GamePlayPath {
 public:
  static constexpr int32_t kWidth = BattleFrameRig::kWidth;
  static constexpr int32_t kHeight = BattleFrameRig::kHeight;

  GamePlayPath() {
    kernel_.FindProgramFolder();
    Hack::LoadTables();
    Infantry::Register();
    Vehicle::Register();
    Inanimate::Register();
    Airplane::Register();
    frame_.emplace();
  }
  ~GamePlayPath() {
    frame_.reset();
    Hack::FreeTables();
  }
  GamePlayPath(const GamePlayPath&) = delete;
  GamePlayPath& operator=(const GamePlayPath&) = delete;

  // The decoded content of a game file on disk (program path); empty when it cannot be read.
  static std::string Decoded(const std::string& path) {
    GFile file;
    if (!file.IFile(PFile::Open(path, PFile::kRead, PFile::Disposition::kOpenExisting), path.c_str(),
                    GFile::kModeReadGameFile))
      return {};
    std::string bytes(file.GetSize(), '\0');
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return file.HasError() ? std::string() : bytes;
  }

  // Plays the content; false when the readers refused it.
  bool Play(const std::string& content) {
    std::string stored;
    {
      GMemoryFile file(std::string(), GFile::kModeWriteGameFile);
      if (!content.empty()) file.File().Write(content.data(), static_cast<int32_t>(content.size()));
      if (!file.File().Finish()) std::abort();
      stored = file.Bytes();
    }
    GMemoryFile file(stored, GFile::kModeReadGameFile);
    HeadlessBattle headless;
    headless.SetHost(std::make_unique<ScreenHost>(kWidth, kHeight));
    if (!LoadGameFileForPlay(headless, file.File())) return false;
    Battle& battle = *headless.GetBattle();
    frame_->Draw(battle);
    if (battle.IsSetupPhase()) {
      headless.Go(1);
      frame_->Draw(battle);
    }
    if (!battle.IsOver()) {
      headless.Go(2);
      frame_->Draw(battle);
    }
    return true;
  }

 private:
  GKernel kernel_;
  std::optional<BattleFrameRig> frame_;
};
