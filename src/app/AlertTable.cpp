/*
 * Keeps the table of numbered message boxes and finds a box by a linear scan on its number. It
 * also builds the play balance line, turning the battle's stored value into a signed percentage
 * and choosing one of two endings.
 */
#include "app/AlertTable.h"

#include "framework/core/GString.h"

namespace {

// Rows are matched by their number field, not their position. Row 8 is the only one with line1 0.
constexpr AlertTable::Row kRows[] = {
    {0, 1700, 0, 82, -1},     {1, 1701, 1702, 82, -1},  {2, 1705, 1706, 82, -1},  {3, 1703, 1704, 82, -1},
    {4, 1709, 1704, 82, -1},  {5, 1711, 1704, 82, -1},  {6, 1710, 1704, 82, -1},  {7, 325, 0, 84, -1},      {8, 0, 0, 84, -1},
    {9, 337, 336, 84, -1},    {10, 332, 336, 84, -1},   {11, 338, 339, 84, -1},   {12, 326, 0, 84, -1},
    {13, 327, 0, 84, -1},     {14, 334, 0, 84, -1},     {15, 321, 0, 81, 84},     {16, 322, 0, 86, 87},
    {17, 323, 0, 88, 89},     {18, 324, 0, 18, 17},     {19, 328, 0, 82, 84},     {20, 320, 0, 109, 110},
    {21, 320, 0, 111, 112},   {22, 320, 0, 113, 114},   {23, 320, 0, 115, 116},   {24, 333, 0, 78, 83},
    {25, 340, 341, 83, -1},   {26, 334, 20906, 84, -1}, {27, 20907, 20909, 84, -1}, {28, 20908, 20909, 84, -1},
    // The map editor's buildings that cannot stand level; the count and question are the second line.
    {29, 20911, 0, 199, 84},  {30, 20911, 0, 200, 84},
};

}  // namespace

// Each number 0 to 30 appears once, so the first match is the only one.
const AlertTable::Row* AlertTable::Find(int32_t number) {
  for (const Row& row : kRows)
    if (row.number == number) return &row;
  return nullptr;
}

void AlertTable::PlayBalanceText(int32_t value, GString& text) {
  int32_t ending = 331;
  // Values from 2500 up are shifted and get the other ending: 5025 gives 25 and 4975 gives -25. A
  // value of -30 stays -30.
  if (value >= 2500) {
    ending = 317;
    value -= 5000;
  }
  text.LoadResource(329);
  // The sign picks the resource; the number is then shown without its sign.
  text.AppendResource(value < 0 ? 130 : 131);
  text.AppendResource(330);
  text.AppendNumber(value < 0 ? -value : value);
  text.AppendResource(static_cast<uint32_t>(ending));
}
