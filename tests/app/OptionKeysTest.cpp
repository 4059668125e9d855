/*
 * Tests of the option keys and the alert table. Press sends one key through OptionKeys::Apply to a
 * GameSettings and returns the text that came back. Presses in a test share one GameSettings, so
 * each press changes what the next one sees. The alert table test checks the play balance texts
 * and the rows that Find returns by number.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/AlertTable.h"
#include "app/GameSettings.h"
#include "app/OptionKeys.h"
#include "framework/core/GString255.h"

namespace {

// When Apply refuses the key, this returns a marker text and leaves out untouched; otherwise it
// copies applyIndex and redraw into out, if out is given.
std::string Press(uint8_t key, GameSettings& settings, OptionKeys::Result* out = nullptr) {
  OptionKeys::Result result;
  if (!OptionKeys::Apply(key, settings, result)) return "(not an option key)";
  if (out != nullptr) {
    out->applyIndex = result.applyIndex;
    out->redraw = result.redraw;
  }
  return result.text.CStr();
}

}  // namespace

TEST(OptionKeysTest, CycledOptionsNameTheirNewValue) {
  GameSettings s;
  OptionKeys::Result r;
  // On a fresh GameSettings, Sound cycles Off, On, On + Ambient, so three presses leave setting 0
  // at 2.
  EXPECT_EQ(Press('S', s, &r), "Sound = Off");
  EXPECT_EQ(r.applyIndex, 0);
  EXPECT_EQ(Press('S', s), "Sound = On");
  EXPECT_EQ(Press('S', s), "Sound = On + Ambient");
  EXPECT_EQ(s.Get(0), 2);
  EXPECT_EQ(Press('P', s), "Show All Movement Paths");
  EXPECT_EQ(Press('I', s), "Smoke Graphics = None");
  EXPECT_EQ(Press('W', s), "Weather/Fog Graphics = Full");
  // The horizon names the value it now has.
  EXPECT_EQ(Press('H', s, &r), "Horizon = 1000m");
  EXPECT_TRUE(r.redraw);
  // The three presses after 1000m are not checked, so the fifth horizon press names Unlimited.
  for (int i = 0; i < 3; ++i) Press('H', s);
  EXPECT_EQ(Press('H', s), "Horizon = Unlimited");
  EXPECT_EQ(Press('C', s), "Scale = Enlarge +3");
  // The press between Enlarge +3 and Realistic is not checked.
  Press('C', s);
  EXPECT_EQ(Press('C', s), "Scale = Realistic");
  EXPECT_EQ(Press('T', s), "Tree Display = Full Coverage");
  EXPECT_EQ(Press('T', s), "Tree Display = None");
  EXPECT_EQ(Press('T', s), "Tree Display = Sparse Coverage");
}

TEST(OptionKeysTest, CameraDipAndZoomStopAtTheirEnds) {
  GameSettings s;
  // Setting 40 holds the camera dip: Z cannot go below -10, and A cannot go above 2.
  s.Set(40, -10);
  EXPECT_EQ(Press('Z', s), "Camera Dip = -10");
  EXPECT_EQ(s.Get(40), -10);
  s.Set(40, 2);
  EXPECT_EQ(Press('A', s), "Camera Dip = 2");
  EXPECT_EQ(Press('Z', s), "Camera Dip = 1");
  EXPECT_EQ(Press('[', s), "Zoom = x1");
  // From x1 each ']' doubles the zoom, up to x8, where another ']' leaves it at x8.
  EXPECT_EQ(Press(']', s), "Zoom = x2");
  EXPECT_EQ(Press(']', s), "Zoom = x4");
  EXPECT_EQ(Press(']', s), "Zoom = x8");
  EXPECT_EQ(Press(']', s), "Zoom = x8");
  EXPECT_EQ(Press('[', s), "Zoom = x4");
  s.Set(41, 3);
  // After setting 41 is set to 3 by hand, the next '[' names x3.
  EXPECT_EQ(Press('[', s), "Zoom = x3");
}

TEST(OptionKeysTest, TogglesNameTheOptionAndItsNewState) {
  GameSettings s;
  EXPECT_EQ(Press('B', s), "Show Bases On");
  EXPECT_EQ(Press('B', s), "Show Bases Off");
  EXPECT_EQ(Press('V', s), "Show Vehicles Off");
  EXPECT_EQ(Press('J', s), "View Point-Rotate On");
  EXPECT_EQ(s.Get(20), 1);
  // Lower case and other keys are not option keys.
  EXPECT_EQ(Press('b', s), "(not an option key)");
  EXPECT_EQ(Press('X', s), "(not an option key)");
  GString255 gamma;
  // GammaText turns a gamma value into its text without any GameSettings.
  OptionKeys::GammaText(3, gamma);
  EXPECT_STREQ(gamma.CStr(), "Gamma (Brightness) = High");
}

TEST(AlertTableTest, PlayBalanceTextsAndTheRows) {
  // Positive values name the Allied force, negative ones the Axis force, and zero names Allied
  // with 0%; 5100 is worded as a force size, not as extra troops.
  const std::pair<int, const char*> cases[] = {
      {25, "Play Balance: Allied force has 25% extra troops"},
      {-50, "Play Balance: Axis force has 50% extra troops"},
      {5100, "Play Balance: Allied force has 100% force size"},
      {0, "Play Balance: Allied force has 0% extra troops"},
  };
  for (const auto& [value, text] : cases) {
    GString255 out;
    AlertTable::PlayBalanceText(value, out);
    EXPECT_STREQ(out.CStr(), text) << value;
  }
  // Unreadable data from the opponent: its own first line, the autosave's line, OK.
  ASSERT_NE(AlertTable::Find(6), nullptr);
  EXPECT_EQ(AlertTable::Find(6)->line1, 1710);
  EXPECT_EQ(AlertTable::Find(6)->line2, 1704);
  EXPECT_EQ(AlertTable::Find(6)->command1, 82);
  // Number 31 has no row, so Find returns null.
  EXPECT_EQ(AlertTable::Find(31), nullptr);
  // The map editor's question before buildings that cannot stand level go: YES goes on to OK's
  // commit or to the 3-D view, NO does nothing.
  for (int32_t number : {29, 30}) {
    ASSERT_NE(AlertTable::Find(number), nullptr);
    EXPECT_EQ(AlertTable::Find(number)->line1, 20911);
    EXPECT_EQ(AlertTable::Find(number)->command1, number == 29 ? 199 : 200);
    EXPECT_EQ(AlertTable::Find(number)->command2, 84);
  }
  // A damaged e-mail turn: the damaged file's line and what to save instead.
  EXPECT_EQ(AlertTable::Find(AlertTable::kDamagedEmailTurn)->line1, 334);
  EXPECT_EQ(AlertTable::Find(AlertTable::kDamagedEmailTurn)->line2, 20906);
  // The failed save: OK shows the save panel again.
  EXPECT_EQ(AlertTable::Find(25)->line1, 340);
  EXPECT_EQ(AlertTable::Find(25)->command1, 83);
  // A command2 of -1 marks a row with no second command.
  EXPECT_EQ(AlertTable::Find(25)->command2, -1);
  const AlertTable::Row* damaged = AlertTable::Find(14);
  ASSERT_NE(damaged, nullptr);
  EXPECT_EQ(damaged->command1, 84);
  EXPECT_EQ(damaged->command2, -1);
  GString255 line;
  // line1 is a resource number; loading it gives the damaged-file text.
  line.LoadResource(static_cast<uint32_t>(damaged->line1));
  EXPECT_STREQ(line.CStr(), "This file is damaged or incomplete and cannot be used.");
  EXPECT_EQ(AlertTable::Find(15)->command1, 81);
  EXPECT_EQ(AlertTable::Find(24)->command2, 83);
  EXPECT_TRUE(AlertTable::Replaces(5));
  EXPECT_FALSE(AlertTable::Replaces(7));
}
