#pragma once
#include <cstdint>

#include "game/units/tables/RecordView.h"
#include "game/units/tables/TableField.h"

// How one kind of crew-served weapon is drawn beside its figures (48 bytes): its place in
// the figure model and its textures.
class WeaponDrawData : public RecordView {
 public:
  static constexpr uint32_t kSize = 48;
  static constexpr int32_t kCount = 24;
  static constexpr int32_t kMaxTextures = 17;

  using T = TableField::Type;
  // The record, field by field.
  static constexpr TableField kFields[] = {
      {"offset", 0, T::kF32, 3, -200, 200, 0, "the men's place from the weapon in figure units (x, y, z)"},
      {"texture_count", 12, T::kI16, 1, 0, 17, 0, "textures in use"},
      {"textures", 14, T::kI16, 17, 0, 32767, 0, "the texture numbers"},
  };

  // The named field, and its offset, for a reader of the given type.
  static consteval TableField Field(std::string_view name, T type) { return TableField::FindIn(kFields, name, type); }
  static consteval int32_t At(std::string_view name, T type) { return Field(name, type).offset; }

  using RecordView::RecordView;

  float Offset(int32_t axis) const { return F32(At("offset", T::kF32) + 4 * axis); }  // axis 0..2
  int16_t TextureCount() const { return I16(At("texture_count", T::kI16)); }
  int16_t Texture(int32_t i) const { return I16(At("textures", T::kI16) + 2 * i); }  // i 0..16
};
