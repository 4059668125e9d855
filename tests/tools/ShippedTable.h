#pragma once
// The records of one shipped data table (its file in data/tables), compiled as the build
// compiles them; a table that does not compile or is not known fails the test asking.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datatables/DataTableCompiler.h"

inline std::vector<uint8_t> ShippedTable(const char* file) {
  std::vector<std::vector<uint8_t>> tables;
  std::string error;
  EXPECT_TRUE(DataTableCompiler::CompileTables(std::string(TARVANE_DATA_DIR) + "/tables", tables, error)) << error;
  for (size_t i = 0; i < tables.size(); ++i)
    if (std::string(DataTableCompiler::Tables()[i].file) == file) return tables[i];
  ADD_FAILURE() << file;
  return {};
}
