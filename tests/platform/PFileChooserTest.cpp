/*
 * Tests the file dialog PFileChooser by feeding it PMessages directly and checking its state,
 * list, name text, message text and chosen path. It also tests PFileName's rules for plain names,
 * folder paths and extensions. The fixture fills a temporary folder with files and folders and
 * counts beeps through PSystem's beep hook. Its Settings helper builds dialog settings rooted at
 * that folder. The tests act as a user would: characters, Return (13), Escape (27) and Backspace
 * (8) go in as kChar messages, arrows as key downs, and clicks land at positions taken from
 * GetLayout.
 */
#include "platform/PFileChooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/PFileName.h"
#include "platform/PKey.h"
#include "platform/PMessage.h"
#include "platform/PSystem.h"
#include "support/TestFolder.h"

namespace {

PMessage Msg(PMessageType type, uint32_t param = 0, int32_t x = 0, int32_t y = 0) {
  PMessage m;
  m.type = type;
  m.param = param;
  m.x = x;
  m.y = y;
  return m;
}

void Type(PFileChooser& c, const std::string& text) {
  // The cast through uint8_t keeps a byte above 127 as a value from 128 to 255 instead of a
  // sign-extended negative char turned into a huge param.
  for (char ch : text) c.HandleMessage(Msg(PMessageType::kChar, static_cast<uint8_t>(ch)));
}
void Enter(PFileChooser& c) { c.HandleMessage(Msg(PMessageType::kChar, 13)); }
// Clicks two pixels in from the top-left corner, so the point lies inside the rectangle and not on
// its edge.
void ClickIn(PFileChooser& c, const PRect& r, bool twice = false) {
  c.HandleMessage(Msg(twice ? PMessageType::kLeftDoubleClick : PMessageType::kLeftDown, 0, r.left + 2, r.top + 2));
}
// The middle of a visible list row.
void ClickRow(PFileChooser& c, int32_t row, bool twice = false) {
  const PRect& list = c.GetLayout().list;
  // Rows count from the first visible row. The click lands half a row down into the row, past a
  // two-pixel offset below the list's top. The scrolling test relies on this: ClickRow(c, 0) picks
  // FirstVisibleRow.
  const int32_t y = list.top + 2 + row * PFileChooser::kRowHeight + PFileChooser::kRowHeight / 2;
  c.HandleMessage(Msg(twice ? PMessageType::kLeftDoubleClick : PMessageType::kLeftDown, 0, list.left + 20, y));
}

std::vector<std::string> Shown(const PFileChooser& c) {
  std::vector<std::string> names;
  // Folders are shown in brackets so a test can tell them apart from files.
  for (const auto& e : c.Entries()) names.push_back(e.folder ? "[" + e.name + "]" : e.name);
  return names;
}

class PFileChooserTest : public testing::Test {
 protected:
  PFileChooserTest() {
    // The hook counts beeps from every dialog in a test. The destructor removes it so a later beep
    // cannot reach a fixture that is gone.
    PSystem::SetBeepHook([this] { ++beeps_; });
    // Two files of listed types differing in case, one of an unlisted type, a subfolder holding a
    // file, and an empty folder.
    folder_.WriteFile("b.wrb", "b");
    folder_.WriteFile("A.WRC", "a");
    folder_.WriteFile("notes.txt", "n");
    folder_.WriteFile("Saved Games/game.wrb", "g");
    std::filesystem::create_directories(folder_.Native() + "alpha");
  }
  ~PFileChooserTest() override { PSystem::SetBeepHook(nullptr); }

  PFileChooser::Settings Settings(PFileChooser::Kind kind, std::vector<std::string> extensions = {"wrb", "wrc"}) {
    PFileChooser::Settings s;
    s.kind = kind;
    s.root = folder_.Program();
    s.filterName = "Scenario";
    s.extensions = std::move(extensions);
    // The default extension is the first listed one. An empty list leaves it unset and shows all
    // files.
    if (!s.extensions.empty()) s.defaultExtension = s.extensions[0];
    return s;
  }

