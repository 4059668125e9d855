/*
 * Reads the sound catalogue into a map from row number to the trimmed recipe field.
 * SoundCatalogueRows keeps only its keys, and SoundsWithoutRows checks recorded sound requests
 * against those keys, joining any missing numbers into one message.
 */
#include "support/SoundCatalogueRows.h"

#include <cctype>
#include <fstream>

std::map<int32_t, std::string> SoundCatalogueRecipes() {
  std::map<int32_t, std::string> rows;
  // A catalogue that cannot be opened fails the first getline, so the map comes back empty.
  std::ifstream in(TARVANE_SOUND_CATALOGUE);
  std::string line;
  while (std::getline(in, line)) {
    // A row starts with its number; comments, headings and blank lines do not.
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    // Fields: number | form | length | recipe and arguments | ...
    std::string recipe;
    size_t at = 0;
    // Steps past the first three '|' so that at lands just after the third; a row with fewer
    // leaves at as npos and its recipe empty.
    for (int field = 0; field < 3 && at != std::string::npos; ++field) {
      at = line.find('|', at);
      if (at != std::string::npos) ++at;
    }
    if (at != std::string::npos) {
      const size_t end = line.find('|', at);
      recipe = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
      const size_t first = recipe.find_first_not_of(' ');
      // Trims spaces at both ends, so " smallarms rate=550 " becomes "smallarms rate=550"; an
      // all-space field becomes empty.
      recipe = first == std::string::npos ? "" : recipe.substr(first, recipe.find_last_not_of(' ') - first + 1);
    }
    // stol reads only the leading digits; a repeated number keeps the last row's recipe.
    rows[static_cast<int32_t>(std::stol(line))] = recipe;
  }
  return rows;
}

std::set<int32_t> SoundCatalogueRows() {
  std::set<int32_t> rows;
  for (const auto& [number, recipe] : SoundCatalogueRecipes()) rows.insert(number);
  return rows;
}

std::string SoundsWithoutRows(const ResourceRecorder& recorder, const std::string& wavFolder) {
  const std::set<int32_t> rows = SoundCatalogueRows();
  std::string missing;
  for (int32_t n : recorder.Requests(PResourceObserver::Kind::kSound, wavFolder))
    if (rows.count(n) == 0) {
      if (!missing.empty()) missing += ", ";
      missing += std::to_string(n);
    }
  return missing.empty() ? "" : "sounds asked for without a row in data/sounds.txt: " + missing;
}
