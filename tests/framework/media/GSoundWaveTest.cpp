#include "framework/media/GSoundWave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "framework/media/GSoundData.h"
#include "framework/media/SoundTestSupport.h"

namespace {
using namespace soundtest;

int32_t LoadBytes(const std::string& bytes, uint32_t& count, std::unique_ptr<uint8_t[]>& samples) {
  return GSoundWave::LoadWaveFile(PRiffFile::OpenMemory(bytes.data(), bytes.size()), count, samples);
}

TEST(GSoundWave, FileNamesGetTheirLeadingZeros) {
  std::string name;
  const std::pair<int16_t, const char*> cases[] = {{7, "WAV\\000007.wav"},
                                                   {42, "WAV\\0000042.wav"},
                                                   {150, "WAV\\00000150.wav"},
                                                   {5010, "WAV\\00005010.wav"},
                                                   {12000, "WAV\\00012000.wav"},
                                                   // Both sides of each step of the zeros.
                                                   {999, "WAV\\00000999.wav"},
                                                   {1000, "WAV\\00001000.wav"},
                                                   {9999, "WAV\\00009999.wav"},
                                                   {10000, "WAV\\00010000.wav"},
                                                   {32767, "WAV\\00032767.wav"}};
  for (const auto& [number, expected] : cases) {
    GSoundWave::MakeWaveFileName(name, number);
    EXPECT_EQ(name, expected);
  }
}

TEST(GSoundWave, LoadsSamplesWhereverTheDataChunkStands) {
  uint32_t count = 0;
  std::unique_ptr<uint8_t[]> samples;
  const std::string body = Pattern(1000);
  ASSERT_EQ(LoadBytes(Wave(body, 1, Chunk("LIST", "INFOabc"), Chunk("junk", "zz")), count, samples), 0);
  ASSERT_EQ(count, 1000u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(samples.get()), count), body);

  // "data" before "fmt ".
  std::string reversed = Chunk("RIFF", "WAVE" + Chunk("data", body) + Chunk("fmt ", FmtBody(1)));
  ASSERT_EQ(LoadBytes(reversed, count, samples), 0);
  EXPECT_EQ(count, 1000u);

  // The format's extra bytes are read past: an extensible format of 16-bit integer samples
  // (its sub-format coding 1) loads as it stands.
  std::string extensible = Le16(16) + Le32(4) + Le16(1) + std::string(14, 'g');
  std::string extra = Chunk("RIFF", "WAVE" + Chunk("fmt ", FmtBody(1, 0xFFFE) + Le16(22) + extensible) +
                                        Chunk("data", body));
  ASSERT_EQ(LoadBytes(extra, count, samples), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(samples.get()), count), body);

  // An empty data chunk loads with no samples.
  ASSERT_EQ(LoadBytes(Wave(""), count, samples), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(samples, nullptr);
}

TEST(GSoundWave, LongSoundsAreCutToTheirFirstMebibyte) {
  uint32_t count = 0;
  std::unique_ptr<uint8_t[]> samples;
  const std::string body = Pattern(3000000);
  ASSERT_EQ(LoadBytes(Wave(body), count, samples), 0);
  ASSERT_EQ(count, 1048576u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(samples.get()), count), body.substr(0, 1048576));

  // 8-bit samples double as they are made 16-bit: they are cut where they would outgrow the
  // mixer's buffer, rather than stop the program when played.
  const std::string eightBit = Le16(1) + Le16(1) + Le32(22050) + Le32(22050) + Le16(1) + Le16(8);
  ASSERT_EQ(LoadBytes(Chunk("RIFF", "WAVE" + Chunk("fmt ", eightBit) + Chunk("data", std::string(600000, '\xC0'))),
                      count, samples),
            0);
  ASSERT_EQ(count, 1048576u);
  EXPECT_EQ(samples[count - 2], 0x00);
  EXPECT_EQ(samples[count - 1], 0x40);
}

