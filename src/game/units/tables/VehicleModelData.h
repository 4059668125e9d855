#pragma once
#include <cstdint>

#include "game/units/tables/RecordView.h"
#include "game/units/tables/TableField.h"

// One vehicle model of the built-in tables (100 bytes): its engine sound, the crew shown in its
// hatches, where riders sit and the textures it is drawn with.
class VehicleModelData : public RecordView {
 public:
  static constexpr uint32_t kSize = 100;
  static constexpr int32_t kCount = 99;
  static constexpr int32_t kBaseTextures = 5;
  static constexpr int32_t kMaxExtraTextures = 11;
  static constexpr int32_t kCrewPlaces = 2;

  using T = TableField::Type;
  // The record, field by field.
  static constexpr TableField kFields[] = {
      {"sound", 0, T::kI16, 1, 0, 32767, 0, "the engine loop; 0 none"},
      {"hatches", 2, T::kI8, 1, 0, 5, 0, "hatches (the hatch test)"},
      {"crew_places", 3, T::kU8, 1, 0, 2, 0, "the crew shown riding in hatches; also the exposed gunners the price counts"},
      {"crew_kinds", 4, T::kI32, 2, 0, 9, 0,
       "each place's pose: 0 a turret hatch, 2 and 3 a hull hatch (hidden when buttoned), 4 an open "
       "turret, 6 and 7 an open hull"},
      {"crew_place", 12, T::kF32, 10, -360, 360, 0,
       "per place x, y, z (the figure stands at 0.04 times them), heading in degrees and the turret "
       "pivot's y (0 for a place that does not turn with a turret)"},
      {"seat_back", 52, T::kF32, 1, -10, 10, 0, "riders stand 2.08 times this (m) behind the model's origin"},
      {"seat_height", 56, T::kF32, 1, -10, 10, 0, "riders stand 1.76 times this (m) above the ground"},
      {"rider_height", 60, T::kF32, 1, -10, 10, 0, "riders' height in m; a towed gun's offset along the hull"},
      {"textures", 64, T::kI16, 5, 0, 32767, 0, "the five base texture numbers; 0 none"},
      {"extra_count", 74, T::kI16, 1, 0, 11, 0, "further textures in use"},
      {"extra_textures", 76, T::kI16, 11, 0, 32767, 0, "the further texture numbers"},
  };

  // The named field, and its offset, for a reader of the given type.
  static consteval TableField Field(std::string_view name, T type) { return TableField::FindIn(kFields, name, type); }
  static consteval int32_t At(std::string_view name, T type) { return Field(name, type).offset; }

  using RecordView::RecordView;

  int16_t Sound() const { return I16(At("sound", T::kI16)); }
  int8_t HatchCount() const { return I8(At("hatches", T::kI8)); }
  // The crew places as given; CrewPlaces is the count the picture draws (at most kCrewPlaces).
  uint8_t CrewShown() const { return U8(At("crew_places", T::kU8)); }
  int32_t CrewPlaces() const { return CrewShown() > kCrewPlaces ? kCrewPlaces : CrewShown(); }
  int32_t CrewKind(int32_t i) const { return I32(At("crew_kinds", T::kI32) + 4 * i); }  // i 0..1
  // Place i's x, y, z, heading and pivot (field 0..4).
  float CrewValue(int32_t i, int32_t field) const { return F32(At("crew_place", T::kF32) + 20 * i + 4 * field); }
  float SeatBack() const { return F32(At("seat_back", T::kF32)); }
  float SeatHeight() const { return F32(At("seat_height", T::kF32)); }
  float RiderHeight() const { return F32(At("rider_height", T::kF32)); }
  int16_t Texture(int32_t i) const { return I16(At("textures", T::kI16) + 2 * i); }  // i 0..4, 0 = none
  int16_t ExtraTextureCount() const { return I16(At("extra_count", T::kI16)); }
  int16_t ExtraTexture(int32_t i) const { return I16(At("extra_textures", T::kI16) + 2 * i); }  // i 0..10
};
