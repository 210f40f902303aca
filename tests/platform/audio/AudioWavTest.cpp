// WAV files: the sample forms sound tools write read back to the same values, other chunks are
// skipped, broken files are refused with a reason, and a written clip reads back.
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as WAV stores its numbers; bits above the lowest 16 are dropped.
void U16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Shifting makes the byte order independent of the host: 8000 (0x1F40) becomes 40 1F 00 00.
void U32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters, so shorter names need trailing spaces, as in "fmt ". A literal
// of fewer than three characters would be read past its end.
void Id(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }
// The size field holds the length without the padding: three data bytes are written as size 3
// followed by four bytes.
void Chunk(Bytes& b, const char* id, const Bytes& data) {
  Id(b, id);
  U32(b, static_cast<std::uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() % 2) b.push_back(0);  // padded to an even size
}

// Cases fill the leading fields in order and leave the rest at these defaults, so the order of the
// fields matters to every initializer below.
struct Format {
  unsigned tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible
  unsigned channels = 1;
  std::uint32_t rate = 8000;
  unsigned bits = 16;
  unsigned subFormat = 1;  // extensible only
};
// Byte rate and block size follow from the other fields: 16-bit stereo at 8000 gives 32000 bytes a
// second and blocks of 4. The plain form is 16 bytes long. The extensible form adds a length field
// of 22, which counts what follows it: 2 + 4 + 2 + 14.
Bytes FormatChunk(const Format& f) {
  Bytes b;
  U16(b, f.tag);
  U16(b, f.channels);
  U32(b, f.rate);
  U32(b, f.rate * f.channels * f.bits / 8);
  U16(b, f.channels * f.bits / 8);
  U16(b, f.bits);
  if (f.tag == 0xFFFE) {
    U16(b, 22);
    U16(b, f.bits);
    U32(b, 0);
    U16(b, f.subFormat);
    const std::uint8_t guid[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), guid, guid + 14);
  }
  return b;
}
// The outer size counts "WAVE" and the chunks but not the eight bytes before them. Chunks are
// written in the order given, so a test can leave one out or put it in an unusual place.
Bytes Riff(const std::vector<std::pair<const char*, Bytes>>& chunks) {
  Bytes body;
  Id(body, "WAVE");
  for (const auto& [id, data] : chunks) Chunk(body, id, data);
  Bytes b;
  Id(b, "RIFF");
  U32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
// memcpy takes the float's bits without breaking the aliasing rules, and U32 then writes them low
// byte first.
Bytes Floats(const std::vector<float>& values) {
  Bytes b;
  for (float v : values) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(b, u);
  }
  return b;
}
// The low half goes first, so the two 32-bit writes form one little-endian 64-bit value.
Bytes Doubles(const std::vector<double>& values) {
  Bytes b;
  for (double v : values) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    U32(b, static_cast<std::uint32_t>(u));
    U32(b, static_cast<std::uint32_t>(u >> 32));
  }
  return b;
}

