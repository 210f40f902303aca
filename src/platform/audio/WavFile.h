#pragma once
// WAV files to and from clips. Reads the PCM forms sound tools write: 8-bit unsigned, 16, 24 and
// 32-bit signed integers, 32 and 64-bit floats, mono or stereo, with the plain or the extensible
// format header; other chunks are skipped. Writes 16-bit PCM.
//
//   WavFile::Read(file)                   the clip named after the file's stem, or nullptr with one
//                                         warning naming the file and the reason
//   WavFile::Parse(bytes, name, error)    the same from bytes in memory; nullptr and the reason
//   WavFile::Encode(clip)                 the bytes of a 16-bit PCM file
//   WavFile::Write(clip, file, error)     false and the reason when the file cannot be written

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine {

class WavFile {
 public:
  static std::shared_ptr<const AudioClip> Read(const std::filesystem::path& file);
  static std::shared_ptr<const AudioClip> Parse(std::span<const std::uint8_t> bytes, std::string name,
                                                std::string& error);
  static std::vector<std::uint8_t> Encode(const AudioClip& clip);
  static bool Write(const AudioClip& clip, const std::filesystem::path& file, std::string& error);
};

}  // namespace engine
