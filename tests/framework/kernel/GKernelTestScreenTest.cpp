/*
 * Checks the display-test screen that ShowDirectXTest builds: the text lines for 2-D and 3-D
 * tests, the geometry and colours of its backdrop, panel and framed buttons, the request code each
 * click posts, and the accept button's timed skip. Each test shows a screen, reads its views back
 * through TestScreen::Find, and removes it with ClearScreen(true) before showing the next. The
 * display request is read and set through static calls on GKernel, so it is reset to 0 before and
 * after every test to keep one test's answer from reaching another.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "DisplayRig.h"
#include "framework/kernel/DisplayTestAcceptButton.h"
#include "framework/kernel/DisplayTestSkipButton.h"

namespace {

class TestScreenTest : public testing::Test {
 protected:
  // Clearing the call list after start-up leaves only entries made by the screen itself, which is
  // what the click test checks when it expects the list to stay empty.
  void SetUp() override {
    ASSERT_TRUE(rig.ok);
    rig.StartApp();  // 800 x 600, 2-D drawing
    rig.calls.clear();
    GKernel::SetDisplayRequest(0);
  }
  void TearDown() override { GKernel::SetDisplayRequest(0); }
  // Shows the screen and at once returns what TestScreen::Find reads from the kernel's views; no
  // UpdateScreen runs in between.
  TestScreen Show(bool is3D, bool software, const char* text, int32_t w, int32_t h, int32_t rate) {
    rig.kernel->ShowDirectXTest(is3D, software, text, w, h, rate);
    return TestScreen::Find(*rig.kernel);
  }
  KernelRig rig;
};

}  // namespace

// A refresh rate of 0 drops the "at ...hz" part of the resolution line, and the software flag puts
// SOFTWARE MODE where the device text would be.
TEST_F(TestScreenTest, AThreeDTestNamesTheDeviceOrSoftwareModeAndTheRefreshRateWhenThereIsOne) {
  TestScreen s = Show(true, false, "Fast Card", 1024, 768, 75);
  ASSERT_TRUE(s.Up());
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.Line(0), "3D DirectX Test:  Click ACCEPT to select this graphics mode.");
  EXPECT_EQ(s.Line(1), "Fast Card");
  EXPECT_EQ(s.Line(2), "Resolution: 1024 x 768 at 75hz");
  rig.kernel->ClearScreen(true);

  s = Show(true, true, "Fast Card", 640, 480, 0);
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.Line(1), "SOFTWARE MODE");
  EXPECT_EQ(s.Line(2), "Resolution: 640 x 480");
  rig.kernel->ClearScreen(true);

  // A 2-D test has two lines, the resolution on the second.
  s = Show(false, false, nullptr, 800, 600, 0);
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.Line(0), "2D DirectX Test:  Click ACCEPT to select this graphics mode.");
  EXPECT_EQ(s.Line(1), "Resolution: 800 x 600");
  // Lines start 15 below the panel top (230 - 215) and step by 20, so the second line sits at 15 +
  // 20 = 35.
  EXPECT_EQ(s.lines[1]->Bounds().top - s.panel->Bounds().top, 35);
}

// The 520 x 170 panel is centred on 800 x 600: (800 - 520) / 2 = 140 and (600 - 170) / 2 = 215.
TEST_F(TestScreenTest, TheScreenIsABlackBackdropWithACentredWhitePanelAndFramedButtons) {
  const TestScreen s = Show(true, false, "x", 800, 600, 0);
  EXPECT_EQ(s.backdrop->Bounds(), (GRect{0, 0, 800, 600}));
  EXPECT_EQ(s.backdrop->GetBackColor(), 0);
  EXPECT_EQ(s.panel->Bounds(), (GRect{140, 215, 660, 385}));
  EXPECT_EQ(s.panel->GetBackColor(), 0xFFFF);
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const GLabel& line = *s.lines[i];
    // Each line is inset 5 from the panel's sides (145 to 655) and 15 high, with a 20-pixel step
    // from one line to the next.
    EXPECT_EQ(line.Bounds(), (GRect{145, 230 + 20 * static_cast<int32_t>(i), 655, 245 + 20 * static_cast<int32_t>(i)}));
    EXPECT_EQ(line.GetAlignment(), 0);
  }
  // Both frames are 130 wide, centred at 400, and the skip frame starts 5 below the accept frame's
  // bottom (350 to 355).
  EXPECT_EQ(s.acceptFrame->Bounds(), (GRect{335, 325, 465, 350}));
  EXPECT_EQ(s.skipFrame->Bounds(), (GRect{335, 355, 465, 380}));
  EXPECT_EQ(s.acceptFrame->GetBackColor(), 0);
  const GView* inside = s.acceptFrame->GetChild(0);
  // The inner view is inset by one on every side, so one pixel of the frame's back colour shows
  // around it.
  EXPECT_EQ(inside->Bounds(), (GRect{336, 326, 464, 349}));
  EXPECT_EQ(inside->GetBackColor(), 0xFFFF);
  EXPECT_EQ(s.accept->Bounds(), inside->Bounds());
  // The buttons' labels: 1 below the top in a 3-D test, 4 in a 2-D test.
  const auto* label = dynamic_cast<const GLabel*>(inside->GetChild(0));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::string(label->GetText().CStr()), "ACCEPT");
  EXPECT_EQ(label->Bounds().top, 327);
  rig.kernel->ClearScreen(true);
  const TestScreen flat = Show(false, false, nullptr, 800, 600, 0);
  const auto* skipLabel = dynamic_cast<const GLabel*>(flat.skipFrame->GetChild(0)->GetChild(0));
  ASSERT_NE(skipLabel, nullptr);
  EXPECT_EQ(std::string(skipLabel->GetText().CStr()), "SKIP to next");
  // The skip frame's inner view starts at 355 + 1 = 356, so 360 is 4 below it; the 3-D accept
  // label at 327 is 1 below its inner top of 326.
  EXPECT_EQ(skipLabel->Bounds().top, 360);
}

TEST_F(TestScreenTest, ClicksPostTheAnswerAndNoCommand) {
  const struct {
    bool is3D;
    bool accept;
    int32_t request;
  } cases[] = {{false, true, 1}, {false, false, 2}, {true, true, 3}, {true, false, 4}};
  for (const auto& c : cases) {
    // Tags any failure with the request code, so it shows which of the four cases broke.
    SCOPED_TRACE(c.request);
    const TestScreen s = Show(c.is3D, false, nullptr, 800, 600, 0);
    Click(*rig.kernel, c.accept ? s.accept : s.skip);
    EXPECT_EQ(GKernel::GetDisplayRequest(), c.request);
    GKernel::SetDisplayRequest(0);
    rig.kernel->ClearScreen(true);
  }
  EXPECT_TRUE(rig.calls.empty());
}

// Runs once for each test kind; the skip button has no tick interval (-1) and only the accept
// button counts ticks.
TEST_F(TestScreenTest, TheAcceptButtonPostsTheSkipFromItsTwentyFifthTickOn) {
  for (bool is3D : {false, true}) {
    const TestScreen s = Show(is3D, false, nullptr, 800, 600, 0);
    auto* accept = dynamic_cast<DisplayTestAcceptButton*>(s.accept);
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->GetTickInterval(), 500);
    EXPECT_EQ(s.skip->GetTickInterval(), -1);
    // In the background the ticks do not count.
    rig.kernel->SetActive(false);
    for (int i = 0; i < 30; ++i) accept->TickAction();
    // Ticks made while inactive are dropped, not held back: thirty of them leave the count at 0.
    EXPECT_EQ(accept->GetTickCount(), 0);
    rig.kernel->SetActive(true);
    for (int i = 0; i < 24; ++i) accept->TickAction();
    EXPECT_EQ(GKernel::GetDisplayRequest(), 0);
    accept->TickAction();
    EXPECT_EQ(GKernel::GetDisplayRequest(), is3D ? GKernel::kSkip3D : GKernel::kSkip2D);
    GKernel::SetDisplayRequest(0);
    // After the request is reset, the next tick posts the skip again, so it is posted on every
    // tick from the 25th on; 24 + 1 + 1 = 26 counted ticks, none from the inactive thirty.
    accept->TickAction();
    EXPECT_EQ(GKernel::GetDisplayRequest(), is3D ? GKernel::kSkip3D : GKernel::kSkip2D);
    EXPECT_EQ(accept->GetTickCount(), 26);
    GKernel::SetDisplayRequest(0);
    rig.kernel->ClearScreen(true);
  }
}
