#include "DataTableCompiler.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "framework/core/Crc32.h"
#include "framework/core/GSplayEncoder.h"
#include "framework/core/LittleEndian.h"
#include "game/units/tables/FormationData.h"
#include "game/units/tables/InfantryData.h"
#include "game/units/tables/SmallArmsData.h"
#include "game/units/tables/VehicleData.h"
#include "game/units/tables/VehicleModelData.h"
#include "game/units/tables/WeaponData.h"
#include "game/units/tables/WeaponDrawData.h"

namespace DataTableCompiler {

namespace {

using T = FieldType;

template <size_t N>
std::vector<Field> Fields(const TableField (&fields)[N]) {
  return std::vector<Field>(fields, fields + N);
}

std::string Where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  std::istringstream in(s);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool ParseNumber(const std::string& word, double& value) {
  if (word.empty()) return false;
  const char* text = word.c_str();
  char* end = nullptr;
  errno = 0;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    const unsigned long long v = std::strtoull(text + 2, &end, 16);
    if (*end != '\0' || errno != 0 || end == text + 2) return false;
    value = static_cast<double>(v);
    return true;
  }
  value = std::strtod(text, &end);
  return *end == '\0' && errno == 0 && std::isfinite(value);
}

bool IsInteger(FieldType t) { return t != T::kF32 && t != T::kText; }

void Store(uint8_t* at, FieldType type, double v) {
  switch (type) {
    case T::kI8:
    case T::kU8:
      *at = static_cast<uint8_t>(static_cast<int32_t>(v));
      break;
    case T::kI16:
    case T::kU16:
      StoreLE16(at, static_cast<uint16_t>(static_cast<int32_t>(v)));
      break;
    case T::kI32:
      StoreLE32(at, static_cast<uint32_t>(static_cast<int64_t>(v)));
      break;
    case T::kF32:
      StoreLEFloat(at, static_cast<float>(v));
      break;
    default:
      break;
  }
}

int32_t Width(FieldType type) { return TableField::Width(type); }

void ApplyFallbacks(const Table& table, uint8_t* record) {
  for (const Field& f : table.fields) {
    if (f.type == T::kText || f.type == T::kEntry || f.fallback == 0 || f.fallback == kRequired) continue;
    for (int32_t i = 0; i < f.count; ++i) Store(record + f.offset + i * Width(f.type), f.type, f.fallback);
  }
}

// The first field without a fallback that the record left out, or null.
const Field* MissingField(const Table& table, const std::set<std::string>& given) {
  for (const Field& f : table.fields)
    if (f.fallback == kRequired && given.count(f.name) == 0) return &f;
  return nullptr;
}

}  // namespace

const std::vector<Table>& Tables() {
  static const std::vector<Table> tables = {
      // Weight, then road speed, kind and engine power, then the nine plates and the two roofs.
      {"vehicles.txt", VehicleData::kSize, 227, 0, Fields(VehicleData::kFields), {{54, 2}, {110, 8}, {132, 40}},
       {}, 0, "VehicleData"},
      {"infantry.txt", InfantryData::kSize, 243, 0, Fields(InfantryData::kFields), {}, {}, 0, "InfantryData"},
      {"weapons.txt", WeaponData::kSize, 105, 0, Fields(WeaponData::kFields), {}, {}, 0, "WeaponData"},
      {"small_arms.txt", SmallArmsData::kSize, 34, 0, Fields(SmallArmsData::kFields), {}, {}, 0, "SmallArmsData"},
      {"vehicle_models.txt", VehicleModelData::kSize, VehicleModelData::kCount, VehicleModelData::kCount,
       Fields(VehicleModelData::kFields), {}, {}, 0, "VehicleModelData"},
      {"weapon_draws.txt", WeaponDrawData::kSize, WeaponDrawData::kCount, WeaponDrawData::kCount,
       Fields(WeaponDrawData::kFields), {}, {}, 0, "WeaponDrawData"},
      {"formations.txt", FormationData::kSize, FormationData::kCount, FormationData::kCount,
       Fields(FormationData::kFields), {}, Fields(FormationData::kEntryParts), FormationData::kEntryBytes,
       "FormationData"},
  };
  return tables;
}

