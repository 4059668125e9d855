// The numbered alert and confirmation boxes, and the input mode they save and restore.
#include "app/AlertButton.h"
#include "app/AlertTable.h"
#include "app/EditorSeam.h"
#include "app/WRApplication.h"
#include "framework/core/GErrorLog.h"
#include "framework/core/GString255.h"
#include "framework/core/Quorl.h"
#include "framework/kernel/GKernel.h"
#include "framework/ui/GLabel.h"
#include "framework/ui/GView.h"
#include "framework/ui/GViewHost.h"
#include "game/battle/Battle.h"
#include "game/map/OrderState.h"
#include "platform/PKey.h"

namespace {

// The box is 560 by 130 pixels inside a 6-pixel red frame. Its labels sit 12 pixels in from the
// edge, and its buttons stand 50 pixels above the bottom.
constexpr int32_t kBoxWidth = 560;
constexpr int32_t kBoxHeight = 130;
constexpr int32_t kBorder = 6;

// Turns an RGB triple into the current view host's pixel value. With no host the colour is 0.
uint16_t Pixel(int32_t r, int32_t g, int32_t b) {
  GViewHost* host = GViewHost::Current();
  return host != nullptr ? static_cast<uint16_t>(host->RGBToPixel(r, g, b)) : 0;
}

// Each strip is a plain view filled with one colour and placed as a child of the box, so it goes
// when the box is deleted.
void AddStrip(GView* box, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour) {
  auto* strip = new GView();
  strip->SetBackColor(colour);
  strip->Place(box, x, y, width, height);
}

}  // namespace

void WRApplication::ShowAlert(int32_t number) { ShowAlert(number, nullptr); }

// A number missing from AlertTable stops the program. So does alert 16 without a battle, or alert
// 17 without a battle that has a map view.
void WRApplication::ShowAlert(int32_t number, const GString* secondLine) {
  const AlertTable::Row* row = AlertTable::Find(number);
  if (row == nullptr) FatalError(2948, "WRApplication");
  if (number == 16 && inPlay_.GetBattle() == nullptr) FatalError(2852, "WRApplication");
  if (number == 17 && (inPlay_.GetBattle() == nullptr || !screen_->HasMapView())) FatalError(2859, "WRApplication");
  if (HasBattleWithMap()) screen_->CloseMessageWindow();
  // When a box is already open, a number that AlertTable does not let replace it is dropped.
  // Otherwise alertBox_ is cleared before the old box is deleted, so nothing reached during its
  // deletion sees the stale pointer.
  if (alertBox_ != nullptr) {
    if (!AlertTable::Replaces(number)) return;
    // The replaced box's buttons send nothing that matters (84).
    GView* old = alertBox_;
    alertBox_ = nullptr;
    SafeDelete(old);
  }
  // The mode from before the alert goes to the buttons, which can restore it when they answer.
  const int32_t savedMode = inputMode_;
  if (number == AlertTable::kQuitQuestion && editor_ == nullptr && (inPlay_.GetBattle() == nullptr || !screen_->HasMapView())) {
    // Nothing open that the player could lose: quit without asking.
    DoCommand(kCommandQuitConfirmed);
    return;
  }
  GString255 line1;
  GString255 line2;
  // The play balance box builds its first line from the screen's current balance rather than from
  // a resource.
  if (number == AlertTable::kPlayBalance) {
    AlertTable::PlayBalanceText(screen_->PlayBalance(), line1);
  } else {
    line1.LoadResource(static_cast<uint32_t>(row->line1));
  }
  if (secondLine != nullptr)
    line2.AssignString(*secondLine);
  else if (row->line2 != 0)
    line2.LoadResource(static_cast<uint32_t>(row->line2));
  // This must run before BuildAlertBox: SetInputMode deletes whatever box alertBox_ holds, so
  // called later it would delete the new box.
  SetInputMode(InputModes::kAlert);
  BuildAlertBox(line1, line2, row->command1, row->command2, savedMode);
  GErrorLog::LogFileLine(__LINE__, "WRApplication");
}

