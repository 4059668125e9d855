/*
 * Gives the program its one window through a back end, SDL unless another is passed in: opening
 * and closing it, the screen size and letterbox, presenting frames, messages and the cursor. The
 * back end pumps its events through translator_, which keeps the cursor and the live keys in
 * screen coordinates, into queue_. Each peek, look-ahead and key test pumps without waiting before
 * it reads. Create installs PSystem hooks that show message boxes; Destroy removes them before it
 * closes the window.
 */
#include "platform/PWindow.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/PClock.h"
#include "platform/PSdlBackEnd.h"
#include "platform/PSystem.h"
#include "platform/PText.h"

namespace {
// Stays -1 until SetWindowedRequest is called; after that the environment is no longer read.
int gWindowedRequest = -1;  // -1: ask the environment
}

PWindow::PWindow(std::unique_ptr<PBackEnd> backEnd) : backEnd_(std::move(backEnd)) {
  // A write past the process's file-size limit fails with EFBIG, which the file layer reports
  // as "file too large", instead of ending the program with the signal the system sends.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!backEnd_) backEnd_ = std::make_unique<PSdlBackEnd>();
}

PWindow::~PWindow() { Destroy(); }

void PWindow::SetWindowedRequest(bool windowed) { gWindowedRequest = windowed ? 1 : 0; }

bool PWindow::WindowedRequested() {
  if (gWindowedRequest >= 0) return gWindowedRequest == 1;
  const char* env = std::getenv("TARVANE_WINDOWED");
  // Windowed for any non-empty value but "0": "1" or "yes" asks for a window, "" or "0" does not.
  return env != nullptr && env[0] != '\0' && std::strcmp(env, "0") != 0;
}

bool PWindow::Create(const std::string& title, int32_t screenWidth, int32_t screenHeight) {
  // A window already open is kept as it is: its title and screen size do not change.
  if (backEnd_->HasWindow()) return true;
  title_ = PText::Cp1252ToUtf8(title);
  if (!backEnd_->OpenWindow(title_, screenWidth, screenHeight, WindowedRequested())) return false;
  SetScreenSize(screenWidth, screenHeight);
  PBackEnd* backEnd = backEnd_.get();
  std::string boxTitle = title_;
  // The hooks hold the raw back-end pointer and a copy of the title; Destroy, which the destructor
  // calls, clears them before the back end can go.
  PSystem::SetFatalMessageHook([backEnd, boxTitle](const char* text) { backEnd->ShowMessageBox(boxTitle, text); });
  PSystem::SetAlertHook([backEnd, boxTitle](const char* text) { backEnd->ShowMessageBox(boxTitle, text); });
  return true;
}

void PWindow::Destroy() {
  if (!backEnd_->HasWindow()) return;
  PSystem::SetFatalMessageHook(nullptr);
  PSystem::SetAlertHook(nullptr);
  backEnd_->CloseWindow();
  queue_.Clear();
}

bool PWindow::Exists() const { return backEnd_->HasWindow(); }

void PWindow::DesktopSize(int32_t& width, int32_t& height) { backEnd_->DesktopSize(width, height); }

void PWindow::UpdateLetterbox() {
  int32_t w;
  int32_t h;
  backEnd_->WindowSize(w, h);
  PLetterbox box;
  box.Set(ScreenWidth(), ScreenHeight(), w, h);
  translator_.SetLetterbox(box);
}

void PWindow::SetScreenSize(int32_t width, int32_t height) {
  PLetterbox box;
  box.Set(width, height, width, height);
  translator_.SetLetterbox(box);
  backEnd_->SetScreenSize(width, height);
  UpdateLetterbox();
  // The cursor is kept inside the new screen: shrinking from 640 to 320 wide moves x = 500 to 319.
  translator_.SetCursor(std::clamp(translator_.CursorX(), 0, ScreenWidth() - 1),
                        std::clamp(translator_.CursorY(), 0, ScreenHeight() - 1));
}

void PWindow::Present(const uint32_t* pixels, int32_t width, int32_t height) {
  backEnd_->Present(pixels, width, height);
}

void PWindow::PresentArea(const uint32_t* pixels, int32_t width, int32_t height, const PRect& area) {
  backEnd_->PresentArea(pixels, width, height, area);
}

void PWindow::Minimize() { backEnd_->Minimize(); }

void PWindow::Pump(uint32_t waitMs) { backEnd_->PumpEvents(translator_, queue_, waitMs); }

// Takes a queued message, else pumps and looks again. With timeoutMs = 50 and 30 ms already
// passed, the pump waits 20 ms; once 50 ms have passed, it waits 0 and the call gives false. It
// also gives false when the back end reports it cannot wait.
bool PWindow::GetMessage(PMessage& out, uint32_t timeoutMs) {
  const uint64_t start = PClock::TickCount64();
  for (;;) {
    if (queue_.Take(out)) return true;
    uint32_t wait = timeoutMs;
    if (timeoutMs != kWaitForever) {
      const uint64_t passed = PClock::TickCount64() - start;
      if (passed >= timeoutMs) wait = 0;
      else wait = static_cast<uint32_t>(timeoutMs - passed);
    }
    // On the fake clock a timed wait never sleeps in real time.
    if (timeoutMs != kWaitForever && PClock::IsFake()) wait = 0;
    // An endless wait pumps in 100 ms slices and loops, so messages are taken between them.
    const bool canWait = backEnd_->PumpEvents(translator_, queue_, wait == kWaitForever ? 100 : wait);
    if (queue_.Take(out)) return true;
    if (!canWait) return false;
    // A fake clock is the test's to move: a timed wait ends after one look.
    if (timeoutMs != kWaitForever && (PClock::IsFake() || PClock::TickCount64() - start >= timeoutMs)) return false;
  }
}

bool PWindow::PeekMessage(PMessage& out) {
  Pump(0);
  return queue_.Take(out);
}

bool PWindow::PeekKeyUp(PMessage& out) {
  Pump(0);
  return queue_.TakeKeyUp(out);
}

bool PWindow::LookAhead(PMessageType type, PMessage& out) {
  Pump(0);
  return queue_.LookAhead(type, out);
}

bool PWindow::IsKeyDownNow(uint8_t key) {
  Pump(0);
  return translator_.LiveKeys().IsDown(key);
}

void PWindow::GetCursorPos(int32_t& x, int32_t& y) {
  x = translator_.CursorX();
  y = translator_.CursorY();
}

void PWindow::SetCursorPos(int32_t x, int32_t y) {
  x = std::clamp(x, 0, ScreenWidth() - 1);
  y = std::clamp(y, 0, ScreenHeight() - 1);
  int32_t wx;
  int32_t wy;
  // The cursor is set in screen coordinates and the warp noted with the translator before the back
  // end moves the cursor, in window coordinates.
  translator_.Letterbox().ToWindow(x, y, wx, wy);
  translator_.SetCursor(x, y);
  translator_.NoteWarp(wx, wy);
  backEnd_->WarpCursor(wx, wy);
}

// A display counter: the cursor shows while the count is 0 or more. From 0, hide gives -1 and
// hides it; hide again gives -2 with no call; show gives -1 and it stays hidden. The back end
// hears only when the count crosses 0.
int32_t PWindow::ShowCursor(bool show) {
  const bool wasVisible = cursorCount_ >= 0;
  cursorCount_ += show ? 1 : -1;
  const bool visible = cursorCount_ >= 0;
  if (visible != wasVisible) backEnd_->SetCursorVisible(visible);
  return cursorCount_;
}
