#include "platform/PPath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/PText.h"

namespace {

std::string& OverrideFolder() {
  static std::string folder;
  return folder;
}

std::string WithTrailingSlash(std::string s) {
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

std::string ExecutableFolder() {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) {
    char* cwd = getcwd(buf.data(), buf.size());
    return WithTrailingSlash(cwd ? std::string(cwd) : std::string("."));
  }
  std::string path(buf.data(), static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The executable's folder, native, found once.
const std::string& NativeExecutableFolder() {
  static const std::string folder = ExecutableFolder();
  return folder;
}

std::string NativeTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return WithTrailingSlash((tmp && *tmp) ? std::string(tmp) : std::string("/tmp"));
}

bool Exists(const std::string& native) {
  struct stat st{};
  return lstat(native.c_str(), &st) == 0;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsIgnoringCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && PPath::SameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

void ToBackslashes(std::string& text) {
  for (char& c : text)
    if (c == '/') c = '\\';
}

// UTF-8 text in Windows-1252 with "?" for each character (or stray byte) that has no form
// there. Bytes below 0x80 stay as they are.
std::string ClosestText(const std::string& utf8) {
  std::string out;
  std::string one;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    size_t len = 1;
    if ((lead & 0xE0) == 0xC0) len = 2;
    else if ((lead & 0xF0) == 0xE0) len = 3;
    else if ((lead & 0xF8) == 0xF0) len = 4;
    if (len > utf8.size() - i) len = 1;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    }
    if (PText::Utf8ToCp1252(utf8.substr(i, len), one)) out += one;
    else out.push_back('?');
    i += len;
  }
  return out;
}

// The folders the system gives the program (its own folder, the temporary folder) may have
// names with no Windows-1252 form. Each such name on the way to them gets a stand-in in the
// program's paths: its closest Windows-1252 text ("?" for each character without a form), with
// "~2", "~3" ... added where that text would name a folder already known or present. A
// program path that begins with a stand-in names that native folder again, so these folders
// and everything below them make the round trip program form -> native unchanged.
class StandIns {
 public:
  static StandIns& Get() {
    static StandIns standIns;
    return standIns;
  }

  // The program form of a native folder (with its trailing "/"), recording its stand-ins.
  std::string FolderToProgram(const std::string& nativeFolder) {
    std::lock_guard<std::mutex> lock(mutex_);
    RecordSystemFolders();
    return RecordFolder(nativeFolder);
  }

  // The program form of a native path whose text has no Windows-1252 form: below a known
  // folder its stand-in begins it; the rest (and a path below none) in its closest text.
  std::string PathToProgram(const std::string& nativePath) {
    std::lock_guard<std::mutex> lock(mutex_);
    RecordSystemFolders();
    const Entry* best = nullptr;
    bool whole = false;  // the path is the folder itself, without its "/"
    for (const Entry& e : entries_) {
      const bool under = nativePath.compare(0, e.native.size(), e.native) == 0;
      const bool itself =
          nativePath.size() + 1 == e.native.size() && e.native.compare(0, nativePath.size(), nativePath) == 0;
      if ((under || itself) && (best == nullptr || e.native.size() > best->native.size())) {
        best = &e;
        whole = itself;
      }
    }
    std::string program;
    std::string rest = nativePath;
    if (best != nullptr) {
      program = whole ? best->program.substr(0, best->program.size() - 1) : best->program;
      rest = whole ? std::string() : nativePath.substr(best->native.size());
    }
    std::string text = ClosestText(rest);
    ToBackslashes(text);
    return program + text;
  }

  // The native folder a program path begins with when it begins with a stand-in (the length
  // of that beginning in consumed); false for every other path.
  bool NativeBeginning(const std::string& programPath, std::string& native, size_t& consumed) {
    std::lock_guard<std::mutex> lock(mutex_);
    RecordSystemFolders();
    const Entry* best = nullptr;
    bool whole = false;
    for (const Entry& e : entries_) {
      const bool under = StartsIgnoringCase(programPath, e.program);
      const bool itself = programPath.size() + 1 == e.program.size() && StartsIgnoringCase(e.program, programPath);
      if ((under || itself) && (best == nullptr || e.program.size() > best->program.size())) {
        best = &e;
        whole = itself;
      }
    }
    if (best == nullptr) return false;
    native = whole ? best->native.substr(0, best->native.size() - 1) : best->native;
    consumed = whole ? programPath.size() : best->program.size();
    return true;
  }

 private:
  struct Entry {
    std::string native;   // up to and with the name without a form and its "/"
    std::string program;  // its program form, up to and with the stand-in and its "\"
  };

