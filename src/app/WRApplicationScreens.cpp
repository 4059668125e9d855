// The main screen, the multiplayer screen, the opponent address screen and the waiting
// screen between the battles of a TCP/IP operation.
#include <cstdio>

#include "game/ui/HelpStripButton.h"
#include "app/NoticeView.h"
#include "game/ui/ResourceLabel.h"
#include "app/ScreenColours.h"
#include "app/WRApplication.h"
#include "framework/core/GErrorLog.h"
#include "framework/core/GFile.h"
#include "framework/core/GString255.h"
#include "framework/core/Quorl.h"
#include "framework/kernel/GKernel.h"
#include "framework/media/GGraph3D.h"
#include "framework/media/GSoundManager.h"
#include "framework/media/NetLink.h"
#include "framework/ui/GLabel.h"
#include "framework/ui/GPictureView.h"
#include "framework/ui/GStripButton.h"
#include "framework/ui/GTextEntry.h"
#include "framework/ui/GView.h"
#include "game/map/OrderState.h"

namespace {

// Set only when the main screen is built fresh, from the screen width, and kept through later
// redraws of the same screen: 0 below 800 pixels, 1 below 1024, 2 from 1024 up. The main and
// multiplayer layouts place their buttons by it, and it is 0 until the first fresh build.
int32_t gSizeClass = 0;

// One button of the set-up screens: the command its click sends, its strip picture, the string
// that the help line shows while the button is pointed at, and the sound it plays on a click (0 in
// the last main button).
struct MainButton {
  int32_t command;
  int16_t bitmap;
  int32_t help;
  int16_t sound;
};

// AddMainButtons lays these out in two columns of two: entries 0 and 1 on the left, 2 and 3 on the
// right, with the even entries in the upper row.
constexpr MainButton kMainButtons[4] = {
    {54, 11200, 1520, 152}, {55, 11201, 1521, 152}, {57, 11203, 1523, 152}, {58, 11204, 1524, 0}};

// The help string number is narrowed to 16 bits for the button; every entry's number fits.
HelpStripButton* AddHelpButton(GView* parent, int32_t left, int32_t top, const MainButton& b, ResourceLabel* help) {
  auto* button = new HelpStripButton();
  button->IHelpStripButton(parent, left, top, b.command, b.bitmap, 3, help, static_cast<int16_t>(b.help));
  button->SetClickSound(b.sound);
  return button;
}

GLabel* AddCentredLabel(GView* parent, int32_t x, int32_t y, int32_t width, int32_t stringId) {
  auto* label = new GLabel();
  label->InitWithResource(parent, x, y, width, static_cast<int16_t>(stringId));
  label->SetAlignment(0);
  return label;
}

}  // namespace

// The class is picked by width alone: 640 gives 0, 800 and 1023 give 1, 1024 and 1280 give 2.
int32_t WRApplication::SizeClassFor(int32_t screenWidth) {
  if (screenWidth < 800) return 0;
  return screenWidth < 1024 ? 1 : 2;
}

// The picture is 4/3 as wide as it is tall, so each class's panel fills the narrowest screen of
// its class: 480 high is 640 wide, 600 is 800, 768 is 1024.
int32_t WRApplication::PanelHeightFor(int32_t sizeClass) {
  return sizeClass == 0 ? 480 : sizeClass == 1 ? 600 : 768;
}

int32_t WRApplication::GetSizeClass() { return gSizeClass; }

void WRApplication::SendQuitAndClose() {
  // Whether or not the link still stands, this machine is done with it.
  tcp_.LeftGame();
  // The link is forgotten above even when it is already down; the message and the close below are
  // only attempted on a live connection.
  if (!NetIsConnected()) return;
  const uint8_t quit = 18;
  ::NetSend(&quit, 1, 4);
  NetCloseAfterDrain(5);
}

// Puts the application back to a new game's defaults: this machine is the host again, and the
// shared seed is drawn only after the generator has been reseeded from the clock, so it depends on
// the time.
void WRApplication::ResetGameState() {
  tcp_.Reset();
  tcpHost_.SetReloadGraphics(false);
  hostFlag_ = 1;
  SeedRandomFromClock();
  sharedSeed_ = static_cast<uint16_t>(Random(65535));
  // What the abandoned game still meant to show at its next idle pass is not the next game's.
  showBriefingPending_ = 0;
  reinforcementsPending_ = 0;
  // The member is cleared before the box is deleted, so it never names a box that is being
  // destroyed.
  if (alertBox_ != nullptr) {
    GView* box = alertBox_;
    alertBox_ = nullptr;
    SafeDelete(box);
  }
}

