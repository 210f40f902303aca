// Sudden death while saving: a child process plays and saves in a loop through the game's own
// save path (the hub, DataManager, the stored settings and their file) and is killed with SIGKILL
// at random moments. After every kill the settings file must load cleanly and hold the record of
// the last save begun or of the one before it, whole.
//
// TETHLINE_KILL_ROUNDS sets the number of kills (200 by default), for longer runs by hand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "platform/core/Log.h"
#include "save/DataManager.h"
#include "support/HubScene.h"
#include "support/TempFolder.h"

namespace tethline {
namespace {

namespace fs = std::filesystem;

// Shared between the test and its child: the level whose save the child has begun.
struct Progress {
  std::atomic<int> attempt{-1};
};

// What the child's saves hold after `wins` won levels from a first launch: the level, 30 coins a
// level, the sound switch flipped with every level. A record holding anything else is damaged.
GameData AfterWins(int wins) {
  GameData data = GameData::FirstLaunch();
  data.currentLevelNumber = wins;
  data.currentMoney = 30 * wins;
  data.isSoundOn = wins % 2 == 1;
  return data;
}

int Rounds() {
  const char* value = std::getenv("TETHLINE_KILL_ROUNDS");
  const int rounds = value != nullptr ? std::atoi(value) : 0;
  return rounds > 0 ? rounds : 200;
}

// The child: starts the game's hub on the settings file and wins level after level, every win
// written to the file by the end-of-frame flush; one byte down the pipe after each. Never returns.
[[noreturn]] void PlayAndSave(const fs::path& folder, Progress& progress, int pipeOut) {
  // The hub's fixture assets go under the test's folder, so the killed child leaves nothing behind.
  ::setenv("TMPDIR", folder.c_str(), 1);
  engine::LogCapture quiet;
  testing::HubOptions options;
  options.settingsFile = folder / "prefs.json";
  testing::HubScene s(options);
  s.Start();  // loads the record (or stores the first-launch one) and flushes
  const pid_t parent = ::getppid();
  for (int i = 0; i < 1'000'000 && ::getppid() == parent; ++i) {
    const int next = s.dataManager->GameData().currentLevelNumber + 1;
    progress.attempt.store(next);
    s.hub->RestartLevel(false);
    s.hub->StartLevel();
    s.hub->EndLevel(true);
    s.dataManager->SetSound(next % 2 == 1);
    s.Frames(1);
    const char saved = 1;
    if (::write(pipeOut, &saved, 1) != 1) break;
  }
  ::_exit(3);
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    void* shared = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    progress = new (shared) Progress();
  }
  void TearDown() override {
    if (progress != nullptr) ::munmap(progress, sizeof(Progress));
  }

  engine::TempFolder _folder;
  const fs::path& folder = _folder.Path();
  Progress* progress = nullptr;
};

TEST_F(KillTest, EveryKillLeavesTheLastRecordSavedOrTheOneBefore) {
  const int rounds = Rounds();
  std::mt19937 random(15);
  int onDisk = -1;  // wins in the file; -1 while no save has reached it
  int kills = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    progress->attempt.store(-1);
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeEnds[0]);
      PlayAndSave(folder, *progress, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);

    // The moment: after a few saves (none: while the game starts), then a little more.
    const int saves = std::uniform_int_distribution<int>(0, 3)(random);
    bool alive = true;
    for (int i = 0; i < saves && alive; ++i) {
      char byte;
      alive = ::read(pipeEnds[0], &byte, 1) == 1;
    }
    ::usleep(std::uniform_int_distribution<unsigned>(0, 4000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(pipeEnds[0]);
    ASSERT_TRUE(alive && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended on its own (status " << status << ")";
    ++kills;

    const int attempt = progress->attempt.load();
    const fs::path file = folder / "prefs.json";
    if (!fs::exists(file)) {
      ASSERT_EQ(onDisk, -1) << "the settings file went away";
      continue;
    }
    engine::LogCapture capture;
    engine::StoredSettings stored(file);
    ASSERT_EQ(capture.Count(engine::LogLevel::Warning), 0) << capture.Texts(engine::LogLevel::Warning)[0];
    GameData record;
    std::string error;
    ASSERT_TRUE(engine::json::TryFromText(stored.GetString("GAME_DATA_KEY"), record, &error)) << error;
    const int wins = record.currentLevelNumber;
    ASSERT_EQ(record, AfterWins(wins)) << "a damaged record";
    if (attempt < 0) {
      // Killed before the first save of this run: the file is as the last run left it, or the
      // first-launch record.
      ASSERT_EQ(wins, std::max(onDisk, 0));
    } else {
      ASSERT_TRUE(wins == attempt || wins == attempt - 1) << wins << " in the file, save of " << attempt << " begun";
      ASSERT_GE(wins, onDisk);
    }
    onDisk = wins;
  }
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().string().find(".bad"), std::string::npos) << "a damaged file was found: " << entry.path();
    // A kill mid-write leaves a temporary file; every start (the checks above load the file too)
    // takes away those of writers that are gone.
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
  }
  EXPECT_EQ(kills, rounds);
  EXPECT_GT(onDisk, 0);  // saves did reach the file
  std::cout << "[ figures  ] " << kills << " kills survived, " << onDisk << " wins saved in all\n";
}

}  // namespace
}  // namespace tethline