TEST(GSoundWave, RefusesFilesThatAreNotWavesOrLie) {
  uint32_t count = 0;
  std::unique_ptr<uint8_t[]> samples;
  const std::string body = Pattern(100);
  // A "fmt " chunk of 14 bytes.
  EXPECT_EQ(LoadBytes(Chunk("RIFF", "WAVE" + Chunk("fmt ", FmtBody(1).substr(0, 14)) + Chunk("data", body)), count,
                      samples),
            GSoundWave::kErrNotWave);
  // Not WAVE.
  EXPECT_EQ(LoadBytes(Chunk("RIFF", "AVI " + Chunk("fmt ", FmtBody(1))), count, samples), GSoundWave::kErrNotWave);
  // A format other than 1 whose extra count lies outside the chunk.
  EXPECT_EQ(LoadBytes(Chunk("RIFF", "WAVE" + Chunk("fmt ", FmtBody(1, 2)) + Chunk("data", body)), count, samples),
            GSoundWave::kErrShortFormat);
  // More extra bytes announced than the chunk holds: nothing is allocated for them.
  EXPECT_EQ(LoadBytes(Chunk("RIFF", "WAVE" + Chunk("fmt ", FmtBody(1, 2) + Le16(60000) + "ab")) + Chunk("data", body),
                      count, samples),
            GSoundWave::kErrNotWave);
  // A file cut short inside its data keeps what it holds, as a file whose writer did not know
  // the sizes does.
  std::string truncated = Wave(body);
  truncated.resize(truncated.size() - 30);
  ASSERT_EQ(LoadBytes(truncated, count, samples), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(samples.get()), count), body.substr(0, 70));
  // The RIFF size is right but "data" claims 2 GB: the data runs to the end of the RIFF.
  std::string lying = Wave(body);
  lying.replace(lying.size() - 104, 4, Le32(0x7FFFFF00u));
  ASSERT_EQ(LoadBytes(lying + "tail", count, samples), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(samples.get()), count), body);
  // A "fmt " chunk that runs past the file is still refused.
  EXPECT_NE(LoadBytes(Chunk("RIFF", "WAVE" + Chunk("fmt ", FmtBody(1))).substr(0, 30), count, samples), 0);
  // No "data" chunk at all.
  EXPECT_NE(LoadBytes(Chunk("RIFF", "WAVE" + Chunk("fmt ", FmtBody(1))), count, samples), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(samples, nullptr);
  EXPECT_EQ(GSoundWave::LoadWaveFile("\\no\\such.wav", count, samples), GSoundWave::kErrCannotOpen);
}

TEST(GSoundData, LoadsFromTheProgramFolderThenTheAlternateFolderAndLogsAFailure) {
  TestFolder folder(true);
  TestFolder other;
  TestHost host;
  other.WriteFile(FileName(150), Wave(Pattern(20)));
  GSoundData data;
  EXPECT_FALSE(data.Load(150, false, host));
  host.alternate = other.Program();
  EXPECT_TRUE(data.Load(150, true, host));
  EXPECT_EQ(data.GetByteCount(), 20u);
  EXPECT_TRUE(data.IsSameSoundData(150, true));
  EXPECT_FALSE(data.IsSameSoundData(150, false));
  GErrorLog::Close();
  EXPECT_EQ(folder.ReadFile("ERRORLOG.TXT"), "Problem loading sound # 150\r\n");
}

// Sizes a writer did not know (sox to a pipe: 0x7FFFF000; others 0 or 0xFFFFFFFF) run to the
// end of the file; so does a RIFF size that counts a final pad byte the file lacks.
TEST(GSoundWave, UnknownSizesRunToTheEndOfTheFile) {
  const std::string second = Pattern(88200, 5);
  for (uint32_t unknown : {0x7FFFF000u, 0u, 0xFFFFFFFFu}) {
    std::string wave = Wave(second);
    wave.replace(4, 4, Le32(unknown));
    wave.replace(wave.size() - second.size() - 4, 4, Le32(unknown));
    uint32_t count = 0;
    std::unique_ptr<uint8_t[]> samples;
    ASSERT_EQ(LoadBytes(wave, count, samples), 0) << unknown;
    ASSERT_EQ(count, second.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(samples.get()), count), second);
  }
  std::string odd = Wave(Pattern(7, 1));
  odd.pop_back();  // the pad byte the RIFF size counts
  uint32_t count = 0;
  std::unique_ptr<uint8_t[]> samples;
  ASSERT_EQ(LoadBytes(odd, count, samples), 0);
  // Whole samples only: a half sample would put every later one a byte out in the mixer.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(samples.get()), count), Pattern(6, 1));
}

// The fmt chunk of samples of the coding, depth and channels (with an empty extra count for
// a coding other than 1).
std::string Fmt(uint16_t tag, uint16_t bits, uint16_t channels, uint32_t rate = 44100) {
  const auto align = static_cast<uint16_t>(bits / 8 * channels);
  return Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits) +
         (tag == 1 ? "" : Le16(0));
}