void WRApplication::ShowMainScreen(bool fresh) {
  // The link is closed and the game state reset before anything is drawn, on both the fresh and
  // the redraw path.
  SendQuitAndClose();
  if (gGraph3D != nullptr) gGraph3D->SetDownsampleLevel(downsampleLevel_);
  SetInputMode(InputModes::kNoPick);
  ResetGameState();
  if (gKernel == nullptr) return;
  // A redraw keeps the root, picture and help line of the last fresh build and only empties the
  // picture, so it needs them to exist, and it is refused in 3-D mode.
  if (!fresh) {
    if (gKernel->Is3D()) FatalError(1083, "WRApplication");
    if (mainPicture_ == nullptr) FatalError(1084, "WRApplication");
    if (helpLine_ == nullptr) FatalError(1086, "WRApplication");
    mainPicture_->DeleteChildren();
    addressScreen_ = nullptr;
    helpLine_->SetStringId(1500);
  } else {
    // Read before the flag is cleared further down, because the screen is cleared differently
    // while the notice is still to come.
    const bool notice = showEmailNotice_ != 0;
    // The set-up and hand-over screens go before the screen is cleared under them.
    ForgetSetupScreens();
    SafeDelete(screenRoot_);
    mainPicture_ = nullptr;
    helpLine_ = nullptr;
    addressScreen_ = nullptr;
    gKernel->ClearScreen(!notice);
    gKernel->Set3DMode(false);
    int32_t width = 0;
    int32_t height = 0;
    gKernel->GetScreenSize(width, height);
    screenRoot_ = new GView();
    screenRoot_->SetBackColor(gBlackPixel);
    screenRoot_->Place(gKernel->GetRootView(), 0, 0, width, height);
    // Example: a 1024 by 768 screen gives class 2, a 768-row panel at top 0 that is 1024 wide, and
    // a help line at row 742; an 800 by 700 screen gives class 1, a 600-row panel at top 50 that
    // is 800 wide, and a help line at row 624.
    gSizeClass = SizeClassFor(width);
    const int32_t panel = PanelHeightFor(gSizeClass);
    const int32_t panelTop = (screenRoot_->Height() - panel) / 2;
    mainPicture_ = new GPictureView();
    // The buttons and lines stand where the panel's size puts them: a picture of another
    // size is refused (logged) and the screen stays usable over black.
    mainPicture_->InitSized(screenRoot_, -1, panelTop, panel * 4 / 3, panel, static_cast<int16_t>(11000 + gSizeClass));
    helpLine_ = new ResourceLabel(screenRoot_, -1, panelTop + panel - 26, static_cast<int16_t>(11210 + gSizeClass), 1500);
  }
  const int32_t w = mainPicture_->Width();
  const int32_t h = mainPicture_->Height();
  auto* version = new GLabel();
  // Above the help line, which covers the picture's last 26 rows, and wide enough for the
  // whole text; on the smallest screen the buttons reach down to the help line, so it stands
  // just above them.
  const int32_t versionTop = gSizeClass == 0 ? h - 170 + 20 - 18 : h - 26 - 16;
  version->InitWithResource(mainPicture_, w - 210, versionTop, 200, 9998);
  version->SetFont(1);
  version->SetAlignment(1);
  version->SetShadow(1);
  version->SetFill(0);
  // On a redraw the buttons are laid out by the size class of the last fresh build.
  AddMainButtons();
  GLabel* second = AddCentredLabel(mainPicture_, -1, 55, 200, 9998);
  second->SetColor(0, 0, 0);
  second->SetBackColor(ScreenColours::Pixel(ScreenColours::kBackground));
  GErrorLog::LogError(second->GetText().CStr());
  // The notice is shown once per request. Without one, the player count and connection type go
  // back to one player and type 0; with one, they are left as they were.
  if (showEmailNotice_ != 0) {
    showEmailNotice_ = 0;
    ShowEmailNotice();
  } else {
    humanPlayers_ = 1;
    connectionType_ = 0;
  }
  // The title sound plays only on a fresh build, and only when no title sound is held.
  if (fresh && titleSound_ == nullptr && gSoundManager != nullptr) gSoundManager->PlaySound(170, 0);
}

void WRApplication::AddMainButtons() {
  const int32_t w = mainPicture_->Width();
  const int32_t h = mainPicture_->Height();
  for (int32_t k = 0; k < 4; ++k) {
    // Class 0 at 640 by 480 puts the columns at x 10 and 330 and the rows at 330 and 400. Class 1
    // at 800 by 600 puts them at x 60 and 440 and the rows at 430 and 500.
    const int32_t left = k < 2 ? w / 2 - (gSizeClass == 0 ? 310 : 340) : w / 2 + (gSizeClass == 0 ? 10 : 40);
    const int32_t top = h - 170 + 70 * (k % 2) + (gSizeClass == 0 ? 20 : 0);
    AddHelpButton(mainPicture_, left, top, kMainButtons[k], helpLine_);
  }
}

