#pragma once
// The records of one shipped data table (its file in data/tables), compiled as the build
// compiles them; a table that does not compile or is not known fails the test asking.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datatables/DataTableCompiler.h"

inline std::vector<uint8_t> ShippedTable(const char* file) {
  for (const auto& table : DataTableCompiler::Tables()) {
    if (std::string(table.file) != file) continue;
    const std::string path = std::string(TARVANE_DATA_DIR) + "/tables/" + file;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> records;
    std::string error;
    EXPECT_TRUE(DataTableCompiler::CompileTable(table, text.str(), path, records, error)) << error;
    return records;
  }
  ADD_FAILURE() << file;
  return {};
}