std::string Float32(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return Le32(bits);
}

// Samples of a depth, coding or channel count the mixer does not play are made 16-bit mono
// integers, or refused with a line naming the file and its format; never played as they
// stand, as noise or at half speed.
TEST(GSoundData, OtherCodingsAreConvertedOrRefusedAndLoggedOnce) {
  TestFolder folder(true);
  TestHost host;
  const auto wave = [](const std::string& fmt, const std::string& data) {
    return Chunk("RIFF", "WAVE" + Chunk("fmt ", fmt) + Chunk("data", data));
  };
  // 8-bit (unsigned) at 22050 Hz, 24-bit stereo, float stereo (held to the range, NaN silent).
  folder.WriteFile(FileName(151), wave(Fmt(1, 8, 1, 22050), std::string("\x00\x80\xFF", 3)));
  folder.WriteFile(FileName(152), wave(Fmt(1, 24, 2), std::string("\x11\x34\x12\x22\xCD\xAB\x33", 7)));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  folder.WriteFile(FileName(153), wave(Fmt(3, 32, 2), Float32(0.5f) + Float32(-2.0f) + Float32(nan) + Float32(1.0f)));
  // IMA ADPCM, six channels of 16 bits, float of 64 bits: refused.
  folder.WriteFile(FileName(154), wave(Fmt(1, 4, 1).replace(0, 2, Le16(0x11)) + Le16(2) + Le16(505), Pattern(256)));
  folder.WriteFile(FileName(155), wave(Fmt(1, 16, 6), Pattern(24)));
  folder.WriteFile(FileName(156), wave(Fmt(3, 64, 1), Pattern(16)));
  folder.WriteFile(FileName(157), Wave(Pattern(30)));
  // 16-bit stereo, with a torn last frame: the sides are averaged, as a mono buffer plays it.
  folder.WriteFile(FileName(158), Wave(Le16(1000) + Le16(3000) + Le16(static_cast<uint16_t>(-2000)) +
                                           Le16(static_cast<uint16_t>(-4001)) + Le16(7),
                                       2));
  const auto loaded = [&](int16_t number) {
    GSoundData data;
    if (!data.Load(number, false, host)) return std::string("refused");
    return std::string(reinterpret_cast<const char*>(data.GetSamples()), data.GetByteCount());
  };
  EXPECT_EQ(loaded(151), std::string("\x00\x80\x00\x00\x00\x7F", 6));
  // The top 16 bits of each 24-bit sample, 0x1234 and 0xABCD, mixed to (4660 - 21555) / 2; the
  // cut last frame is dropped.
  EXPECT_EQ(loaded(152), Le16(static_cast<uint16_t>(-8447)));
  // (16384 - 32767) / 2 and (0 + 32767) / 2, halves cut toward zero.
  EXPECT_EQ(loaded(153), Le16(static_cast<uint16_t>(-8191)) + Le16(16383));
  EXPECT_EQ(loaded(154), "refused");
  EXPECT_EQ(loaded(155), "refused");
  EXPECT_EQ(loaded(156), "refused");
  EXPECT_EQ(loaded(157), Pattern(30));
  EXPECT_EQ(loaded(158), Le16(2000) + Le16(static_cast<uint16_t>(-3000)));
  GErrorLog::Close();
  const std::string prefix = "Sound " + folder.Program() + "WAV\\0000015";
  EXPECT_EQ(folder.ReadFile("ERRORLOG.TXT"),
            prefix + "1.wav is format 1, 8-bit, 22050 Hz, 1 channel(s); played as 16-bit 44100 Hz\r\n" +
                prefix + "2.wav is format 1, 24-bit, 44100 Hz, 2 channel(s); played as 16-bit 44100 Hz mono\r\n" +
                prefix + "3.wav is format 3, 32-bit, 44100 Hz, 2 channel(s); played as 16-bit 44100 Hz mono\r\n" +
                prefix + "4.wav is format 17, 4-bit, 44100 Hz, 1 channel(s); not played\r\n" +
                prefix + "5.wav is format 1, 16-bit, 44100 Hz, 6 channel(s); not played\r\n" +
                prefix + "6.wav is format 3, 64-bit, 44100 Hz, 1 channel(s); not played\r\n" +
                prefix + "8.wav is format 1, 16-bit, 44100 Hz, 2 channel(s); played as 16-bit 44100 Hz mono\r\n");
}

}  // namespace