  // Known in the same order at every run, so that a stand-in with a number is the same one.
  void RecordSystemFolders() {
    RecordFolder(NativeExecutableFolder());
    if (!OverrideFolder().empty()) RecordFolder(WithTrailingSlash(OverrideFolder()));
    RecordFolder(NativeTempFolder());
  }

  std::string RecordFolder(const std::string& nativeFolder) {
    const std::string native = WithTrailingSlash(nativeFolder);
    std::string text;
    if (PText::Utf8ToCp1252(native, text)) {
      ToBackslashes(text);
      return text;
    }
    std::string program;
    size_t pos = 0;
    while (pos < native.size()) {
      const size_t slash = native.find('/', pos);  // there is one: the trailing "/"
      const std::string name = native.substr(pos, slash - pos);
      if (PText::Utf8ToCp1252(name, text)) program += text;
      else program = StandIn(native.substr(0, slash + 1), program, name);
      program.push_back('\\');
      pos = slash + 1;
    }
    return program;
  }

  // The program form up to and with the stand-in for name (no "\" after it), where nativeSoFar
  // is the native path up to and with the name and its "/", programParent the program form of
  // the folder holding it.
  std::string StandIn(const std::string& nativeSoFar, const std::string& programParent, const std::string& name) {
    for (const Entry& e : entries_)
      if (e.native == nativeSoFar) return e.program.substr(0, e.program.size() - 1);
    const std::string nativeParent = nativeSoFar.substr(0, nativeSoFar.size() - 1 - name.size());
    const std::string closest = ClosestText(name);
    std::string form = closest;
    for (int n = 2; Taken(programParent + form + '\\', nativeParent + PText::Cp1252ToUtf8(form)); ++n)
      form = closest + "~" + std::to_string(n);
    entries_.push_back(Entry{nativeSoFar, programParent + form + '\\'});
    return programParent + form;
  }

  bool Taken(const std::string& program, const std::string& native) const {
    for (const Entry& e : entries_)
      if (PPath::SameIgnoringCase(e.program, program)) return true;
    return Exists(native);
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace

bool PPath::SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

const std::string& PPath::ProgramFolder() {
  static std::string real;
  static std::string overridden;
  if (!OverrideFolder().empty()) {
    overridden = StandIns::Get().FolderToProgram(OverrideFolder());
    return overridden;
  }
  if (real.empty()) real = StandIns::Get().FolderToProgram(NativeExecutableFolder());
  return real;
}

void PPath::SetProgramFolder(const std::string& nativeFolder) { OverrideFolder() = nativeFolder; }

std::string PPath::TempFolder() { return StandIns::Get().FolderToProgram(NativeTempFolder()); }

std::string PPath::ToProgram(const std::string& nativePath) {
  std::string text;
  if (!PText::Utf8ToCp1252(nativePath, text)) return StandIns::Get().PathToProgram(nativePath);
  ToBackslashes(text);
  return text;
}

std::string PPath::ToNative(const std::string& programPath) {
  // No program-made name holds "?": only a stand-in's path does.
  std::string utf8;
  size_t consumed = 0;
  if (programPath.find('?') == std::string::npos || !StandIns::Get().NativeBeginning(programPath, utf8, consumed))
    consumed = 0;
  std::string rest = PText::Cp1252ToUtf8(programPath.substr(consumed));
  for (char& c : rest)
    if (c == '\\') c = '/';
  utf8 += rest;
  if (utf8.empty() || Exists(utf8)) return utf8;

  // Walk the components, replacing each missing one by a case-insensitive match.
  std::string resolved;
  size_t pos = 0;
  if (utf8[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  bool lost = false;  // once a component is missing, the rest is kept as given
  while (pos <= utf8.size()) {
    size_t next = utf8.find('/', pos);
    std::string part = utf8.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    bool last = next == std::string::npos;
    if (!part.empty()) {
      std::string candidate = resolved + part;
      if (!lost && !Exists(candidate) && part != "." && part != "..") {
        std::string dir = resolved.empty() ? std::string(".") : resolved;
        bool found = false;
        if (DIR* d = opendir(dir.c_str())) {
          while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (SameIgnoringCase(name, part)) {
              candidate = resolved + name;
              found = true;
              break;
            }
          }
          closedir(d);
        }
        if (!found) lost = true;
      }
      resolved = candidate;
      if (!last) resolved.push_back('/');
    } else if (!last && !resolved.empty() && resolved.back() != '/') {
      resolved.push_back('/');
    }
    if (last) break;
    pos = next + 1;
  }
  return resolved;
}
