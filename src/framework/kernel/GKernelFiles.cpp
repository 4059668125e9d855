// The kernel's file-system operations, served by its GProgramFiles, and the game-file list's
// header reading.
#include "framework/core/GFile.h"
#include "framework/core/GGroup.h"
#include "framework/core/GObjectGroup.h"
#include "framework/core/Quorl.h"
#include "framework/kernel/GFileEntry.h"
#include "framework/kernel/GKernel.h"
#include "framework/kernel/GProgramFiles.h"

namespace {

constexpr const char* kSource = "GKernel";

// The hook that turns an opened game file into a header object. Until SetGameFileHeaderReader sets
// it, every listed file is logged as unreadable.
GameFileHeaderReader gHeaderReader = nullptr;

}  // namespace

// These methods pass straight to files_ without a null check, so files_ must be set before any of
// them is called.
GFile* GKernel::OpenFileForReading(const GFileEntry* entry, int32_t mode) {
  return files_->OpenFileForReading(entry, mode);
}

GFile* GKernel::OpenFileInProgramFolder(const char* name, bool existing) {
  return files_->OpenFileInProgramFolder(name, existing);
}

GFile* GKernel::CreateTempFile(bool alternate) { return files_->CreateTempFile(alternate); }

int32_t GKernel::RemoveStaleWorkFiles(const char* folder) { return files_->RemoveStaleWorkFiles(folder); }

GFile* GKernel::CreateGameFile(const char* typeCode, const GString& name, const char* folder, int32_t mode) {
  return files_->CreateGameFile(typeCode, name, folder, mode);
}

void GKernel::DeleteFile(const char* path) { files_->DeleteFile(path); }

bool GKernel::FileExists(const GString& name, const char* folder, const char* typeCode, bool text) {
  return files_->FileExists(name, folder, typeCode, text);
}

bool GKernel::EnsureFolder(const char* name) { return files_->EnsureFolder(name); }

GObjectGroup* GKernel::ListFiles(const char* folder, const char* type1, const char* type2, const char* type3,
                                 const char* type4, int32_t* refused) {
  return files_->ListFiles(folder, type1, type2, type3, type4, refused);
}

// This one is static and works without the kernel's files_.
void GKernel::StripExtension(GString& name) { GProgramFiles::StripExtension(name); }

void SetGameFileHeaderReader(GameFileHeaderReader reader) { gHeaderReader = reader; }

// Per-member callback over a file list. It returns true, after logging the entry's name, when the
// file won't open or yields no header. It returns false once the header is stored and appended. A
// member that is not a GFileEntry, a null target or a missing kernel is fatal, and target must be
// a GGroup.
bool ReadListedGameFile(GObject* member, void* target) {
  auto* entry = dynamic_cast<GFileEntry*>(member);
  if (entry == nullptr || target == nullptr || gKernel == nullptr) FatalError(__LINE__, kSource);
  GFile* file = gKernel->OpenFileForReading(entry, GFile::kModeRead);
  if (file == nullptr) {
    GKernel::LogError(entry->name.CStr());
    return true;
  }
  GObject* header = gHeaderReader != nullptr ? gHeaderReader(*file) : nullptr;
  // The file is deleted on both paths, before the header's outcome is checked.
  SafeDelete(file);
  if (header == nullptr) {
    GKernel::LogError(entry->name.CStr());
    return true;
  }
  // The entry and the target group hold the same header pointer.
  entry->header = header;
  static_cast<GGroup*>(target)->Append(header);
  return false;
}
