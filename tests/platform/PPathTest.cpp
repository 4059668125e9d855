#include "platform/PPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/PFile.h"
#include "platform/PFileSystem.h"
#include "platform/PTemporaryFiles.h"
#include "support/TestFolder.h"
#include "support/TmpdirIn.h"

namespace {

namespace fs = std::filesystem;

// Cyrillic "Igry" and "Polya", four letters each, neither with a Windows-1252 form.
const std::string kGames = "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B";
const std::string kFields = "\xD0\x9F\xD0\xBE\xD0\xBB\xD1\x8F";
// A real folder may be named so, though the program never makes such a name.
const std::string kFourMarks(4, '?');

std::string NativeText(const std::string& native) {
  std::ifstream in(native, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program's own folder named in Cyrillic, as a player's install or home folder may be:
// everything the program builds from its folder reaches the native files there.
TEST(PPathStandIn, ProgramFolderWithoutWindowsFormMakesTheRoundTrip) {
  TestFolder base(true);
  const std::string native = base.Native() + "run " + kGames + "/";
  fs::create_directories(native + "bmp");
  base.WriteFile("run " + kGames + "/bmp/12.BMP", "picture");
  PPath::SetProgramFolder(native);

  const std::string program = PPath::ProgramFolder();
  EXPECT_EQ(program, base.Program() + "run ????\\");
  EXPECT_EQ(PPath::ToNative(program), native);
  EXPECT_EQ(PPath::ToProgram(native), program);
  // The folder itself, without its separator, both ways.
  EXPECT_EQ(PPath::ToNative(program.substr(0, program.size() - 1)), native.substr(0, native.size() - 1));
  EXPECT_EQ(PPath::ToProgram(native.substr(0, native.size() - 1)), program.substr(0, program.size() - 1));

  // Names below it still resolve their case, and new files land in the native folder.
  auto f = PFile::Open(program + "BMP\\12.bmp", PFile::kRead, PFile::Disposition::kOpenExisting);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->NativePath(), native + "bmp/12.BMP");
  {
    auto log = PFile::Open(program + "ERRORLOG.TXT", PFile::kWrite, PFile::Disposition::kCreateAlways);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->Write("log", 3), 3);
  }
  EXPECT_EQ(NativeText(native + "ERRORLOG.TXT"), "log");
  EXPECT_TRUE(PFileSystem::CanCreateFilesIn(program));
  ASSERT_TRUE(PFileSystem::MakeFolder(program + "Saved Games"));
  EXPECT_TRUE(fs::is_directory(native + "Saved Games"));
  EXPECT_EQ(PPath::ToProgram(native + "Saved Games/caf\xC3\xA9.wrb"), program + "Saved Games\\caf\xE9.wrb");
  EXPECT_EQ(PPath::ToNative(program + "saved games\\caf\xE9.wrb"), native + "Saved Games/caf\xC3\xA9.wrb");

  // A deeper name without a form was never given by the system: it becomes its closest text
  // and names nothing, as it did before.
  EXPECT_EQ(PPath::ToProgram(native + kFields + "/x"), program + "????\\x");
  EXPECT_FALSE(PFileSystem::Exists(PPath::ToProgram(native + kFields + "/x")));
}

// The temporary folder in Cyrillic: work files are made there, listed for removal at the end
// and removed by their program path.
TEST(PPathStandIn, TemporaryFolderWithoutWindowsFormTakesWorkFiles) {
  TestFolder base;
  const std::string native = base.Native() + kGames + "/";
  fs::create_directories(native);
  const TmpdirIn tmpdir(native);
  const std::string temp = PPath::TempFolder();
  EXPECT_EQ(temp, base.Program() + "????\\");
  EXPECT_EQ(PPath::ToNative(temp), native);

  const std::string work = temp + "Junk File test";
  auto f = PFile::CreateWorkFile(work, PFile::kRead | PFile::kWrite);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Write("w", 1), 1);
  f.reset();
  EXPECT_TRUE(fs::exists(native + "Junk File test"));
  PTemporaryFiles::Add(work);
  EXPECT_TRUE(PTemporaryFiles::Delete(work));
  EXPECT_FALSE(fs::exists(native + "Junk File test"));

