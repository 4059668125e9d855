/*
 * Tests how GKernel routes window messages and runs its event pass, using KernelRig with
 * RecordingView and RecordingApp objects that append each call they get to rig.calls as a string.
 * Tests feed messages straight to WindowProc, or script them on rig.fake so that DoEvent takes
 * them. They then compare the recorded strings, kernel state such as button flags, tracker and
 * focus, the idle count and the idle wait. The fixture starts the application and clears the
 * record first, so each test sees only its own calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KernelRig.h"
#include "framework/kernel/GKernelSound.h"
#include "platform/PKey.h"

namespace {

// Linear search, for checks where the order of calls or extra calls in between do not matter.
bool Has(const std::vector<std::string>& calls, const std::string& s) {
  return std::find(calls.begin(), calls.end(), s) != calls.end();
}

class KernelEventTest : public testing::Test {
 protected:
  void SetUp() override {
    // ASSERT in SetUp ends the test at once if the rig could not be built, so kernel() is never
    // read through a null pointer.
    ASSERT_TRUE(rig.ok);
    rig.StartApp();
    // StartApp records calls of its own; clearing here keeps them out of every expectation.
    rig.calls.clear();
  }
  GKernel& kernel() { return *rig.kernel; }
  KernelRig rig;
};

}  // namespace

TEST_F(KernelEventTest, ALeftDownOutsideAModalViewCallsItsClickOutsideAndHoldsNoButton) {
  auto* modal = new RecordingView(&rig.calls, "modal");
  // The view covers 100..150 on both axes, so a down at (10,10) lands outside it.
  modal->PlaceModal(nullptr, 100, 100, 50, 50);
  kernel().WindowProc(Message(PMessageType::kLeftDown, 0, 10, 10));
  EXPECT_EQ(rig.calls, std::vector<std::string>{"modal outside"});
  EXPECT_FALSE(kernel().IsLeftButtonDown());

  // Inside, the modal view takes the click and the button is held until its up.
  kernel().WindowProc(Message(PMessageType::kLeftDown, 0, 110, 120));
  // (110,120) is reported as (10,20), the point less the view's origin (100,100).
  EXPECT_TRUE(Has(rig.calls, "modal down(10,20,0)"));
  EXPECT_TRUE(kernel().IsLeftButtonDown());
  kernel().WindowProc(Message(PMessageType::kLeftUp, 0, 110, 120));
  EXPECT_FALSE(kernel().IsLeftButtonDown());
  // Deleting the view also takes it off the kernel's modal list, as the next check shows.
  delete modal;
  EXPECT_EQ(kernel().GetTopModalView(), nullptr);
}

TEST_F(KernelEventTest, ARightDownWhileTheLeftIsHeldIsIgnored) {
  auto* view = new RecordingView(&rig.calls, "view");
  view->Place(nullptr, 0, 0, 200, 200);
  // A tracking view becomes the mouse tracker on a left down.
  view->SetTracking();
  kernel().WindowProc(Message(PMessageType::kLeftDown, 0, 5, 6));
  EXPECT_EQ(kernel().GetMouseTracker(), view);
  rig.calls.clear();

  // The right down gets no call and sets no flag while the left button is held.
  kernel().WindowProc(Message(PMessageType::kRightDown, 0, 7, 8));
  EXPECT_TRUE(rig.calls.empty());
  EXPECT_FALSE(kernel().IsRightButtonDown());
  // The right button's up only clears its own flag; the left up reaches the tracker.
  kernel().WindowProc(Message(PMessageType::kRightUp, 0, 7, 8));
  EXPECT_TRUE(rig.calls.empty());
  EXPECT_EQ(kernel().GetMouseTracker(), view);
  kernel().WindowProc(Message(PMessageType::kLeftUp, 0, 7, 8));
  // The up carries 0 here and 1 after a right click, as the next test expects.
  EXPECT_EQ(rig.calls, std::vector<std::string>{"view up(0)"});
  EXPECT_EQ(kernel().GetMouseTracker(), nullptr);
  EXPECT_FALSE(kernel().IsLeftButtonDown());
}

TEST_F(KernelEventTest, AQuickSecondRightClickIsARightClick) {
  auto* view = new RecordingView(&rig.calls, "view");
  view->Place(nullptr, 0, 0, 200, 200);
  view->SetTracking();
  kernel().WindowProc(Message(PMessageType::kRightDown, 0, 5, 6));
  kernel().WindowProc(Message(PMessageType::kRightUp, 0, 5, 6));
  rig.calls.clear();
  // The right double-click message is taken as a plain right down, so the button counts as held.
  kernel().WindowProc(Message(PMessageType::kRightDoubleClick, 0, 5, 6));
  EXPECT_TRUE(kernel().IsRightButtonDown());
  // No double-click byte for the right button; the tracker hears of the right click.
  EXPECT_TRUE(Has(rig.calls, "view down(5,6,0)"));
  EXPECT_TRUE(Has(rig.calls, "view right"));
  kernel().WindowProc(Message(PMessageType::kRightUp, 0, 5, 6));
  EXPECT_TRUE(Has(rig.calls, "view up(1)"));
}

TEST_F(KernelEventTest, EscapeReachesTheKeyHandlerEvenWithAFocusView) {
  auto* field = new RecordingView(&rig.calls, "field");
  field->Place(nullptr, 0, 0, 50, 20);
  // The field is both a focus-chain member and the focus view, yet the Escape record below still
  // appears.
  kernel().SetFocusChainMember(field, true);
  kernel().FocusView(field);
  ASSERT_EQ(kernel().GetFocusView(), field);
  EXPECT_EQ(kernel().WindowProc(Message(PMessageType::kChar, kKeyEscape)), GKernel::kHandled);
  EXPECT_TRUE(Has(rig.calls, "11(27,0,0)"));
}

TEST_F(KernelEventTest, KeypadDigitsAreToldFromMainKeyboardDigits) {
  // The same '5' char is sent twice; only the second has keypad 5 marked down in its key state.
  PMessage five = Message(PMessageType::kChar, '5');
  kernel().WindowProc(five);
  five.keys.SetDown(kKeyPad0 + 5, true);
  kernel().WindowProc(five);
  PMessage comma = Message(PMessageType::kChar, ',');
  comma.keys.SetDown(kKeyPadDecimal, true);
  kernel().WindowProc(comma);
  // 53 and 44 are the character codes of '5' and ','. Only the keypad digit gets a third field of
  // 1; the comma with the keypad decimal key down keeps 0.
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"11(53,0,0)", "11(53,0,1)", "11(44,0,0)"}));
}

TEST_F(KernelEventTest, TabMovesTheFocusAlongTheChainAndWraps) {
  auto* first = new RecordingView(&rig.calls, "first");
  // first sits at y 0 and second at y 30, and UpdateFocus picks first.
  first->Place(nullptr, 0, 0, 50, 20);
  auto* second = new RecordingView(&rig.calls, "second");
  second->Place(nullptr, 0, 30, 50, 20);
  kernel().SetFocusChainMember(first, true);
  kernel().SetFocusChainMember(second, true);
  kernel().UpdateFocus();
  ASSERT_EQ(kernel().GetFocusView(), first);
  kernel().WindowProc(Message(PMessageType::kChar, kKeyTab));
  EXPECT_EQ(kernel().GetFocusView(), second);
  kernel().WindowProc(Message(PMessageType::kChar, kKeyTab));
  EXPECT_EQ(kernel().GetFocusView(), first);
  // A hidden member is passed over; with none able to take it the focus goes.
  second->SetVisible(0);
  kernel().WindowProc(Message(PMessageType::kChar, kKeyTab));
  EXPECT_EQ(kernel().GetFocusView(), first);
  // Once first is disabled too, no member can hold the focus and UpdateFocus clears it.
  first->SetEnabled(0);
  kernel().UpdateFocus();
  EXPECT_EQ(kernel().GetFocusView(), nullptr);
}

TEST_F(KernelEventTest, ArrowKeyDownsReachTheApplicationAsCodesOneToFour) {
  for (uint32_t key : {kKeyLeft, kKeyRight, kKeyUp, kKeyDown})
    EXPECT_EQ(kernel().WindowProc(Message(PMessageType::kKeyDown, key)), GKernel::kHandled);
  // A key down other than an arrow is left to default handling and records nothing.
  EXPECT_EQ(kernel().WindowProc(Message(PMessageType::kKeyDown, kKeyA)), GKernel::kDefaultHandling);
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"11(1,0,0)", "11(2,0,0)", "11(3,0,0)", "11(4,0,0)"}));
  kernel().WindowProc(Message(PMessageType::kSysChar, 'q'));
  // 113 is 'q'; a SysChar is recorded with 1 in the second field where a Char has 0.
  EXPECT_EQ(rig.calls.back(), "11(113,1,0)");
}

TEST_F(KernelEventTest, WithATrackerAndNoMessageEachPassSendsItAMove) {
  auto* view = new RecordingView(&rig.calls, "view");
  view->Place(nullptr, 100, 100, 50, 50);
  kernel().SetMouseTracker(view);
  // The cursor at (120,130) less the view's origin (100,100) gives the (20,30) in each track
  // record.
  kernel().SetCursorPos(120, 130);
  rig.calls.clear();
  kernel().DoEvent();
  kernel().DoEvent();
  // Each of the two empty passes sends its own move.
  EXPECT_EQ(std::count(rig.calls.begin(), rig.calls.end(), "view track(20,30,1,0)"), 2);

  // A scripted move carries the cursor with it, as a real one does: the quiet pass after it
  // tracks the new place, not the old.
  rig.fake->ScriptMessage(Message(PMessageType::kMouseMove, 0, 130, 145));
  kernel().DoEvent();
  rig.calls.clear();
  kernel().DoEvent();
  // After the move to (130,145) the quiet pass tracks (30,45).
  EXPECT_EQ(rig.calls, std::vector<std::string>{"view track(30,45,1,0)"});
  kernel().SetMouseTracker(nullptr);
}

TEST_F(KernelEventTest, MessagesThatNeedNoRedrawSkipTheNextIdleChain) {
  const int idles = rig.app->idles;
  rig.fake->ScriptMessage(Message(PMessageType::kKeyUp, kKeyA));
  // The key up is taken by this pass, which then skips the idle chain; the next, empty pass runs
  // it.
  kernel().DoEvent();
  EXPECT_EQ(rig.app->idles, idles);
  kernel().DoEvent();
  EXPECT_EQ(rig.app->idles, idles + 1);
}

// A pass that takes no message and draws nothing lets the next one wait for a message up to
// a frame time; a message, a view to draw again or a mouse tracker keeps the loop looking.
TEST_F(KernelEventTest, APassWithNothingToDoLetsTheNextOneWaitAFrameTime) {
  kernel().DoEvent();  // draws what the start left to draw
  kernel().DoEvent();
  EXPECT_EQ(kernel().IdleWaitMs(), GKernel::kIdleWaitMs);
  // Invalidating the root makes the next pass draw, so the pass after it must not wait.
  kernel().GetRootView()->Invalidate();
  kernel().DoEvent();
  EXPECT_EQ(kernel().IdleWaitMs(), 0u);
  kernel().DoEvent();
  EXPECT_EQ(kernel().IdleWaitMs(), GKernel::kIdleWaitMs);
  rig.fake->ScriptMessage(Message(PMessageType::kChar, 'x'));
  kernel().DoEvent();
  // 120 is 'x'.
  EXPECT_TRUE(Has(rig.calls, "11(120,0,0)"));  // taken in the waiting pass
  EXPECT_EQ(kernel().IdleWaitMs(), 0u);
  auto* view = new RecordingView(&rig.calls, "view");
  view->Place(nullptr, 0, 0, 50, 50);
  kernel().DoEvent();
  // The same empty pass, once a tracker is set, leaves the wait at 0.
  kernel().SetMouseTracker(view);
  kernel().DoEvent();
  EXPECT_EQ(kernel().IdleWaitMs(), 0u);
  kernel().SetMouseTracker(nullptr);
}

TEST_F(KernelEventTest, EnterPressesNoDefaultButtonOutsideTheModalView) {
  // No default button: Enter is a key for the application.
  kernel().WindowProc(Message(PMessageType::kChar, kKeyReturn));
  // Return is recorded with code 13.
  EXPECT_EQ(rig.calls, std::vector<std::string>{"11(13,0,0)"});
  EXPECT_EQ(kernel().FindDefaultButton(), nullptr);
}

TEST_F(KernelEventTest, ACloseRequestGoesToTheApplicationsQuitPath) {
  EXPECT_EQ(kernel().WindowProc(Message(PMessageType::kClose)), GKernel::kHandled);
  EXPECT_EQ(rig.calls, std::vector<std::string>{"close"});
  // A started application hears of the close; the kernel does not start quitting itself, unlike
  // before start below.
  EXPECT_FALSE(kernel().IsQuitting());
}

namespace {

// What the kernel asks of the sound, recorded.
class HeldSound : public GKernelSound {
 public:
  // Records each request in order.
  void SetSuspended(bool suspended) override { held.push_back(suspended); }
  std::vector<bool> held;
};

}  // namespace

TEST_F(KernelEventTest, DeactivationStopsTheFramesAndReactivationTellsTheApplication) {
  auto sound = std::make_unique<HeldSound>();
  HeldSound* held = sound.get();
  kernel().InstallSound(std::move(sound));
  // An Activate with 0 deactivates the kernel.
  kernel().WindowProc(Message(PMessageType::kActivate, 0));
  EXPECT_FALSE(kernel().IsActive());
  EXPECT_EQ(held->held, std::vector<bool>{true});  // nothing is heard from behind other windows
  // While inactive, tracking at (0,0) leaves the X edge direction at 0.
  kernel().TrackScreenEdge(0, 0);
  EXPECT_EQ(kernel().GetScreenEdgeX(), 0);
  // While inactive the pass still runs the idle chain when no message comes.
  const int idles = rig.app->idles;
  kernel().DoEvent();
  EXPECT_EQ(rig.app->idles, idles + 1);
  kernel().WindowProc(Message(PMessageType::kActivate, 1));
  EXPECT_TRUE(kernel().IsActive());
  EXPECT_EQ(held->held, (std::vector<bool>{true, false}));
  // Reactivation records "10" and nothing else.
  EXPECT_EQ(rig.calls, std::vector<std::string>{"10"});
  kernel().TrackScreenEdge(0, 599);
  EXPECT_EQ(kernel().GetScreenEdgeX(), -1);
  EXPECT_EQ(kernel().GetScreenEdgeY(), 1);
}

TEST_F(KernelEventTest, OnlyTheOutermostPixelOfTheScreenScrolls) {
  // The battlefield view's edge scrolling reads these directions: one rule for both.
  const int32_t w = kernel().GetScreenWidth();
  const int32_t h = kernel().GetScreenHeight();
  // Both start at 9, so the checks catch a call that leaves them unset.
  int32_t dx = 9, dy = 9;
  // One pixel in from a corner is not the edge, so both directions are 0.
  kernel().TrackScreenEdge(1, 1);
  kernel().GetEdgeScroll(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  kernel().TrackScreenEdge(w - 2, h - 2);
  kernel().GetEdgeScroll(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  // The right column gives +1 and the top row gives -1.
  kernel().TrackScreenEdge(w - 1, 0);
  kernel().GetEdgeScroll(dx, dy);
  EXPECT_EQ(dx, 1);
  EXPECT_EQ(dy, -1);
  // The left column gives -1 and the bottom row gives +1.
  kernel().TrackScreenEdge(0, h - 1);
  kernel().GetEdgeScroll(dx, dy);
  EXPECT_EQ(dx, -1);
  EXPECT_EQ(dy, 1);
}

TEST(KernelEventBeforeStartTest, KeysGoToDefaultHandlingAndACloseQuitsAtOnce) {
  // The rig is never started here, so WindowProc runs before any start.
  KernelRig rig;
  // The application is made by hand, and the test deletes it at the end.
  rig.app = new RecordingApp(&rig.calls);
  EXPECT_EQ(rig.kernel->WindowProc(Message(PMessageType::kChar, 'a')), GKernel::kDefaultHandling);
  EXPECT_EQ(rig.kernel->WindowProc(Message(PMessageType::kKeyDown, kKeyLeft)), GKernel::kDefaultHandling);
  EXPECT_EQ(rig.kernel->WindowProc(Message(PMessageType::kSysChar, 'q')), GKernel::kDefaultHandling);
  // None of the three key messages reached the application.
  EXPECT_TRUE(rig.calls.empty());
  rig.kernel->WindowProc(Message(PMessageType::kClose));
  EXPECT_TRUE(rig.kernel->IsQuitting());
  delete rig.app;
}
