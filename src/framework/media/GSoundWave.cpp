#include "framework/media/GSoundWave.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {
constexpr uint32_t kRiff = PRiffFile::FourCC('R', 'I', 'F', 'F');
constexpr uint32_t kWave = PRiffFile::FourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = PRiffFile::FourCC('f', 'm', 't', ' ');
constexpr uint32_t kData = PRiffFile::FourCC('d', 'a', 't', 'a');

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// The coding of the samples: the tag, or for an extensible format the first two bytes of its
// sub-format (after 2 bytes of valid bits and 4 of channel mask), which carry the same numbers.
uint16_t CodingOf(const GSoundWaveFormat& format) {
  if (format.formatTag != kExtensible) return format.formatTag;
  return format.extra.size() >= 8 ? Le16(format.extra.data() + 6) : 0;
}

// The bytes of one sample when the file's samples can be made 16-bit integers; 0 otherwise.
uint32_t ConvertibleSampleBytes(const GSoundWaveFormat& format) {
  if (format.channels < 1 || format.channels > 2) return 0;
  const uint16_t coding = CodingOf(format);
  const uint32_t bytes = format.bitsPerSample / 8u;
  const bool integer = coding == kPcm && format.bitsPerSample % 8 == 0 && bytes >= 1 && bytes <= 4;
  const bool single = coding == kFloat && format.bitsPerSample == 32;
  if (!integer && !single) return 0;
  return format.blockAlign == bytes * format.channels ? bytes : 0;
}

// One sample as a 16-bit integer: 8-bit samples are unsigned, wider ones keep their top 16
// bits, floats are scaled by 32767 and held to the range (a NaN gives silence).
int16_t SixteenBits(const uint8_t* p, uint32_t bytes, bool isFloat) {
  if (isFloat) {
    float value;
    const uint32_t bits = Le32(p);
    std::memcpy(&value, &bits, sizeof value);
    if (!(value == value)) return 0;
    value = std::clamp(value, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lrint(value * 32767.0f));
  }
  if (bytes == 1) return static_cast<int16_t>((static_cast<int32_t>(p[0]) - 128) * 256);
  return static_cast<int16_t>(Le16(p + bytes - 2));
}

}  // namespace

void GSoundWave::MakeWaveFileName(std::string& name, int16_t number) {
  const char* zeros = number >= 10000 ? "000" : number >= 1000 ? "0000" : "00000";
  char text[32];
  std::snprintf(text, sizeof text, "WAV\\%s%d.wav", zeros, static_cast<int>(number));
  name = text;
}

int32_t GSoundWave::OpenWaveFile(const std::string& path, std::unique_ptr<PRiffFile>& file,
                                 std::unique_ptr<GSoundWaveFormat>& format, PRiffChunk& riff) {
  format.reset();
  file.reset();
  std::unique_ptr<PRiffFile> opened = PRiffFile::Open(path);
  if (!opened) return kErrCannotOpen;
  return OpenWaveFile(std::move(opened), file, format, riff);
}

int32_t GSoundWave::OpenWaveFile(std::unique_ptr<PRiffFile> opened, std::unique_ptr<PRiffFile>& file,
                                 std::unique_ptr<GSoundWaveFormat>& format, PRiffChunk& riff) {
  format.reset();
  file.reset();
  if (!opened) return kErrCannotOpen;
  auto result = [&]() -> int32_t {
    int32_t r = opened->Descend(riff, nullptr, 0, true);
    if (r != 0) return r;
    if (riff.id != kRiff || riff.formType != kWave) return kErrNotWave;
    PRiffChunk fmt;
    r = opened->Descend(fmt, &riff, kFmt);
    if (r != 0) return r;
    if (fmt.size < 16) return kErrNotWave;
    uint8_t head[16];
    if (opened->Read(head, 16) != 16) return kErrShortFormat;
    uint16_t extra = 0;
    uint16_t tag = Le16(head);
    if (tag != 1) {
      uint8_t count[2];
      // The extra count must lie inside the chunk, not in whatever follows it.
      if (fmt.size < 18 || opened->Read(count, 2) != 2) return kErrShortFormat;
      extra = Le16(count);
      if (extra > fmt.size - 18) return kErrNotWave;  // fewer extra bytes than announced
    }
    auto block = std::unique_ptr<GSoundWaveFormat>(new (std::nothrow) GSoundWaveFormat());
    if (!block) return kErrNoMemory;
    block->formatTag = tag;
    block->channels = Le16(head + 2);
    block->samplesPerSec = Le32(head + 4);
    block->avgBytesPerSec = Le32(head + 8);
    block->blockAlign = Le16(head + 12);
    block->bitsPerSample = Le16(head + 14);
    block->extraSize = extra;
    if (extra > 0) {
      block->extra.resize(extra);
      if (opened->Read(block->extra.data(), extra) != extra) return kErrNotWave;
    }
    r = opened->Ascend(fmt);
    if (r != 0) return r;
    format = std::move(block);
    return kOk;
  }();
  if (result != kOk) {
    format.reset();
    return result;
  }
  file = std::move(opened);
  return kOk;
}

int64_t GSoundWave::FindWaveData(PRiffFile& file, const PRiffChunk& riff) {
  if (file.Seek(riff.dataOffset + 4) < 0) return -1;
  PRiffChunk data;
  if (file.Descend(data, &riff, kData, true) != 0) return -1;
  return data.size;
}

void GSoundWave::ReadWaveData(PRiffFile& file, uint32_t count, uint8_t* destination, int64_t* bytesRead) {
  *bytesRead = file.Read(destination, count);
}

