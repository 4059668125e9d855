#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/units/tables/TableField.h"

// The build-time compiler of the built-in tables and the surname lists. Sources are text:
// one file per table of records, each record a block of "field = value" lines that starts
// with "record = N"; one file per surname group of stems, endings and whole names. Every
// function reports a malformed source as "file:line: reason" in error and returns false.
namespace DataTableCompiler {

// The tables' fields are described once, by the record classes the program reads them with.
using FieldType = TableField::Type;
using Field = TableField;
inline constexpr double kRequired = TableField::kRequired;

// A run of bytes in a record.
struct Span {
  int32_t offset;
  int32_t length;
};

struct Table {
  const char* file;        // in data/tables/
  uint32_t recordSize;
  int32_t minRecords;      // at least this many
  int32_t exactRecords;    // exactly this many when above 0
  std::vector<Field> fields;
  // The record's own figures (a vehicle's weight, speed, engine and plates): two records alike
  // in all of them are a copy left unfinished unless one names the other, directly or through
  // others, with the key "figures_of = N" (read by this tool only, not stored). Empty when the
  // table has no such rule.
  std::vector<Span> ownFigures = {};
  // The values of an entry line (a field of type kEntry), at offsets within each entry.
  std::vector<Field> entryParts = {};
  int32_t entryBytes = 0;
  const char* recordClass = "";  // the class the program reads a record with
};

// The record count of each compiled table, by file: a field that names another table's
// records ends its range at that table's last record.
using RecordCounts = std::map<std::string, int32_t>;

// The seven tables in the order of the block.
const std::vector<Table>& Tables();

// Compiles one table's source into its records; a field naming another table's records is held
// to the count given for that table, or to its own range when none is given.
bool CompileTable(const Table& table, const std::string& source, const std::string& fileName,
                  std::vector<uint8_t>& records, std::string& error, const RecordCounts& counts = {});

// Compiles the seven tables of the folder (data/tables), in the order of the block, each
// holding its references to the others' record counts.
bool CompileTables(const std::string& folder, std::vector<std::vector<uint8_t>>& tables, std::string& error);

// The tables' fields as the README lists them: per table a heading and a row per field (name,
// offset, type, accepted values, meaning), by offset.
std::string Describe();

struct SurnameGroup {
  const char* file;  // in data/names/
  int32_t count;
  int32_t width;
};
const std::vector<SurnameGroup>& SurnameGroups();

// Builds a surname list: the whole names and every stem + ending (a doubled letter at the
// join written once) that fit the width, unique, ordered; count of them chosen by the
// source's seed; entries NUL-padded to the width.
bool CompileSurnames(const SurnameGroup& group, const std::string& source, const std::string& fileName,
                     std::vector<char>& entries, std::string& error);

// Seven tables, each a big-endian 32-bit length and its records, one after another.
std::vector<uint8_t> FrameTables(const std::vector<std::vector<uint8_t>>& tables);
// The whole-file coder's output for the bytes.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes);
// Pads the block with zeros to whole groups of four and scrambles it in place, so that the
// program's unscrambling gives back the padded bytes; returns the key it then ends with.
uint32_t Scramble(std::vector<uint8_t>& block);

// The generated C++ source holding the block, its end key and the six surname lists.
std::string GeneratedSource(const std::vector<uint8_t>& block, uint32_t endKey,
                            const std::vector<std::vector<char>>& surnames);

}  // namespace DataTableCompiler
