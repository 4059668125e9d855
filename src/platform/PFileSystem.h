#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PFile;

// Folder and file operations on program-form paths (see PPath).
class PFileSystem {
 public:
  // True when a file or folder of exactly this name exists, the case ignored. The name is
  // never taken as a wildcard pattern.
  static bool Exists(const std::string& path);
  static bool IsFolder(const std::string& path);
  static bool Delete(const std::string& path);
  // Copies from over to, replacing it. The copy is written beside the target and renamed over
  // it, so the target is never missing: it is the old file or the whole new one. With kept,
  // the new file comes back open for reading and writing and still held (PFile::CreateWorkFile),
  // so that a target under a work name is never taken for one left behind.
  static bool CopyReplace(const std::string& from, const std::string& to, std::unique_ptr<PFile>* kept = nullptr);
  // Renames from to to, replacing to when it exists (one atomic step on the same disk), then
  // syncs the folder so that the new name survives a crash.
  static bool RenameReplace(const std::string& from, const std::string& to);
  // Replaces the file at path with bytes: they are written and synced beside it under ".new"
  // (made new, never through a link) and renamed over it, so that a full disk or a crash leaves
  // the old file or the whole new one. False, with nothing left beside it, when it failed.
  static bool WriteReplace(const std::string& path, const std::string& bytes);
  // Removes whatever non-folder entry has this name, a link itself and not what it points at;
  // false when there was none or it could not be removed.
  static bool RemoveEntry(const std::string& path);
  // Removes the work files an earlier run left in the folder: the plain files and links whose
  // name isWorkName accepts and that no running program holds (PFile::CreateWorkFile). The
  // count removed.
  static int32_t RemoveStaleWorkFiles(const std::string& folder, const std::function<bool(const std::string&)>& isWorkName);
  // Creates the folder; true when it exists afterwards.
  static bool MakeFolder(const std::string& path);
  // Whether a new file can be made in the folder (a probe file is made and removed).
  static bool CanCreateFilesIn(const std::string& folder);
  // Names (program form, without the folder) of the plain files in folder whose extension is
  // ext (".wrb", compared ignoring case; "" lists every file). Sub-folders, files that are not
  // plain files (FIFOs, devices ...) and names that PFileName::FromListing refuses are
  // skipped. The order is by name. When refused is given, it is set to the native names of the
  // plain files with that extension that were skipped for their names, also by name.
  static std::vector<std::string> ListFolder(const std::string& folder, const std::string& ext,
                                             std::vector<std::string>* refused = nullptr);

 private:
  // Syncs a folder (native path), so that a rename in it lasts; failures are ignored.
  static void SyncFolder(const std::string& native);
};