TEST(AudioWavTest, EveryReadableFormatGivesTheSameSamples) {
  struct Case {
    const char* name;
    Format format;
    Bytes data;
    std::vector<float> expected;
    bool extraChunks = false;
  };
  // Integer samples are divided by half their range. 8-bit ones are centred on 128, so 192 gives
  // (192 - 128) / 128 = 0.5; 16-bit 0x4000 gives 16384 / 32768 = 0.5. The 24-bit bytes 00 00 C0
  // need their sign extended to become -0.5. In the partial case six bytes hold one whole 4-byte
  // frame, and the two left over are dropped.
  const Case cases[] = {
      {"8-bit unsigned", {1, 1, 8000, 8}, {128, 192, 64, 255}, {0.0f, 0.5f, -0.5f, 127.0f / 128}},
      {"16-bit", {1, 1, 8000, 16}, {0x00, 0x00, 0x00, 0x40, 0x00, 0xC0, 0x00, 0x80}, {0.0f, 0.5f, -0.5f, -1.0f}},
      {"24-bit", {1, 1, 8000, 24}, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0, 0xFF, 0xFF, 0x7F}, {0.5f, -0.5f, 8388607.0f / 8388608}},
      {"32-bit", {1, 1, 8000, 32}, {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xE0}, {0.5f, -0.25f}},
      {"32-bit float", {3, 1, 8000, 32}, Floats({0.25f, -0.75f, 2.0f}), {0.25f, -0.75f, 1.0f}},  // kept within -1..1
      {"64-bit float", {3, 1, 8000, 64}, Doubles({0.125, -0.5}), {0.125f, -0.5f}},
      {"stereo 16-bit", {1, 2, 8000, 16}, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0xE0}, {0.5f, -0.5f, 0.25f, -0.25f}},
      {"extensible 16-bit", {0xFFFE, 1, 8000, 16, 1}, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
      {"extensible float", {0xFFFE, 1, 8000, 32, 3}, Floats({0.75f}), {0.75f}},
      {"a partial last frame", {1, 2, 8000, 16}, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20}, {0.5f, -0.5f}},
      {"chunks around, one of odd size", {1, 1, 22050, 16}, {0x00, 0x40}, {0.5f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The LIST chunk has three bytes, so a reader that forgets the padding byte looks for "fmt "
    // one byte too early.
    const Bytes bytes = c.extraChunks ? Riff({{"LIST", {1, 2, 3}}, {"fmt ", FormatChunk(c.format)}, {"fact", {0, 0, 0, 0}},
                                             {"data", c.data}, {"cue ", {9}}})
                                      : Riff({{"fmt ", FormatChunk(c.format)}, {"data", c.data}});
    std::string error;
    const auto clip = WavFile::Parse(bytes, "clip", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Channels(), static_cast<int>(c.format.channels));
    EXPECT_EQ(clip->SampleRate(), static_cast<int>(c.format.rate));
    // The sizes must match before the loop, which indexes both lists.
    ASSERT_EQ(clip->Samples().size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(clip->Samples()[i], c.expected[i]) << i;
  }
}

TEST(AudioWavTest, ABrokenFileIsRefusedWithItsReason) {
  const Bytes pcm = FormatChunk({1, 1, 8000, 16});
  Bytes cut = Riff({{"fmt ", pcm}, {"data", {0, 0, 0, 0}}});
  // The data chunk still claims four bytes, but only two are left.
  cut.resize(cut.size() - 2);
  Bytes notWave = Riff({{"fmt ", pcm}, {"data", {0, 0}}});
  // Offset 8 is the form name, right after "RIFF" and the size, so only the kind of RIFF file
  // changes.
  std::memcpy(notWave.data() + 8, "AVI ", 4);
  Bytes shortFormat = pcm;
  // Fourteen bytes end just before the field for bits per sample.
  shortFormat.resize(14);
  Bytes badAlign = pcm;
  // Byte 12 is the low byte of the block size, which is 2 for 16-bit mono. The case using it has
  // three data bytes, a whole block of the wrong size.
  badAlign[12] = 3;
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;  // a part of the error
  };
  const Case cases[] = {
      {"empty", {}, "not a WAV file"},
      {"another RIFF file", notWave, "not a WAV file"},
      {"no format", Riff({{"data", {0, 0}}}), "before the format chunk"},
      {"no data", Riff({{"fmt ", pcm}}), "no data chunk"},
      {"data cut short", cut, "cut short"},
      {"short format chunk", Riff({{"fmt ", shortFormat}, {"data", {0, 0}}}), "too short"},
      {"12-bit", Riff({{"fmt ", FormatChunk({1, 1, 8000, 12})}, {"data", {0, 0}}}), "12 bits"},
      {"compressed", Riff({{"fmt ", FormatChunk({2, 1, 8000, 16})}, {"data", {0, 0}}}), "sample format 2"},
      {"block size", Riff({{"fmt ", badAlign}, {"data", {0, 0, 0}}}), "block size"},
      {"three channels", Riff({{"fmt ", FormatChunk({1, 3, 8000, 16})}, {"data", Bytes(6, 0)}}), "3 channels"},
      {"sample rate 0", Riff({{"fmt ", FormatChunk({1, 1, 0, 16})}, {"data", {0, 0}}}), "sample rate"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(WavFile::Parse(c.bytes, "clip", error), nullptr) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(AudioWavTest, AWrittenClipReadsBackFromItsFile) {
  const TempFolder folder;
  std::vector<float> samples;
  // i % 21 - 10 runs from -10 to 10, so the samples step by 0.1 through the whole range, both ends
  // included.
  for (int i = 0; i < 101; ++i) samples.push_back(static_cast<float>(i % 21 - 10) / 10.0f);
  std::string error;
  const auto clip = AudioClip::Create("chirp", 1, 44100, samples, error);
  ASSERT_NE(clip, nullptr);
  ASSERT_TRUE(WavFile::Write(*clip, folder / "chirp.wav", error)) << error;
  // The header is 12 bytes for RIFF and WAVE, 24 for the format chunk and 8 before the data. With
  // 16-bit samples, 101 of them make 44 + 202 = 246 bytes.
  EXPECT_EQ(std::filesystem::file_size(folder / "chirp.wav"), 44u + 2u * samples.size());

  LogCapture capture;
  const auto back = WavFile::Read(folder / "chirp.wav");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Name(), "chirp");
  EXPECT_EQ(back->SampleRate(), 44100);
  ASSERT_EQ(back->Frames(), clip->Frames());
  // The largest 16-bit sample is 32767, so 1.0 comes back as 32767 / 32768, a whole step lower;
  // that sets the tolerance.
  for (int i = 0; i < clip->Frames(); ++i) EXPECT_NEAR(back->Sample(i, 0), clip->Sample(i, 0), 1.0f / 32768) << i;  // half a step, one at +1
  EXPECT_TRUE(capture.Entries().empty());

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // read.
  std::ofstream(folder / "noise.wav") << "not a sound";
  EXPECT_EQ(WavFile::Read(folder / "noise.wav"), nullptr);
  EXPECT_EQ(WavFile::Read(folder / "missing.wav"), nullptr);
  ASSERT_EQ(capture.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "noise.wav' is not loaded: not a WAV file"));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "missing.wav' is not loaded: it cannot be opened"));
  EXPECT_FALSE(WavFile::Write(*clip, folder / "no-such-folder" / "x.wav", error));
}

}  // namespace
}  // namespace engine