namespace {

constexpr const char* kFiguresOf = "figures_of";

int32_t Family(std::map<int32_t, int32_t>& parent, int32_t n) {
  while (parent.count(n) != 0 && parent[n] != n) n = parent[n];
  return n;
}

bool SameFigures(const Table& table, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (const Span& s : table.ownFigures) {
    if (std::memcmp(a.data() + s.offset, b.data() + s.offset, static_cast<size_t>(s.length)) != 0) return false;
  }
  return true;
}

// Every pair of records alike in their own figures must be linked by "figures_of"; a link must
// name a record of the table other than its own.
bool CheckOwnFigures(const Table& table, const std::map<int32_t, std::vector<uint8_t>>& byNumber,
                     const std::map<int32_t, std::pair<int32_t, int>>& links,
                     const std::map<int32_t, int>& recordLines, const std::string& fileName, std::string& error) {
  std::map<int32_t, int32_t> parent;
  for (const auto& [n, link] : links) {
    if (link.first == n || byNumber.count(link.first) == 0) {
      error = Where(fileName, link.second) + "'" + kFiguresOf + "' must name another record of the table";
      return false;
    }
    parent[Family(parent, n)] = Family(parent, link.first);
  }
  if (table.ownFigures.empty()) return true;
  for (auto a = byNumber.begin(); a != byNumber.end(); ++a) {
    for (auto b = std::next(a); b != byNumber.end(); ++b) {
      if (!SameFigures(table, a->second, b->second) || Family(parent, a->first) == Family(parent, b->first)) continue;
      error = Where(fileName, recordLines.at(b->first)) + "records " + std::to_string(a->first) + " and " +
              std::to_string(b->first) + " have the same figures: give each its own, or '" + kFiguresOf +
              "' when one takes the other's";
      return false;
    }
  }
  return true;
}

}  // namespace

