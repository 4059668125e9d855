/*
 * Reads and rewrites the e-mail turn log. Every question reads the whole file again and keeps only
 * its ten-character lines. A note appends to that list, trims the oldest lines and writes the
 * whole file back.
 */
#include "app/EmailTurnLog.h"

#include <cstdio>
#include <memory>

#include "framework/core/GErrorLog.h"
#include "platform/PFile.h"
#include "platform/PFileSystem.h"

namespace {

std::string LineOf(char kind, uint32_t check) {
  char text[16];
  // A sent check of 42 gives "S 0000002A": always ten characters, the length Lines() filters on.
  std::snprintf(text, sizeof text, "%c %08X", kind, static_cast<unsigned>(check));
  return text;
}

}  // namespace

std::vector<std::string> EmailTurnLog::Lines() const {
  std::vector<std::string> lines;
  std::unique_ptr<PFile> file = PFile::Open(path_, PFile::kRead, PFile::Disposition::kOpenExisting);
  // A missing or unreadable file reads as an empty log.
  if (!file) return lines;
  const std::string text = file->ReadAll();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() == 10) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool EmailTurnLog::Holds(char kind, uint32_t check) const {
  const std::string wanted = LineOf(kind, check);
  for (const std::string& line : Lines()) {
    if (line == wanted) return true;
  }
  return false;
}

void EmailTurnLog::Note(uint32_t answered, uint32_t sent) const {
  std::vector<std::string> lines = Lines();
  if (answered != 0) lines.push_back(LineOf('A', answered));
  lines.push_back(LineOf('S', sent));
  // With 399 old lines and two new ones, from is 1, so the oldest line is dropped.
  const size_t from = lines.size() > kMaxLines ? lines.size() - kMaxLines : 0;
  std::string text;
  for (size_t i = from; i < lines.size(); ++i) text += lines[i] + "\r\n";
  // Replaced whole: a full disk keeps the turns noted before.
  if (!PFileSystem::WriteReplace(path_, text)) GErrorLog::LogError("The e-mail turns played could not be noted");
}
