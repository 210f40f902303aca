/*
 * Turns WAV bytes into float clips and clips back into 16-bit PCM bytes. Parse walks the chunks in
 * file order: ParseFormat checks the format chunk and fills a Format, which DecodeSample then uses
 * to read the data chunk sample by sample. Read and Write put file access around Parse and Encode.
 * Failures travel as an empty result with a reason in the error string, and Read turns that reason
 * into a warning.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/core/Log.h"

namespace engine {
namespace {

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatFloat = 3;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

// Built byte by byte, so the little-endian file value comes out right on any host and at any
// alignment.
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Reads four bytes at p, so callers check first that they are there.
bool IsId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

struct Format {
  std::uint16_t kind = 0;  // FormatPcm or FormatFloat once resolved
  int channels = 0;
  int sampleRate = 0;
  int blockAlign = 0;
  int bits = 0;
};

// Needs size readable bytes at p. The result is usable as it stands: a kind and width that
// DecodeSample handles, at least one channel and a block size that is not zero.
std::optional<Format> ParseFormat(const std::uint8_t* p, std::uint32_t size, std::string& error) {
  if (size < 16) {
    error = "the format chunk is too short";
    return std::nullopt;
  }
  Format f;
  f.kind = ReadU16(p);
  f.channels = ReadU16(p + 2);
  f.sampleRate = static_cast<int>(ReadU32(p + 4));
  f.blockAlign = ReadU16(p + 12);
  f.bits = ReadU16(p + 14);
  if (f.kind == FormatExtensible) {
    if (size < 40) {
      error = "the extensible format chunk is too short";
      return std::nullopt;
    }
    // The extensible header keeps the real kind here; from this point both header forms pass the
    // same checks.
    f.kind = ReadU16(p + 24);  // the first two bytes of the sub-format GUID
  }
  const bool pcm = f.kind == FormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  const bool floats = f.kind == FormatFloat && (f.bits == 32 || f.bits == 64);
  if (!pcm && !floats) {
    error = "sample format " + std::to_string(f.kind) + " with " + std::to_string(f.bits) +
            " bits is not read (integer PCM of 8 to 32 bits or 32/64-bit float only)";
    return std::nullopt;
  }
  // Stereo at 16 bits must give 2 * 16 / 8 = 4. Parse divides by this value and steps through the
  // data with it, so a mismatch would read samples from the wrong places.
  if (f.channels < 1 || f.blockAlign != f.channels * f.bits / 8) {
    error = "the format chunk's block size does not match its channels and bits";
    return std::nullopt;
  }
  return f;
}

float DecodeSample(const std::uint8_t* p, const Format& f) {
  if (f.kind == FormatFloat) {
    if (f.bits == 32) {
      float v;
      const std::uint32_t u = ReadU32(p);
      // Copies the bits unchanged; a cast would convert the integer's value instead.
      std::memcpy(&v, &u, sizeof v);
      return v;
    }
    const std::uint64_t u = static_cast<std::uint64_t>(ReadU32(p)) | static_cast<std::uint64_t>(ReadU32(p + 4)) << 32;
    double v;
    std::memcpy(&v, &u, sizeof v);
    return static_cast<float>(v);
  }
  switch (f.bits) {
    // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives 0.9921875.
    case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    // The signed cast comes before the scaling, so 0x8000 is -32768 and gives -1.
    case 16: return static_cast<float>(static_cast<std::int16_t>(ReadU16(p))) / 32768.0f;
    case 24: {
      std::int32_t v = p[0] | p[1] << 8 | p[2] << 16;
      // Extends the sign from bit 23: 0xFFFFFF is 16777215, and less 16777216 it is -1.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0f;
    }
    // Only 32 bits arrive here, since ParseFormat lets no other width through.
    default: return static_cast<float>(static_cast<std::int32_t>(ReadU32(p))) / 2147483648.0f;
  }
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutId(std::vector<std::uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}

}  // namespace

std::shared_ptr<const AudioClip> WavFile::Parse(std::span<const std::uint8_t> bytes, std::string name,
                                                std::string& error) {
  // The length test comes first, so the two id checks stay inside the buffer.
  if (bytes.size() < 12 || !IsId(bytes.data(), "RIFF") || !IsId(bytes.data() + 8, "WAVE")) {
    error = "not a WAV file (no RIFF/WAVE header)";
    return nullptr;
  }
  std::optional<Format> format;
  std::size_t at = 12;
  // A whole chunk header must fit, which also keeps the subtraction for left from going below
  // zero.
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + at;
    const std::uint32_t size = ReadU32(chunk + 4);
    const std::size_t left = bytes.size() - at - 8;
    if (IsId(chunk, "fmt ")) {
      // A cut-off format chunk ends the walk, and the message after the loop gives the reason.
      if (size > left) break;
      format = ParseFormat(chunk + 8, size, error);
      if (!format) return nullptr;
    } else if (IsId(chunk, "data")) {
      // Samples cannot be decoded before their layout is known, so the order of the two chunks
      // matters.
      if (!format) {
        error = "the data chunk comes before the format chunk";
        return nullptr;
      }
      if (size > left) {
        error = "the data chunk is cut short (" + std::to_string(left) + " of " + std::to_string(size) + " bytes)";
        return nullptr;
      }
      // With 4-byte blocks, 10 bytes of data give 2 frames.
      const int frames = static_cast<int>(size / static_cast<std::uint32_t>(format->blockAlign));  // a partial last frame is dropped
      const int width = format->bits / 8;
      std::vector<float> samples;
      samples.reserve(static_cast<std::size_t>(frames) * static_cast<std::size_t>(format->channels));
      for (int frame = 0; frame < frames; ++frame) {
        const std::uint8_t* p = chunk + 8 + static_cast<std::size_t>(frame) * static_cast<std::size_t>(format->blockAlign);
        for (int c = 0; c < format->channels; ++c) samples.push_back(DecodeSample(p + c * width, *format));
      }
      // The first data chunk decides the result; whatever follows it is not looked at.
      return AudioClip::Create(std::move(name), format->channels, format->sampleRate, std::move(samples), error);
    }
    // A chunk of 5 bytes moves on by 8 + 5 + 1 = 14. Widening the size first keeps the sum out of
    // 32-bit arithmetic.
    at += 8 + static_cast<std::size_t>(size) + (size & 1u);  // chunks are padded to even sizes
  }
  error = format ? "there is no data chunk" : "there is no complete format chunk";
  return nullptr;
}

std::shared_ptr<const AudioClip> WavFile::Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string error;
  std::shared_ptr<const AudioClip> clip;
  if (!in) {
    error = "it cannot be opened";
  } else {
    // Stream buffer iterators take the bytes raw, without skipping whitespace as formatted reads
    // do.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
      error = "it cannot be read";
    } else {
      clip = Parse(bytes, file.stem().string(), error);
    }
  }
  // Opening, reading and parsing failures all meet here, so each failed call logs one warning.
  if (!clip) Log::Warning("Sound file '" + file.string() + "' is not loaded: " + error + ".");
  return clip;
}

std::vector<std::uint8_t> WavFile::Encode(const AudioClip& clip) {
  const auto channels = static_cast<std::uint16_t>(clip.Channels());
  const auto rate = static_cast<std::uint32_t>(clip.SampleRate());
  const auto dataBytes = static_cast<std::uint32_t>(clip.Samples().size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes + 1);
  PutId(out, "RIFF");
  // Counts what follows the first 8 bytes: 4 for the form id, 24 for the format chunk and 8 for
  // the data header. 100 samples make 200 data bytes and a value of 236.
  PutU32(out, 36 + dataBytes + (dataBytes & 1u));
  PutId(out, "WAVE");
  PutId(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, FormatPcm);
  PutU16(out, channels);
  PutU32(out, rate);
  // Bytes per second: 48000 Hz in stereo gives 192000.
  PutU32(out, rate * channels * 2);
  PutU16(out, static_cast<std::uint16_t>(channels * 2));
  PutU16(out, 16);
  PutId(out, "data");
  PutU32(out, dataBytes);
  for (float s : clip.Samples()) {
    // The reader's scale (1/32768), so samples read back as written; only +1 is one step short.
    const long v = std::clamp(std::lround(static_cast<double>(s) * 32768.0), -32768L, 32767L);
    // Going through the signed type keeps the two's complement bits: -1 is stored as FF FF.
    PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  return out;
}

bool WavFile::Write(const AudioClip& clip, const std::filesystem::path& file, std::string& error) {
  const std::vector<std::uint8_t> bytes = Encode(clip);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushed before the last check, so an error in writing out buffered bytes is still reported. A
  // failed open or write reaches the same check.
  if (out) out.flush();
  if (!out) {
    error = "'" + file.string() + "' cannot be written";
    return false;
  }
  return true;
}

}  // namespace engine