void WRApplication::ShowEmailNotice() {
  // The new notice is made before the old one is deleted and replaced, so notice_ only ever names
  // one notice at a time.
  auto* notice = new NoticeView([this](GView* closed) { NoticeClosed(closed); });
  SafeDelete(notice_);
  notice_ = notice;
  notice->PlaceModal(nullptr, -1, -1, 490, 150);
  notice->SetBackColor(ScreenColours::Pixel(ScreenColours::kBackground));
  const uint16_t red = ScreenColours::Pixel(ScreenColours::kBorder);
  // A 10-pixel frame around the 490 by 150 box: the top and bottom strips run the full width, and
  // the side strips fill the 130 rows between them.
  const int32_t strips[4][4] = {{0, 0, 490, 10}, {0, 140, 490, 10}, {0, 10, 10, 130}, {480, 10, 10, 130}};
  for (const auto& s : strips) {
    auto* strip = new GView();
    strip->SetBackColor(red);
    strip->Place(notice, s[0], s[1], s[2], s[3]);
  }
  const int32_t lines[5][2] = {{200, 20}, {201, 50}, {202, 66}, {203, 82}, {205, 112}};
  // Five resource lines at fixed rows, each inset 20 pixels from either side, which makes them 450
  // wide.
  for (const auto& line : lines) AddCentredLabel(notice, 20, line[1], 490 - 40, line[0]);
}

void WRApplication::ShowMultiplayerScreen() {
  // Needs the main screen's picture and help line; the buttons replace the picture's children.
  if (mainPicture_ == nullptr || helpLine_ == nullptr) FatalError(1150, "WRApplication");
  helpLine_->SetStringId(1502);
  mainPicture_->DeleteChildren();
  addressScreen_ = nullptr;
  const int32_t w = mainPicture_->Width();
  const int32_t h = mainPicture_->Height();
  const MainButton buttons[3] = {{61, 11207, 1527, 152}, {62, 11208, 1528, 152}, {60, 11206, 1525, 152}};
  // The first two rows move down 110 pixels per size class (210 and 280 in class 0, 430 and 500 in
  // class 2); the third button stays 90 rows above the picture's bottom.
  const int32_t tops[3] = {210 + 110 * gSizeClass, 280 + 110 * gSizeClass, h - 90};
  for (int32_t i = 0; i < 3; ++i) AddHelpButton(mainPicture_, w / 2 - 150, tops[i], buttons[i], helpLine_);
}

void WRApplication::ShowAddressEntry() {
  if (mainPicture_ == nullptr || helpLine_ == nullptr) FatalError(1180, "WRApplication");
  mainPicture_->DeleteChildren();
  helpLine_->ShowStringId(0);
  auto* screen = new GPictureView();
  screen->InitSized(mainPicture_, -1, -1, 600, 400, 11168);
  addressScreen_ = screen;
  // The captions stand on the picture, shadowed as on the other set-up screens.
  auto caption = [](GLabel* label) {
    label->SetFill(0);
    label->SetShadow(1);
    label->SetShadowColor(0, 0, 0);
  };
  auto* label = new GLabel();
  label->InitWithResource(screen, 130, 60, 170, 1694);
  caption(label);
  for (int32_t i = 0; i < 4; ++i) {
    auto* entry = new GTextEntry();
    // Four three-character entries, 38 pixels apart from x 310, each filled with the stored
    // address byte; the cast keeps the shown number between 0 and 255.
    entry->Init(screen, 310 + 38 * i, 60, 3, 1, 1, 1);
    GString255 number;
    number.AssignNumber(static_cast<uint8_t>(GetOption(GameSettings::kFirstAddressByte + i)));
    entry->AppendText(&number);
    if (i > 0) {
      auto* dot = new GLabel();
      // A dot stands 6 pixels left of every entry after the first, which puts it in the gap after
      // the entry before.
      dot->InitWithText(screen, 304 + 38 * i, 65, 6, ".");
      caption(dot);
    }
  }
  auto* connect = new GStripButton();
  connect->IStripButton(screen, 180, 130, 63, 11101, 0);
  connect->MakeDefault();
  auto* cancel = new GStripButton();
  cancel->IStripButton(screen, 330, 130, 64, 11103, 0);
}

GPictureView* WRApplication::NewConnectionScreen() {
  // Deleting the root takes its views with it, so every pointer into the old screen is cleared
  // here. Callers must make sure gKernel is set.
  SafeDelete(screenRoot_);
  mainPicture_ = nullptr;
  helpLine_ = nullptr;
  addressScreen_ = nullptr;
  gKernel->ClearScreen(true);
  screenRoot_ = new GView();
  screenRoot_->SetBackColor(gBlackPixel);
  screenRoot_->Place(gKernel->GetRootView(), 0, 0, 0, 0);
  auto* screen = new GPictureView();
  screen->InitSized(screenRoot_, -1, -1, 600, 400, 11168);
  // The returned picture is also recorded as the address screen.
  addressScreen_ = screen;
  return screen;
}

void WRApplication::ShowWaitForSetup() {
  if (gKernel == nullptr) return;
  // The state is set and any incoming transfer dropped before the new screen is built.
  tcp_.SetState(TCPIP_STATE_CLIENT_DOWNLOADING_GAME);
  tcp_.Transfer().DropIncoming();
  GPictureView* screen = NewConnectionScreen();
  AddCentredLabel(screen, 135, 50, 330, 1712);
  AddCentredLabel(screen, 135, 70, 330, 1713);
  auto* cancel = new GStripButton();
  // The cancel button sends the same command (64) as the address screen's cancel.
  cancel->IStripButton(screen, 245, 180, 64, 11103, 0);
}
