#pragma once
#include <cstdint>
#include <string_view>

// One field of a built-in table's record, described once: the record class reads it by name,
// the table tool compiles the "name = value" lines of data/tables/ into it and refuses values
// outside its range, and the README's table section is printed from the same description.
struct TableField {
  enum class Type : uint8_t { kI8, kU8, kI16, kU16, kI32, kF32, kText, kEntry };

  // The fallback of a field that has none: every record must give it.
  static constexpr double kRequired = -1e300;

  const char* name;
  int32_t offset;
  Type type;
  int32_t count;    // values on the line (array length; text width including the NUL; entries)
  double low;       // accepted range of every value
  double high;
  double fallback;  // the value of an element a record does not give, or kRequired
  const char* meaning = "";
  // The table (its file in data/tables/) whose record numbers the value names: the range ends
  // at that table's last record.
  const char* indexes = nullptr;

  static constexpr int32_t Width(Type type) {
    switch (type) {
      case Type::kI8:
      case Type::kU8:
        return 1;
      case Type::kI16:
      case Type::kU16:
        return 2;
      default:
        return 4;
    }
  }

  // The named field of a description, checked at compile time against the type the reader
  // takes: an unknown name or another type does not compile.
  template <class Fields>
  static consteval TableField FindIn(const Fields& fields, std::string_view name, Type type) {
    for (const TableField& f : fields) {
      if (name != f.name) continue;
      if (f.type != type) throw "the field is read as another type";
      return f;
    }
    throw "no such field";
  }
};