bool CompileTable(const Table& table, const std::string& source, const std::string& fileName,
                  std::vector<uint8_t>& records, std::string& error, const RecordCounts& counts) {
  std::map<int32_t, std::pair<int32_t, int>> links;  // record -> the record it takes figures of, line
  std::map<int32_t, int> recordLines;
  std::map<int32_t, std::vector<uint8_t>> byNumber;
  std::vector<uint8_t>* current = nullptr;
  int32_t currentNumber = 0;
  std::set<std::string> given;
  auto complete = [&](int at) {
    const Field* missing = current == nullptr ? nullptr : MissingField(table, given);
    if (missing == nullptr) return true;
    error = Where(fileName, at) + "record " + std::to_string(currentNumber) + " does not give '" + missing->name + "'";
    return false;
  };
  int32_t entries = 0;
  std::istringstream in(source);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    const std::string text = Trim(raw);
    if (text.empty() || text[0] == '#') continue;
    const size_t eq = text.find('=');
    if (eq == std::string::npos) {
      error = Where(fileName, line) + "expected 'field = value'";
      return false;
    }
    const std::string name = Trim(text.substr(0, eq));
    const std::string value = Trim(text.substr(eq + 1));
    if (name == "record") {
      double n = 0;
      if (!ParseNumber(value, n) || n != std::floor(n) || n < 0 || n > 9999) {
        error = Where(fileName, line) + "record number must be a whole number 0..9999";
        return false;
      }
      const int32_t number = static_cast<int32_t>(n);
      if (!complete(line)) return false;
      if (byNumber.count(number) != 0) {
        error = Where(fileName, line) + "record " + std::to_string(number) + " is given twice";
        return false;
      }
      current = &byNumber[number];
      currentNumber = number;
      recordLines[number] = line;
      current->assign(table.recordSize, 0);
      ApplyFallbacks(table, current->data());
      given.clear();
      entries = 0;
      continue;
    }
    if (current == nullptr) {
      error = Where(fileName, line) + "field before the first 'record = N'";
      return false;
    }
    if (name == kFiguresOf && !table.ownFigures.empty()) {
      double n = 0;
      if (links.count(currentNumber) != 0 || !ParseNumber(value, n) || n != std::floor(n) || n < 0 || n > 9999) {
        error = Where(fileName, line) + "'" + kFiguresOf + "' takes one record number, once";
        return false;
      }
      links[currentNumber] = {static_cast<int32_t>(n), line};
      continue;
    }
    const Field* field = nullptr;
    for (const Field& f : table.fields)
      if (name == f.name) field = &f;
    if (field == nullptr) {
      error = Where(fileName, line) + "unknown field '" + name + "'";
      return false;
    }
    if (field->type != T::kEntry && !given.insert(name).second) {
      error = Where(fileName, line) + "field '" + name + "' is given twice in the record";
      return false;
    }
    uint8_t* record = current->data();
    if (field->type == T::kText) {
      if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        error = Where(fileName, line) + "text must be in double quotes";
        return false;
      }
      const std::string body = value.substr(1, value.size() - 2);
      if (static_cast<int32_t>(body.size()) >= field->count || body.find('"') != std::string::npos) {
        error = Where(fileName, line) + "text longer than " + std::to_string(field->count - 1) + " characters";
        return false;
      }
      std::memcpy(record + field->offset, body.data(), body.size());
      continue;
    }
    const std::vector<std::string> words = Words(value);
    std::vector<double> numbers;
    for (const std::string& w : words) {
      double v = 0;
      if (!ParseNumber(w, v)) {
        error = Where(fileName, line) + "'" + w + "' is not a number";
        return false;
      }
      numbers.push_back(v);
    }
    if (field->type == T::kEntry) {
      if (numbers.size() != 3 || table.entryParts.size() != 3) {
        error = Where(fileName, line) + "an entry is three numbers: kind, count, class";
        return false;
      }
      if (entries >= field->count) {
        error = Where(fileName, line) + "more than " + std::to_string(field->count) + " entries";
        return false;
      }
      for (size_t i = 0; i < 3; ++i) {
        const Field& part = table.entryParts[i];
        if (numbers[i] != std::floor(numbers[i]) || numbers[i] < part.low || numbers[i] > part.high) {
          error = Where(fileName, line) + "entry value out of range";
          return false;
        }
        Store(record + field->offset + table.entryBytes * entries + part.offset, part.type, numbers[i]);
      }
      ++entries;
      continue;
    }
    if (numbers.empty() || static_cast<int32_t>(numbers.size()) > field->count) {
      error = Where(fileName, line) + "'" + name + "' takes " +
              (field->count == 1 ? std::string("one value") : "1 to " + std::to_string(field->count) + " values");
      return false;
    }
    for (size_t i = 0; i < numbers.size(); ++i) {
      const double v = numbers[i];
      if (IsInteger(field->type) && v != std::floor(v)) {
        error = Where(fileName, line) + "'" + name + "' takes whole numbers";
        return false;
      }
      double high = field->high;
      if (field->indexes != nullptr) {
        const auto count = counts.find(field->indexes);
        if (count != counts.end()) high = std::min(high, static_cast<double>(count->second - 1));
      }
      if (v < field->low || v > high) {
        std::ostringstream range;
        range << field->low << ".." << high;
        error = Where(fileName, line) + "record " + std::to_string(currentNumber) + ": '" + name + "' out of range " +
                range.str();
        return false;
      }
      Store(record + field->offset + static_cast<int32_t>(i) * Width(field->type), field->type, v);
    }
  }
  if (!complete(line)) return false;
  const int32_t count = byNumber.empty() ? 0 : byNumber.rbegin()->first + 1;
  for (int32_t n = 0; n < count; ++n) {
    if (byNumber.count(n) == 0) {
      error = Where(fileName, line) + "record " + std::to_string(n) + " is missing";
      return false;
    }
  }
  if (count < table.minRecords || (table.exactRecords > 0 && count != table.exactRecords)) {
    error = Where(fileName, line) + std::to_string(count) + " records; the table needs " +
            (table.exactRecords > 0 ? "exactly " + std::to_string(table.exactRecords)
                                    : "at least " + std::to_string(table.minRecords));
    return false;
  }
  if (!CheckOwnFigures(table, byNumber, links, recordLines, fileName, error)) return false;
  records.clear();
  for (auto& [n, bytes] : byNumber) records.insert(records.end(), bytes.begin(), bytes.end());
  return true;
}