  // A test folder made under it (by its native path) is known by the same stand-in.
  TestFolder inside;
  EXPECT_EQ(inside.Program().compare(0, temp.size(), temp), 0);
  inside.WriteFile("a.txt", "inside");
  EXPECT_TRUE(PFileSystem::Exists(inside.Program() + "A.TXT"));
}

// Two system folders whose names read alike in Windows-1252 ("????"), one of them holding a
// folder of the other's path below it, and a real folder literally named "????" beside them:
// every one keeps its own program form, and each path leads back to its own files.
TEST(PPathStandIn, FoldersThatReadAlikeKeepApart) {
  TestFolder base(true);
  const std::string literal = base.Native() + kFourMarks + "/";
  const std::string own = base.Native() + kGames + "/";
  const std::string temp = base.Native() + kFields + "/tmp/";
  fs::create_directories(literal + "tmp");
  fs::create_directories(own + "tmp");
  fs::create_directories(temp);
  base.WriteFile(kFourMarks + "/tmp/a.txt", "literal");
  base.WriteFile(kGames + "/tmp/a.txt", "own");
  base.WriteFile(kFields + "/tmp/a.txt", "temp");
  PPath::SetProgramFolder(own);
  const TmpdirIn tmpdir(temp);

  const std::string program = PPath::ProgramFolder();
  const std::string tempProgram = PPath::TempFolder();
  ASSERT_NE(program + "tmp\\", tempProgram);
  EXPECT_NE(program, base.Program() + "????\\");
  EXPECT_EQ(PPath::ToNative(program + "tmp\\a.txt"), own + "tmp/a.txt");
  EXPECT_EQ(PPath::ToNative(tempProgram + "a.txt"), temp + "a.txt");
  EXPECT_EQ(PPath::ToNative(base.Program() + "????\\tmp\\a.txt"), literal + "tmp/a.txt");
  EXPECT_EQ(PPath::ToProgram(own + "tmp/a.txt"), program + "tmp\\a.txt");
  EXPECT_EQ(PPath::ToProgram(temp + "a.txt"), tempProgram + "a.txt");

  // The stand-ins hold: the same folders asked again give the same forms.
  EXPECT_EQ(PPath::ProgramFolder(), program);
  EXPECT_EQ(PPath::TempFolder(), tempProgram);
}

// Text without a Windows-1252 form outside the system's folders: "?" for each character (one
// for a two-, three- or four-byte one, one for each stray byte), the rest kept. Paths of
// Windows-1252 text, "?" included, map as they always did.
TEST(PPathStandIn, OtherTextTakesItsClosestFormAndWindowsTextIsUnchanged) {
  EXPECT_EQ(PPath::ToProgram("/nowhere/" + kGames + "/x"), "\\nowhere\\????\\x");
  EXPECT_EQ(PPath::ToProgram("/nowhere/\xC5\x81\xC3\xB3" "d\xC5\xBA"), "\\nowhere\\?\xF3" "d?");
  EXPECT_EQ(PPath::ToProgram("/nowhere/\xE4\xB8\xAD\xF0\x9F\x98\x80.txt"), "\\nowhere\\??.txt");
  EXPECT_EQ(PPath::ToProgram("/nowhere/a\xFF" "b\xC3"), "\\nowhere\\a?b?");
  EXPECT_EQ(PPath::ToProgram("/nowhere/\xE4\xB8" "c"), "\\nowhere\\??c");
  EXPECT_EQ(PPath::ToProgram("~\xD0\x98.copying"), "~?.copying");

  EXPECT_EQ(PPath::ToNative("\\nowhere\\a?b\\caf\xE9"), "/nowhere/a?b/caf\xC3\xA9");
  EXPECT_EQ(PPath::ToProgram("/nowhere/a?b/caf\xC3\xA9"), "\\nowhere\\a?b\\caf\xE9");
  EXPECT_EQ(PPath::ToNative("\\nowhere\\\x80\x81\xFF"), "/nowhere/\xE2\x82\xAC\xC2\x81\xC3\xBF");
  EXPECT_EQ(PPath::ToNative("relative\\name"), "relative/name");
}

}  // namespace
