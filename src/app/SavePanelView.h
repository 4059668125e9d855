#pragma once
#include <functional>
#include <utility>

#include "framework/ui/GPictureView.h"

class GView;

// The save panel: its going, however it goes (its own close button, or the battlefield view it
// stands in deleted with a battle thrown away under it), tells its owner, which keeps no
// pointer to a panel that is gone.
class SavePanelView : public GPictureView {
 public:
  explicit SavePanelView(std::function<void(GView*)> closed) : closed_(std::move(closed)) {}
  ~SavePanelView() override;

 private:
  std::function<void(GView*)> closed_;
};