bool CompileTables(const std::string& folder, std::vector<std::vector<uint8_t>>& tables, std::string& error) {
  std::vector<std::string> sources;
  for (const Table& table : Tables()) {
    std::ifstream in(folder + "/" + table.file, std::ios::binary);
    if (!in) {
      error = folder + "/" + table.file + ":0: cannot be read";
      return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    sources.push_back(text.str());
  }
  // The first pass counts every table's records, the second holds the references to them.
  RecordCounts counts;
  for (int pass = 0; pass < 2; ++pass) {
    tables.assign(Tables().size(), {});
    for (size_t i = 0; i < Tables().size(); ++i) {
      const Table& table = Tables()[i];
      if (!CompileTable(table, sources[i], folder + "/" + table.file, tables[i], error, counts)) return false;
      counts[table.file] = static_cast<int32_t>(tables[i].size() / table.recordSize);
    }
  }
  return true;
}

namespace {

std::string Number(double v) {
  std::ostringstream out;
  out.precision(12);
  out << v;
  return out.str();
}

std::string TypeName(const Field& f) {
  static const char* const kNames[] = {"i8", "u8", "i16", "u16", "i32", "f32"};
  if (f.type == T::kText) return "text of " + std::to_string(f.count);
  if (f.type == T::kEntry) return std::to_string(f.count) + " entries";
  const std::string name = kNames[static_cast<int>(f.type)];
  return f.count == 1 ? name : std::to_string(f.count) + " x " + name;
}

std::string Values(const Field& f) {
  if (f.type == T::kText) return "up to " + std::to_string(f.count - 1) + " characters";
  if (f.type == T::kEntry) return "";
  std::string values = Number(f.low) + ".." + (f.indexes != nullptr ? std::string("last of ") + f.indexes : Number(f.high));
  if (f.fallback == kRequired) return values + "; required";
  if (f.fallback != 0) values += "; " + Number(f.fallback) + " when not given";
  return values;
}

std::string Row(const std::string& name, const std::string& offset, const Field& f) {
  return "| `" + name + "` | " + offset + " | " + TypeName(f) + " | " + Values(f) + " | " + f.meaning + " |\n";
}

}  // namespace

std::string Describe() {
  std::string out;
  for (const Table& table : Tables()) {
    out += std::string("\n### ") + table.file + ": `" + table.recordClass + "`, " + std::to_string(table.recordSize) +
           " bytes, " + (table.exactRecords > 0 ? "exactly " : "at least ") +
           std::to_string(table.exactRecords > 0 ? table.exactRecords : table.minRecords) + " records\n\n";
    out += "| field | offset | type | values | meaning |\n|---|---|---|---|---|\n";
    std::vector<Field> fields = table.fields;
    std::stable_sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.offset < b.offset; });
    for (const Field& f : fields) {
      out += Row(f.name, std::to_string(f.offset), f);
      if (f.type != T::kEntry) continue;
      for (const Field& part : table.entryParts)
        out += Row(std::string(f.name) + " " + part.name, "+" + std::to_string(part.offset), part);
    }
  }
  return out;
}

const std::vector<SurnameGroup>& SurnameGroups() {
  static const std::vector<SurnameGroup> groups = {
      {"german.txt", 430, 14}, {"american.txt", 547, 12}, {"british.txt", 431, 13},
      {"canadian.txt", 238, 12}, {"polish.txt", 267, 13}, {"french.txt", 320, 13},
  };
  return groups;
}

bool CompileSurnames(const SurnameGroup& group, const std::string& source, const std::string& fileName,
                     std::vector<char>& entries, std::string& error) {
  std::vector<std::string> stems, endings;
  std::set<std::string> names;
  double count = -1, width = -1, seed = -1;
  std::istringstream in(source);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    const std::string text = Trim(raw);
    if (text.empty() || text[0] == '#') continue;
    const size_t eq = text.find('=');
    if (eq == std::string::npos) {
      error = Where(fileName, line) + "expected 'key = value'";
      return false;
    }
    const std::string key = Trim(text.substr(0, eq));
    const std::vector<std::string> words = Words(text.substr(eq + 1));
    for (const std::string& w : words) {
      for (unsigned char c : w) {
        if (c < 0x21 || c > 0x7E || c == '=' || c == '#') {
          error = Where(fileName, line) + "'" + w + "' is not a plain ASCII name part";
          return false;
        }
      }
    }
    if (key == "count" || key == "width" || key == "seed") {
      double v = 0;
      if (words.size() != 1 || !ParseNumber(words[0], v) || v != std::floor(v) || v < 0 || v > 4294967295.0) {
        error = Where(fileName, line) + "'" + key + "' takes one whole number";
        return false;
      }
      (key == "count" ? count : key == "width" ? width : seed) = v;
    } else if (key == "stems") {
      stems.insert(stems.end(), words.begin(), words.end());
    } else if (key == "endings") {
      endings.insert(endings.end(), words.begin(), words.end());
    } else if (key == "names") {
      names.insert(words.begin(), words.end());
    } else {
      error = Where(fileName, line) + "unknown key '" + key + "'";
      return false;
    }
  }
  if (count != group.count || width != group.width) {
    error = Where(fileName, line) + "the list must have count = " + std::to_string(group.count) +
            " and width = " + std::to_string(group.width);
    return false;
  }
  if (seed < 0) {
    error = Where(fileName, line) + "no seed";
    return false;
  }
  std::set<std::string> candidates;
  for (const std::string& n : names)
    if (static_cast<int32_t>(n.size()) < group.width) candidates.insert(n);
  for (const std::string& s : stems) {
    for (const std::string& e : endings) {
      std::string name = s;
      if (e == "-") {
        // The stem alone.
      } else if (!name.empty() && name.back() == e.front()) {
        name += e.substr(1);
      } else {
        name += e;
      }
      if (static_cast<int32_t>(name.size()) < group.width) candidates.insert(name);
    }
  }
  std::vector<std::string> pool(candidates.begin(), candidates.end());
  if (static_cast<int32_t>(pool.size()) < group.count) {
    error = Where(fileName, line) + "only " + std::to_string(pool.size()) + " distinct names fit; " +
            std::to_string(group.count) + " are needed";
    return false;
  }
  // A fixed shuffle (a 32-bit linear congruential generator from the seed), then the first
  // count names in alphabetical order.
  uint32_t state = static_cast<uint32_t>(seed);
  for (size_t i = pool.size() - 1; i > 0; --i) {
    state = state * 1664525u + 1013904223u;
    const size_t j = static_cast<size_t>((static_cast<uint64_t>(state) * (i + 1)) >> 32);
    std::swap(pool[i], pool[j]);
  }
  pool.resize(static_cast<size_t>(group.count));
  std::sort(pool.begin(), pool.end());
  entries.assign(static_cast<size_t>(group.count) * static_cast<size_t>(group.width), '\0');
  for (size_t i = 0; i < pool.size(); ++i) std::memcpy(&entries[i * static_cast<size_t>(group.width)], pool[i].data(), pool[i].size());
  return true;
}

