// Copies that never replace: several starts seeding one folder at the same moment.
#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/file_copy.h"
#include "tests/support/temp_folder.h"

using testing_support::TempFolder;

namespace {

namespace fs = std::filesystem;

constexpr int kSeeders = 4;
constexpr int kRounds = 40;

// In each round every seeder copies the default to one missing (or empty) name at once: each is
// told the file is copied or already there, and one whole copy stays, with nothing beside it.
TEST(FileCopy, SeedersRacingForOneNameAllSucceed) {
    const std::string text = "[VIDEO]\nWIDTH=1280\nHEIGHT=720\n";
    for (const os::CopyPlacement placement :
         {os::CopyPlacement::Any, os::CopyPlacement::NoHardLinks, os::CopyPlacement::NoHardLinksNorExclusiveRename}) {
        SCOPED_TRACE(static_cast<int>(placement));
        TempFolder folder;
        folder.write("defaults/video.ini", text);
        fs::create_directories(folder.path() / "user");
        os::setCopyPlacementForTests(placement);
        for (int round = 0; round < kRounds; ++round) {
            fs::remove(folder.path() / "user/video.ini");
            // Every other round an empty file stands there, as an interrupted copy leaves it.
            if (round % 2 == 1) folder.write("user/video.ini", "");
            std::vector<os::CopyResult> results(kSeeders, os::CopyResult::Failed);
            std::barrier start(kSeeders);
            std::vector<std::jthread> seeders;
            for (int i = 0; i < kSeeders; ++i)
                seeders.emplace_back([&, i] {
                    start.arrive_and_wait();
                    results[i] = os::copyFileIfMissing(L"defaults/video.ini", L"user/video.ini");
                });
            seeders.clear();
            for (const os::CopyResult result : results) EXPECT_NE(result, os::CopyResult::Failed) << "round " << round;
            ASSERT_EQ(folder.read("user/video.ini"), text) << "round " << round;
            ASSERT_EQ(std::distance(fs::directory_iterator(folder.path() / "user"), fs::directory_iterator()), 1)
                << "round " << round;
        }
        os::setCopyPlacementForTests(os::CopyPlacement::Any);
    }
}

}  // namespace
