#pragma once
#include <string>

// Paths as the program builds them: Windows-1252 bytes with "\" as the separator. The
// layer maps them to the file system: "\" becomes "/", the text becomes UTF-8, and where a
// component does not exist with the exact case, the one that matches ignoring case is taken
// (so "BMP\12.bmp" finds "bmp/12.BMP").
// The folders the system gives the program (its own folder, the temporary folder) may have
// names with no Windows-1252 form. Such a name gets a stand-in in program form: its closest
// Windows-1252 text with "?" for each character without a form ("~2" etc. added where that
// would be taken), and ToNative turns a path beginning with the stand-in back into the native
// folder, so those folders and everything below them work. Any other native text without a
// Windows-1252 form becomes its closest text and names nothing.
class PPath {
 public:
  // The folder of the running executable in program form, with its trailing "\". Known from
  // the first call on, before anything is logged.
  static const std::string& ProgramFolder();
  // The system's temporary folder in program form, with its trailing "\".
  static std::string TempFolder();
  // Tests point the program folder elsewhere (a native folder path; "" restores the real one).
  static void SetProgramFolder(const std::string& nativeFolder);

  // Program form to a native path, resolving case where the exact name is missing. A path
  // whose first byte is "\" is absolute; others are relative to the working folder.
  static std::string ToNative(const std::string& programPath);
  // Native path (UTF-8, "/") to program form. Below a system folder with a stand-in, the
  // stand-in begins it.
  static std::string ToProgram(const std::string& nativePath);
  // ASCII case-insensitive equality, as the file name matching uses.
  static bool SameIgnoringCase(const std::string& a, const std::string& b);
};
