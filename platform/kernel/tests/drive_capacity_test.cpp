// Drives of a fixed size: a diskette's folder reports its capacity and
// what its files leave free.
#include <gtest/gtest.h>

#include <filesystem>

#include "session_fixture.h"
#include "win16.h"
#include "win16/faults.h"

namespace {

class DriveCapacityTest : public win16::testing::SessionTest {};

TEST_F(DriveCapacityTest, ADisketteReportsItsSizeAndWhatIsLeft) {
  std::filesystem::create_directories(session.Root() + "/a");
  win16::dos::MapDrive('A', session.Root() + "/a");
  const DWORD sizes[] = {368640, 737280, 1228800, 1474560};
  for (DWORD size : sizes) {
    SCOPED_TRACE(size);
    win16::dos::SetDriveCapacity('A', size);
    win16::dos::DiskFree info{};
    ASSERT_EQ(win16::dos::GetDiskFree(1, &info), 0);
    EXPECT_EQ(DWORD(info.totalClusters) * info.sectorsPerCluster * info.bytesPerSector, size);
    EXPECT_EQ(win16::dos::FreeBytes('A'), size);
  }
  session.WriteFile("A:\\SUB\\FILE.BIN", std::string(2000, 'x'));
  EXPECT_EQ(win16::dos::FreeBytes('A'), (1474560 - 2000) / 512 * 512);
  // A full diskette has nothing free, and a new mapping has the host's figures.
  win16::dos::SetDriveCapacity('A', 1000);
  EXPECT_EQ(win16::dos::FreeBytes('A'), 0u);
  win16::dos::MapDrive('A', session.Root() + "/a");
  EXPECT_EQ(win16::dos::DriveCapacity('A'), 0u);
  EXPECT_GT(win16::dos::FreeBytes('A'), 1474560u);
}

}  // namespace
