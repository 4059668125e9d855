// A folder of a fuzz target's own under the temporary folder, made the program folder so its
// files and error log go there, and removed with everything in it when the target ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "framework/core/GErrorLog.h"
#include "platform/PPath.h"
#include "platform/PSystem.h"

class FuzzFolder {
 public:
  explicit FuzzFolder(const std::string& name) {
    path = PPath::TempFolder() + "tarvane-" + name + "-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(PPath::ToNative(path));
    PPath::SetProgramFolder(PPath::ToNative(path));
    AbortOnFatal();
  }
  // A fatal error is a finding: ended by an abort, it leaves the input behind as a crash does,
  // where the program's own quiet exit would leave nothing. A window made later puts its
  // message box in the way, so a target making one calls this again afterwards.
  static void AbortOnFatal() {
    PSystem::SetFatalMessageHook([](const char*) { std::abort(); });
  }
  ~FuzzFolder() {
    GErrorLog::Close();
    std::error_code ec;
    std::filesystem::remove_all(PPath::ToNative(path), ec);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  std::string path;  // program form, ending in the separator
};
