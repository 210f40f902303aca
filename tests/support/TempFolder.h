#pragma once
// A fresh folder under the system temp folder for one test, removed with everything in it when
// the test ends. The name holds the process id and the test's name, so parallel runs do not meet.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace engine {

class TempFolder {
 public:
  TempFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("tethline-") + std::to_string(::getpid()) + "-" + test->test_suite_name() +
                       "-" + test->name();
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised test names
    }
    _path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return _path; }
  std::filesystem::path operator/(const std::string& name) const { return _path / name; }

 private:
  std::filesystem::path _path;
};

}  // namespace engine