std::vector<uint8_t> FrameTables(const std::vector<std::vector<uint8_t>>& tables) {
  std::vector<uint8_t> out;
  for (const auto& t : tables) {
    const uint32_t n = static_cast<uint32_t>(t.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  GSplayEncoder encoder([&out](const uint8_t* b, size_t n) { out.insert(out.end(), b, b + n); });
  if (!bytes.empty()) encoder.Put(bytes.data(), bytes.size());
  encoder.Finish();
  return out;
}

uint32_t Scramble(std::vector<uint8_t>& block) {
  while (block.size() % 4 != 0) block.push_back(0);
  uint32_t key = 0x5B21C7E4u;
  for (size_t at = 0; at < block.size(); at += 4) {
    uint8_t* g = block.data() + at;
    const uint8_t plain[4] = {g[0], g[1], g[2], g[3]};
    uint8_t n[4];
    for (int i = 0; i < 4; ++i) n[i] = static_cast<uint8_t>(plain[i] ^ (key >> (8 * i)));
    // Undo the reordering (new 0 = old 1, new 1 = old 3, 2 stays, new 3 = old 0), the bit
    // exchanges (their own inverse) and the inversions.
    uint8_t b0 = n[3], b1 = n[0], b2 = n[2], b3 = n[1];
    auto swapBits = [](uint8_t& byte, int a, int b) {
      if (((byte >> a) & 1) != ((byte >> b) & 1)) byte = static_cast<uint8_t>(byte ^ ((1 << a) | (1 << b)));
    };
    swapBits(b0, 2, 5);
    swapBits(b3, 4, 7);
    g[0] = b0;
    g[1] = static_cast<uint8_t>(~b1);
    g[2] = static_cast<uint8_t>(~b2);
    g[3] = b3;
    for (int i = 0; i < 4; ++i) key = Crc32Update(key, plain[i]);
  }
  return key;
}

namespace {

void AppendBytes(std::string& out, const uint8_t* bytes, size_t n) {
  char hex[8];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(hex, sizeof hex, "%u,", static_cast<unsigned>(bytes[i]));
    out += hex;
    if (i % 24 == 23) out += '\n';
  }
  out += '\n';
}

}  // namespace

std::string GeneratedSource(const std::vector<uint8_t>& block, uint32_t endKey,
                            const std::vector<std::vector<char>>& surnames) {
  std::string out;
  out.reserve(block.size() * 4 + 65536);
  out += "// Made by make_data_tables from data/tables/ and data/names/; do not edit.\n";
  out += "#include \"game/units/tables/DataTablesBlock.h\"\n\n";
  out += "const uint8_t kDataTablesBlock[] = {\n";
  AppendBytes(out, block.data(), block.size());
  out += "};\n";
  out += "const size_t kDataTablesBlockSize = " + std::to_string(block.size()) + ";\n";
  char key[32];
  std::snprintf(key, sizeof key, "0x%08Xu", endKey);
  out += std::string("const uint32_t kDataTablesEndKey = ") + key + ";\n";
  for (size_t g = 0; g < surnames.size(); ++g) {
    out += "\nconst char kSurnames" + std::to_string(g) + "[] = {\n";
    AppendBytes(out, reinterpret_cast<const uint8_t*>(surnames[g].data()), surnames[g].size());
    out += "};\n";
  }
  return out;
}

}  // namespace DataTableCompiler
