#pragma once
#include <cstdint>

#include "game/battle/ResultsScreen.h"

class BattleInPlay;
class GView;
class TcpGame;

// The results of a battle on the application's screen: the battlefield put away and the
// results view with its buttons (97 back to the map, 98 continue) over the cleared screen. The
// battle is the one in play of the program that holds the screen; the TCP/IP game is the
// program's connection, which the results hold still.
class WRResultsScreen : public ResultsScreen {
 public:
  WRResultsScreen(const BattleInPlay& inPlay, TcpGame& tcp) : inPlay_(inPlay), tcp_(tcp) {}
  ~WRResultsScreen() override;
  // The connection's state becomes the results screen's (23): messages of the opponent are
  // only logged from now on.
  void SetNetworkState(int32_t state) override;
  void LeaveBattlefield() override;
  // The turn clock stops: between two battles of an operation no time limit runs out behind
  // the results.
  void HoldNetworkLink() override;
  void ShowNetworkPanel() override;
  void ShowResults(const BattleResults& results) override;
  void ShowResultsAgain() override;
  // Hides the view (the battlefield shows again) or deletes it.
  void HideView();
  void DeleteView();
  GView* GetView() const { return view_; }

 private:
  const BattleInPlay& inPlay_;
  TcpGame& tcp_;
  GView* view_ = nullptr;  // in the root view
};