  TestFolder folder_;
  int beeps_ = 0;
};

TEST_F(PFileChooserTest, ListsFoldersFirstThenTheFilteredFilesByNameIgnoringCase) {
  PFileChooser filtered(Settings(PFileChooser::Kind::kOpen), 800, 600);
  // Folders come first, then files, each group sorted by name ignoring case, so A.WRC comes before
  // b.wrb. notes.txt is filtered out here but shown when no extensions are given.
  EXPECT_EQ(Shown(filtered), (std::vector<std::string>{"[alpha]", "[Saved Games]", "A.WRC", "b.wrb"}));
  EXPECT_EQ(filtered.FilterText(), "Scenario (*.wrb;*.wrc)");
  EXPECT_EQ(filtered.Selection(), -1);
  EXPECT_FALSE(filtered.CanGoUp());

  PFileChooser all(Settings(PFileChooser::Kind::kOpen, {}), 800, 600);
  EXPECT_EQ(Shown(all), (std::vector<std::string>{"[alpha]", "[Saved Games]", "A.WRC", "b.wrb", "notes.txt"}));
  EXPECT_EQ(all.FilterText(), "All files (*.*)");
}

TEST_F(PFileChooserTest, StartsInTheGivenFolderOnlyWhenItIsAFolderBelowTheRoot) {
  auto s = Settings(PFileChooser::Kind::kOpen);
  s.folder = "saved games";  // the case ignored
  PFileChooser inside(s, 800, 600);
  EXPECT_EQ(Shown(inside), (std::vector<std::string>{"game.wrb"}));
  EXPECT_TRUE(inside.CanGoUp());
  // Each of these resolves above the root, names a file or names nothing, so the dialog falls back
  // to the root.
  for (const char* start : {"..", "..\\..\\etc", "Missing", "b.wrb", "alpha\\..\\.."}) {
    s.folder = start;
    PFileChooser root(s, 800, 600);
    EXPECT_EQ(root.Folder(), folder_.Program()) << start;
  }
}

TEST_F(PFileChooserTest, MovesIntoFoldersAndBackUpButNeverAboveTheRoot) {
  PFileChooser c(Settings(PFileChooser::Kind::kOpen), 800, 600);
  // The second entry, [Saved Games]. RelativeFolder ends with a backslash.
  ClickRow(c, 1, true);  // [Saved Games]
  EXPECT_EQ(c.RelativeFolder(), "Saved Games\\");
  EXPECT_EQ(Shown(c), (std::vector<std::string>{"game.wrb"}));
  ClickIn(c, c.GetLayout().upButton);
  EXPECT_EQ(c.RelativeFolder(), "");
  // The second Up at the root changes nothing.
  ClickIn(c, c.GetLayout().upButton);
  EXPECT_EQ(c.Folder(), folder_.Program());
  // A folder's name typed in opens it; so does Return on a selected folder with no name.
  Type(c, "ALPHA");
  Enter(c);
  EXPECT_EQ(c.RelativeFolder(), "alpha\\");
  // Opening a folder by name clears the name field.
  EXPECT_EQ(c.NameText(), "");
  ClickIn(c, c.GetLayout().upButton);
  c.HandleMessage(Msg(PMessageType::kKeyDown, kKeyDown));
  // The first Down selects row 0 ([alpha]) and the second selects [Saved Games]. Return on a
  // selected folder opens it and does not finish the dialog.
  c.HandleMessage(Msg(PMessageType::kKeyDown, kKeyDown));
  Enter(c);
  EXPECT_EQ(c.RelativeFolder(), "Saved Games\\");
  EXPECT_EQ(c.GetState(), PFileChooser::State::kRunning);
}

TEST_F(PFileChooserTest, OpenTakesOnlyAFileThatExistsAddingTheDefaultExtensionWhenNeeded) {
  PFileChooser c(Settings(PFileChooser::Kind::kOpen), 800, 600);
  Type(c, "nothere");
  Enter(c);
  EXPECT_EQ(c.GetState(), PFileChooser::State::kRunning);
  EXPECT_EQ(c.MessageText(), "File not found.");
  EXPECT_EQ(beeps_, 1);
  // Seven backspaces clear "nothere", and editing clears the error message.
  for (int i = 0; i < 7; ++i) c.HandleMessage(Msg(PMessageType::kChar, 8));
  EXPECT_EQ(c.MessageText(), "");
  Type(c, "b");
  // "b" is found as b.wrb through the default extension.
  Enter(c);
  ASSERT_EQ(c.GetState(), PFileChooser::State::kChosen);
  EXPECT_EQ(c.ChosenPath(), folder_.Program() + "b.wrb");
  // Once finished it takes nothing more.
  Type(c, "x");
  EXPECT_EQ(c.NameText(), "b");

  // A name without its extension is found under any listed type, the first type first; a
  // file of an unlisted type or a folder under such a name is not taken.
  folder_.WriteFile("op1.wrc", "o");
  folder_.WriteFile("both.wrc", "c");
  folder_.WriteFile("both.wrb", "b");
  std::filesystem::create_directories(folder_.Native() + "dir.wrb");
  // op1 exists only as .wrc, so it is found under the second type. both exists as both types and
  // the first type wins. notes has an unlisted type. dir.wrb is a folder.
  const std::pair<const char*, std::string> cases[] = {
      {"op1", "op1.wrc"}, {"both", "both.wrb"}, {"notes", ""}, {"dir", ""}};
  for (const auto& [typed, found] : cases) {
    PFileChooser open(Settings(PFileChooser::Kind::kOpen), 800, 600);
    Type(open, typed);
    Enter(open);
    if (found.empty()) {
      EXPECT_EQ(open.GetState(), PFileChooser::State::kRunning) << typed;
      EXPECT_EQ(open.MessageText(), "File not found.") << typed;
    } else {
      ASSERT_EQ(open.GetState(), PFileChooser::State::kChosen) << typed;
      EXPECT_EQ(open.ChosenPath(), folder_.Program() + found);
    }
  }
}

// A name with dots of its own ("Hill 112 v1.2", "St. Vith") is saved with the default
// extension added, and the same text typed in the open dialog finds that file; a name typed
// in full still opens the file as typed. Hidden files are not listed, as hidden folders are not.
TEST_F(PFileChooserTest, ANameWithDotsOpensAsItWasSavedAndHiddenFilesAreNotListed) {
  folder_.WriteFile(".secret.wrb", "s");
  std::filesystem::create_directories(folder_.Native() + ".hidden");
  // Neither .secret.wrb nor .hidden appears in the list.
  PFileChooser listed(Settings(PFileChooser::Kind::kOpen), 800, 600);
  EXPECT_EQ(Shown(listed), (std::vector<std::string>{"[alpha]", "[Saved Games]", "A.WRC", "b.wrb"}));

  for (const char* typed : {"Hill 112 v1.2", "St. Vith"}) {
    PFileChooser save(Settings(PFileChooser::Kind::kSave), 800, 600);
    Type(save, typed);
    Enter(save);
    ASSERT_EQ(save.GetState(), PFileChooser::State::kChosen) << typed;
    const std::string saved = folder_.Program() + typed + ".wrb";
    EXPECT_EQ(save.ChosenPath(), saved);
    // The file is written only after the save dialog has finished, so the open dialog that follows
    // finds it.
    folder_.WriteFile(std::string(typed) + ".wrb", "x");
    PFileChooser open(Settings(PFileChooser::Kind::kOpen), 800, 600);
    Type(open, typed);
    Enter(open);
    ASSERT_EQ(open.GetState(), PFileChooser::State::kChosen) << typed << ": " << open.MessageText();
    EXPECT_EQ(open.ChosenPath(), saved);
  }
  // A file under the very name typed is taken before one with the extension added.
  folder_.WriteFile("Hill 112 v1.2", "plain");
  for (const std::pair<const char*, const char*>& c :
       {std::pair{"Hill 112 v1.2", "Hill 112 v1.2"}, {"notes.txt", "notes.txt"}, {"St. Vith.wrb", "St. Vith.wrb"}}) {
    PFileChooser open(Settings(PFileChooser::Kind::kOpen), 800, 600);
    Type(open, c.first);
    Enter(open);
    ASSERT_EQ(open.GetState(), PFileChooser::State::kChosen) << c.first;
    EXPECT_EQ(open.ChosenPath(), folder_.Program() + c.second);
  }
  // No file matches this name, either as typed or with an extension added.
  PFileChooser missing(Settings(PFileChooser::Kind::kOpen), 800, 600);
  Type(missing, "Hill 112 v1.3");
  Enter(missing);
  EXPECT_EQ(missing.GetState(), PFileChooser::State::kRunning);
  EXPECT_EQ(missing.MessageText(), "File not found.");
}

TEST_F(PFileChooserTest, ClickingAFileFillsTheNameAndADoubleClickTakesIt) {
  PFileChooser c(Settings(PFileChooser::Kind::kOpen), 800, 600);
  // Row 2 is A.WRC, after the two folders. The click fills the name with the file's own spelling.
  ClickRow(c, 2);
  EXPECT_EQ(c.Selection(), 2);
  EXPECT_EQ(c.NameText(), "A.WRC");
  // Only four entries exist, so row 9 is empty.
  ClickRow(c, 9);  // below the last entry: nothing
  EXPECT_EQ(c.Selection(), 2);
  ClickRow(c, 3, true);
  ASSERT_EQ(c.GetState(), PFileChooser::State::kChosen);
  EXPECT_EQ(c.ChosenPath(), folder_.Program() + "b.wrb");
}

TEST_F(PFileChooserTest, SaveAddsTheDefaultExtensionAndAsksBeforeReplacingAFile) {
  PFileChooser fresh(Settings(PFileChooser::Kind::kSave), 800, 600);
  // Spaces at either end are trimmed before the extension is added.
  Type(fresh, "  new game ");
  Enter(fresh);
  ASSERT_EQ(fresh.GetState(), PFileChooser::State::kChosen);
  EXPECT_EQ(fresh.ChosenPath(), folder_.Program() + "new game.wrb");

  auto s = Settings(PFileChooser::Kind::kSave);
  // b.wrb exists, and the name is matched ignoring case. The question shows the name as given,
  // B.wrb.
  s.name = "B";
  PFileChooser over(s, 800, 600);
  Enter(over);
  ASSERT_EQ(over.GetState(), PFileChooser::State::kConfirmOverwrite);
  EXPECT_EQ(over.QuestionText(), "B.wrb already exists. Replace it?");
  Type(over, "n");
  EXPECT_EQ(over.GetState(), PFileChooser::State::kRunning);
  EXPECT_EQ(over.NameText(), "B");  // the answer to the question typed nothing into the name
  // OK asks again, and only Yes finishes with the existing path.
  ClickIn(over, over.GetLayout().okButton);
  ASSERT_EQ(over.GetState(), PFileChooser::State::kConfirmOverwrite);
  ClickIn(over, over.GetLayout().yesButton);
  ASSERT_EQ(over.GetState(), PFileChooser::State::kChosen);
  EXPECT_EQ(over.ChosenPath(), folder_.Program() + "B.wrb");

  // The proposed name is selected: typing replaces it, Backspace clears it, and after an arrow
  // key the typing goes on after it. A name taken from the list is selected again.
  s.name = "Chambois";
  PFileChooser proposed(s, 800, 600);
  EXPECT_TRUE(proposed.NameSelected());
  Type(proposed, "my");
  EXPECT_EQ(proposed.NameText(), "my");
  // End moves the list selection to the last entry, and the name is replaced by that entry's name.
  // Being taken from the list, it is selected, so the Backspace that follows clears it whole.
  proposed.HandleMessage(Msg(PMessageType::kKeyDown, kKeyEnd));
  EXPECT_EQ(proposed.NameText(), "b.wrb");
  proposed.HandleMessage(Msg(PMessageType::kChar, 8));
  EXPECT_EQ(proposed.NameText(), "");
  PFileChooser onward(s, 800, 600);
  // Right drops the selection and leaves the caret after the proposed name, so " 2" is added to
  // it.
  onward.HandleMessage(Msg(PMessageType::kKeyDown, kKeyRight));
  Type(onward, " 2");
  Enter(onward);
  EXPECT_EQ(onward.ChosenPath(), folder_.Program() + "Chambois 2.wrb");

  // A name with an extension of the filter keeps it; one with another extension (or a dot in
  // the name) takes the default too, or the lists that look for the kind would never show it.
  for (const auto& [typed, saved] : std::vector<std::pair<std::string, std::string>>{
           {"Caen.WRC", "Caen.WRC"}, {"turn.txt", "turn.txt.wrb"}, {"Attack 1.5", "Attack 1.5.wrb"}}) {
    PFileChooser own(Settings(PFileChooser::Kind::kSave), 800, 600);
    Type(own, typed);
    Enter(own);
    EXPECT_EQ(own.ChosenPath(), folder_.Program() + saved) << typed;
  }
}

TEST_F(PFileChooserTest, RefusesNamesThatAreNoPlainFileName) {
  // Each of these is refused with a beep: eight beeps in all.
  for (const char* typed : {"..\\b", "..", "a/b", "c:x", "what?", "con", "nul.wrb", "end."}) {
    PFileChooser c(Settings(PFileChooser::Kind::kSave), 800, 600);
    Type(c, typed);
    Enter(c);
    EXPECT_EQ(c.GetState(), PFileChooser::State::kRunning) << typed;
    EXPECT_EQ(c.MessageText(), "The file name is not valid.") << typed;
  }
  // A name as long as a path allows, and one longer.
  PFileChooser c(Settings(PFileChooser::Kind::kSave), 800, 600);
  Type(c, std::string(PFileName::kMaxLength + 20, 'n'));
  EXPECT_EQ(c.NameText().size(), PFileName::kMaxLength);
  Enter(c);
  EXPECT_EQ(c.GetState(), PFileChooser::State::kRunning);
  // The last dialog beeps once in all, even though twenty characters were cut off and Return was
  // refused.
  EXPECT_EQ(beeps_, 9);
}

TEST_F(PFileChooserTest, EscapeTheCancelButtonAndClosingCancel) {
  PFileChooser escape(Settings(PFileChooser::Kind::kOpen), 800, 600);
  escape.HandleMessage(Msg(PMessageType::kChar, 27));
  EXPECT_EQ(escape.GetState(), PFileChooser::State::kCancelled);
  PFileChooser button(Settings(PFileChooser::Kind::kOpen), 800, 600);
  ClickIn(button, button.GetLayout().cancelButton);
  EXPECT_EQ(button.GetState(), PFileChooser::State::kCancelled);
  PFileChooser closed(Settings(PFileChooser::Kind::kSave), 800, 600);
  closed.HandleMessage(Msg(PMessageType::kClose));
  EXPECT_EQ(closed.GetState(), PFileChooser::State::kCancelled);
  EXPECT_TRUE(closed.ChosenPath().empty());
}

TEST_F(PFileChooserTest, KeysMoveTheSelectionAndTheListScrollsToKeepItInView) {
  // Twenty files, more than one page of the list.
  for (int i = 0; i < 20; ++i) folder_.WriteFile("many/f" + std::to_string(100 + i) + ".wrb", "");
  auto s = Settings(PFileChooser::Kind::kOpen);
  s.folder = "many";
  PFileChooser c(s, 640, 480);
  // From no selection, the first Down selects row 0.
  c.HandleMessage(Msg(PMessageType::kKeyDown, kKeyDown));
  EXPECT_EQ(c.Selection(), 0);
  EXPECT_EQ(c.NameText(), "f100.wrb");
  // PageDown moves by a page. The list scrolls one row, just enough to keep the new selection as
  // the last visible row.
  c.HandleMessage(Msg(PMessageType::kKeyDown, kKeyPageDown));
  EXPECT_EQ(c.Selection(), PFileChooser::kVisibleRows);
  EXPECT_EQ(c.FirstVisibleRow(), 1);
  // End selects the last entry and scrolls so the final page fills the list.
  c.HandleMessage(Msg(PMessageType::kKeyDown, kKeyEnd));
  EXPECT_EQ(c.Selection(), 19);
  EXPECT_EQ(c.FirstVisibleRow(), 20 - PFileChooser::kVisibleRows);
  ClickRow(c, 0);
  EXPECT_EQ(c.Selection(), 20 - PFileChooser::kVisibleRows);
  c.HandleMessage(Msg(PMessageType::kKeyDown, kKeyHome));
  EXPECT_EQ(c.FirstVisibleRow(), 0);
  // Up at row 0 stays at row 0.
  c.HandleMessage(Msg(PMessageType::kKeyDown, kKeyUp));
  EXPECT_EQ(c.Selection(), 0);
  EXPECT_EQ(c.NameText(), "f100.wrb");
  // The dialog sits in the middle of the screen.
  EXPECT_EQ(c.GetLayout().frame, (PRect{100, 70, 540, 410}));
}

// CONSOLE, com0 and com are not reserved names. A leading dot and a byte above 127 are allowed.
// Names that are refused: empty or dot-only names, separators, the characters * ? " < > | and :, a
// trailing dot or space, control characters, and reserved device names in any case or with any
// extension.
TEST(PFileName, PlainNamesOnly) {
  for (const char* good : {"save", "Save Game 2.wrb", "a.b.c", "CONSOLE", "com0", "com", ".hidden", "caf\xe9"})
    EXPECT_TRUE(PFileName::IsValid(good)) << good;
  for (const char* bad : {"", ".", "..", "a\\b", "a/b", "a:b", "a*", "a?", "a\"", "a<", "a>", "a|", "end.", "end ",
                          "CON", "prn.txt", "Aux", "nul", "COM1", "lpt9.wrb", "\x7f", "a\nb"})
    EXPECT_FALSE(PFileName::IsValid(bad)) << bad;
  EXPECT_TRUE(PFileName::IsValid(std::string(PFileName::kMaxLength, 'x')));
  EXPECT_FALSE(PFileName::IsValid(std::string(PFileName::kMaxLength + 1, 'x')));
  // The empty path is valid. Otherwise a path is names joined by single backslashes, with none at
  // either end, no parent step and no drive.
  EXPECT_TRUE(PFileName::IsValidFolderPath(""));
  EXPECT_TRUE(PFileName::IsValidFolderPath("Saved Games"));
  EXPECT_TRUE(PFileName::IsValidFolderPath("a\\b"));
  for (const char* bad : {"..", "a\\..", "\\a", "a\\", "a\\\\b", "c:\\x"}) EXPECT_FALSE(PFileName::IsValidFolderPath(bad)) << bad;
  // Only the text after the last dot counts, and a name with no dot has none.
  EXPECT_EQ(PFileName::Extension("save.wrb"), "wrb");
  EXPECT_EQ(PFileName::Extension("a.b.txt"), "txt");
  EXPECT_EQ(PFileName::Extension("save"), "");
}

}  // namespace