void WRApplication::BuildAlertBox(const GString& line1, const GString& line2, int32_t command1, int32_t command2,
                                  int32_t savedMode) {
  auto* box = new GView();
  alertBox_ = box;
  box->PlaceModal(nullptr, -1, -1, kBoxWidth, kBoxHeight);
  const uint16_t red = Pixel(150, 0, 0);
  // The top and bottom strips span the full width. The side strips fill the 118 pixels between
  // them (130 - 2 * 6).
  AddStrip(box, 0, 0, kBoxWidth, kBorder, red);
  AddStrip(box, 0, kBoxHeight - kBorder, kBoxWidth, kBorder, red);
  AddStrip(box, 0, kBorder, kBorder, kBoxHeight - 2 * kBorder, red);
  AddStrip(box, kBoxWidth - kBorder, kBorder, kBorder, kBoxHeight - 2 * kBorder, red);
  for (int32_t i = 0; i < 2; ++i) {
    const GString& text = i == 0 ? line1 : line2;
    if (i == 1 && text.Length() == 0) break;
    auto* label = new GLabel();
    label->InitWithText(box, 12, 12 + 20 * i, kBoxWidth - 24, text.CStr());
    label->SetAlignment(0);
  }
  const int32_t top = kBoxHeight - 50;
  // A negative second command means one OK button, centred (140 + 280 leaves 140 on each side of
  // 560). Otherwise Yes stands at x 62 and No at x 311, each 186 pixels wide.
  if (command2 < 0) {
    auto* ok = new AlertButton();
    ok->Init(this, savedMode, AlertButton::kOk, box, 140, top, 280, 40);
    ok->SetCommand(command1);
    // Return answers a box of one button as its OK does.
    ok->MakeDefault();
  } else {
    auto* yes = new AlertButton();
    yes->Init(this, savedMode, AlertButton::kYes, box, 62, top, 186, 40);
    yes->SetCommand(command1);
    auto* no = new AlertButton();
    no->Init(this, savedMode, AlertButton::kNo, box, 311, top, 186, 40);
    no->SetCommand(command2);
  }
}

// Acts only while this box is the kernel's top modal view. More than one AlertButton child marks a
// question, and the key is then left alone.
bool WRApplication::AnswerAlertByKey(uint8_t key) {
  if (alertBox_ == nullptr || gKernel == nullptr || gKernel->GetTopModalView() != alertBox_) return false;
  // Escape closes a notice with its OK. A question is answered only by its buttons: an
  // Escape taken for NO would, among others, leave the editor without saving the scenario.
  if (key != kKeyEscape) return false;
  AlertButton* only = nullptr;
  for (int32_t i = 0; i < alertBox_->GetChildCount(); ++i) {
    auto* button = dynamic_cast<AlertButton*>(alertBox_->GetChild(i));
    if (button == nullptr) continue;
    if (only != nullptr) return false;
    only = button;
  }
  if (only == nullptr) return false;
  only->Activate();
  return true;
}

void WRApplication::SetInputMode(int32_t mode) {
  if (alertBox_ != nullptr) {
    // The box's buttons run their commands while it goes; a command may open a new box.
    GView* box = alertBox_;
    alertBox_ = nullptr;
    SafeDelete(box);
  }
  // Replay mode without a battle falls back to the no-pick mode.
  if (mode == InputModes::kReplay && inPlay_.GetBattle() == nullptr) mode = InputModes::kNoPick;
  // A box opened by the command just run keeps its mode.
  if (alertBox_ != nullptr) mode = InputModes::kAlert;
  inputMode_ = mode;
  // The map view is enabled for the no-pick and replay modes only, and disabled for the others,
  // the alert mode among them.
  if (inPlay_.GetBattle() != nullptr && screen_->HasMapView()) {
    screen_->SetMapViewEnabled(mode == InputModes::kNoPick || mode == InputModes::kReplay);
  }
}

void WRApplication::Idle() {
  // The mode is still the alert mode but no box is open, so the mode is restored. It becomes
  // replay when a battle shows its button panel, and no pick otherwise.
  if (inputMode_ == InputModes::kAlert && alertBox_ == nullptr)
    SetInputMode(inPlay_.GetBattle() != nullptr && screen_->IsButtonPanelVisible() ? InputModes::kReplay : InputModes::kNoPick);
  // At most one deferred action runs per pass, and only with no box open and the map view visible:
  // the briefing first, then reinforcements, then the play balance notice.
  if (alertBox_ == nullptr && inPlay_.GetBattle() != nullptr && screen_->HasMapView() && screen_->IsMapViewVisible()) {
    if (showBriefingPending_ != 0) {
      showBriefingPending_ = 0;
      screen_->HandleKey('B', true, false);
      if (inPlay_.GetBattle() != nullptr && inPlay_.GetBattle()->map != nullptr) screen_->SetMapDrawState(2);
    } else if (reinforcementsPending_ != 0) {
      reinforcementsPending_ = 0;
      ShowAlert(AlertTable::kReinforcements);
    } else if (screen_->TakePlayBalanceNotice(GetCurrentSide())) {
      ShowAlert(AlertTable::kPlayBalance);
    }
  }
  // The radio lines expire in the battlefield view's tick.
  if (connectionType_ == 2) tcp_.Idle();
  // The counter fires once, on the pass where passes_ first equals quitAfterPasses_. With the
  // variable unset or 0, it never fires.
  if (quitAfterPasses_ > 0 && ++passes_ == quitAfterPasses_) DoCommand(kCommandQuitRequest);
}

void WRApplication::DrawOverlay() {
  // Once per frame, the battle's queued sound events are flushed. Without a battle nothing is
  // done.
  if (inPlay_.GetBattle() != nullptr) inPlay_.GetBattle()->FlushSoundEvents();
}