std::string GSoundWave::UnusualFormatText(const std::string& name, const GSoundWaveFormat& format,
                                          uint16_t channels) {
  const bool mixed = format.channels != channels;
  if (format.formatTag == 1 && format.bitsPerSample == 16 && format.samplesPerSec == 44100 && !mixed) return "";
  char text[112];
  std::snprintf(text, sizeof text, " is format %u, %u-bit, %u Hz, %u channel(s); played as 16-bit 44100 Hz%s",
                static_cast<unsigned>(format.formatTag), static_cast<unsigned>(format.bitsPerSample),
                static_cast<unsigned>(format.samplesPerSec), static_cast<unsigned>(format.channels),
                !mixed ? "" : channels == 1 ? " mono" : " stereo");
  return "Sound " + name + text;
}

std::string GSoundWave::RefusalText(const std::string& name, const GSoundWaveFormat& format) {
  char text[96];
  std::snprintf(text, sizeof text, " is format %u, %u-bit, %u Hz, %u channel(s); not played",
                static_cast<unsigned>(format.formatTag), static_cast<unsigned>(format.bitsPerSample),
                static_cast<unsigned>(format.samplesPerSec), static_cast<unsigned>(format.channels));
  return "Sound " + name + text;
}

bool GSoundWave::IsPlayedAsItStands(const GSoundWaveFormat& format, uint16_t channels) {
  return CodingOf(format) == kPcm && format.bitsPerSample == 16 && format.channels == channels &&
         ConvertibleSampleBytes(format) == 2;
}

int32_t GSoundWave::CloseWaveFile(std::unique_ptr<PRiffFile>& file, std::unique_ptr<GSoundWaveFormat>& format) {
  format.reset();
  file.reset();
  return kOk;
}

int32_t GSoundWave::LoadWaveFile(const std::string& path, uint32_t& byteCount, std::unique_ptr<uint8_t[]>& samples,
                                 GSoundWaveFormat* formatOut) {
  byteCount = 0;
  samples.reset();
  std::unique_ptr<PRiffFile> opened = PRiffFile::Open(path);
  if (!opened) return kErrCannotOpen;
  return LoadWaveFile(std::move(opened), byteCount, samples, formatOut);
}

int32_t GSoundWave::LoadWaveFile(std::unique_ptr<PRiffFile> opened, uint32_t& byteCount,
                                 std::unique_ptr<uint8_t[]>& samples, GSoundWaveFormat* formatOut) {
  byteCount = 0;
  samples.reset();
  std::unique_ptr<PRiffFile> file;
  std::unique_ptr<GSoundWaveFormat> format;
  PRiffChunk riff;
  int32_t result = OpenWaveFile(std::move(opened), file, format, riff);
  if (result != kOk) return result;
  int64_t size = FindWaveData(*file, riff);
  if (size < 0) {
    // No whole "data" chunk: the file is damaged; the sound is not loaded.
    result = kErrNotWave;
  } else if (size > 0) {
    uint32_t n = size > kMaxSampleBytes ? kMaxSampleBytes : static_cast<uint32_t>(size);
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[n]);
    if (!block) {
      result = kErrNoMemory;
    } else {
      int64_t read = 0;
      ReadWaveData(*file, n, block.get(), &read);
      if (read != n) {
        result = kErrNotWave;  // the chunk lies within the file, so this is a read error
      } else {
        byteCount = n;
        samples = std::move(block);
      }
    }
  }
  if (result == kOk && IsPlayedAsItStands(*format, 1)) {
    // Whole frames only: a cut last sample would shift every sample after it in the mixer's
    // buffer by a byte, and the sound would play as noise.
    byteCount -= byteCount % format->blockAlign;
    if (byteCount == 0) samples.reset();
  } else if (result == kOk) {
    result = ConvertTo16BitMono(*format, byteCount, samples);
  }
  if ((result == kOk || result == kErrUnplayable) && formatOut != nullptr) *formatOut = *format;
  CloseWaveFile(file, format);
  return result;
}

int32_t GSoundWave::ConvertTo16BitMono(const GSoundWaveFormat& format, uint32_t& byteCount,
                                       std::unique_ptr<uint8_t[]>& samples) {
  const uint32_t bytes = ConvertibleSampleBytes(format);
  if (bytes == 0) {
    byteCount = 0;
    samples.reset();
    return kErrUnplayable;
  }
  // Whole frames only: a cut last frame is dropped. 8-bit samples double in size, and are cut
  // where they would outgrow the mixer's buffer, as 16-bit ones are cut on reading. A stereo
  // frame becomes one sample, the mean of its sides: copied as it stands into a mono buffer it
  // would play at half speed.
  const uint32_t channels = format.channels;
  const uint32_t frameBytes = bytes * channels;
  const uint32_t frames = std::min(byteCount / frameBytes, kMaxSampleBytes / 2u);
  std::unique_ptr<uint8_t[]> converted;
  if (frames > 0) {
    converted.reset(new (std::nothrow) uint8_t[frames * 2u]);
    if (!converted) return kErrNoMemory;
  }
  const bool isFloat = CodingOf(format) == kFloat;
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t* frame = samples.get() + i * frameBytes;
    int32_t sum = 0;
    for (uint32_t c = 0; c < channels; ++c) sum += SixteenBits(frame + c * bytes, bytes, isFloat);
    const auto value = static_cast<uint16_t>(static_cast<int16_t>(sum / static_cast<int32_t>(channels)));
    converted[2 * i] = static_cast<uint8_t>(value & 0xFF);
    converted[2 * i + 1] = static_cast<uint8_t>(value >> 8);
  }
  byteCount = frames * 2u;
  samples = std::move(converted);
  return kOk;
}
