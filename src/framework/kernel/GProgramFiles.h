#pragma once
#include <cstdint>
#include <string>

#include "framework/core/GString255.h"

class GFile;
class GFileEntry;
class GObjectGroup;
class GString;

// The program's contact with the file system below its folder, which the kernel serves its
// file operations from (GKernel::OpenFileInProgramFolder and the rest; their comments there
// tell what each does). Game data lives in folders of the program folder; files are told
// apart by a type code whose first three characters are the extension ("wrb0": ".wrb").
// Folder and file names are plain names: a name that is not gives no file. The program folder
// is the kernel's and is read at each call, so it may be found after this is made.
class GProgramFiles {
 public:
  explicit GProgramFiles(const GString255& programFolder) : programFolder_(programFolder) {}
  GProgramFiles(const GProgramFiles&) = delete;
  GProgramFiles& operator=(const GProgramFiles&) = delete;

  GFile* OpenFileForReading(const GFileEntry* entry, int32_t mode);
  GFile* OpenFileInProgramFolder(const char* name, bool existing);
  GFile* CreateTempFile(bool alternate);
  GFile* CreateGameFile(const char* typeCode, const GString& name, const char* folder, int32_t mode);
  // Removes what a killed run left behind and nobody holds: in a folder of the program folder
  // the files under the saving mark, in the temporary folder (folder null) the coder's work
  // files. Only those exact forms: a player's or another program's file is never taken.
  int32_t RemoveStaleWorkFiles(const char* folder);
  void DeleteFile(const char* path);
  bool FileExists(const GString& name, const char* folder, const char* typeCode, bool text);
  bool EnsureFolder(const char* name);
  GObjectGroup* ListFiles(const char* folder, const char* type1, const char* type2, const char* type3,
                          const char* type4, int32_t* refused = nullptr);
  static void StripExtension(GString& name);
  // A game file being saved is written under this mark before its name and renamed over its
  // own name when whole; the copy made beside it while it is coded carries the mark too.
  static constexpr const char* kSavingMark = "~tarvane-work-";
  // The names of the program's work files in its game folders: those under the saving mark.
  // The game lists never show them and a start removes those nobody holds, so no game is ever
  // saved under such a name.
  static bool IsWorkFileName(const std::string& name);
  // The names of the coder's work files in the temporary folder: "Junk File " and exactly 21
  // ASCII letters.
  static bool IsTempWorkFileName(const std::string& name);

 private:
  const GString255& programFolder_;
};
