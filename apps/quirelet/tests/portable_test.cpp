/*
 * Checks how a marker file beside the program turns portable mode on, and what detection reports
 * when the data folder can't be used. Each test lays out real files in its own scratch folder
 * before it calls detection, because the result depends on what is on disk at that moment. A
 * usable folder gives a data folder and no failure; a blocked one gives a failure and no data
 * folder.
 */
#include "portable.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

TEST(Portable, MarkersAreFilesLookedForInOrder) {
  const ui::testing::ScratchFolder scratch;
  const auto& folder = scratch.path();
  EXPECT_FALSE(find_portable_marker(folder).has_value());
  std::filesystem::create_directory(folder / "portable.txt");  // a folder does not count
  // The temporary stream creates an empty file and closes it within the statement, so the marker
  // counts by its existence alone.
  std::ofstream(folder / "Vellumor.portable");
  EXPECT_EQ(find_portable_marker(folder), folder / "Vellumor.portable");
  // The folder has to go first, or the stream below could not create a file of the same name.
  std::filesystem::remove(folder / "portable.txt");
  std::ofstream(folder / "portable.txt");
  // Both markers are files now, so this shows that portable.txt is preferred.
  EXPECT_EQ(find_portable_marker(folder), folder / "portable.txt");
}

TEST(Portable, AMarkerMakesAWritableDataFolderBesideTheProgram) {
  const ui::testing::ScratchFolder scratch;
  EXPECT_FALSE(detect_portable(scratch.path()).data_folder.has_value());
  // An unknown program folder means no portable mode, not a failure.
  EXPECT_FALSE(detect_portable(std::nullopt).failure.has_value());
  std::ofstream(scratch.path() / "portable.txt");
  std::filesystem::create_directory(scratch.path() / "VellumorData");
  // Detection must cope with a probe file that already exists, and must remove it as well.
  std::ofstream(scratch.path() / "VellumorData" / ".write-test") << "left by an earlier run";
  const PortableState state = detect_portable(scratch.path());
  EXPECT_EQ(state.data_folder, scratch.path() / "VellumorData");
  EXPECT_FALSE(state.failure.has_value());
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "VellumorData" / ".write-test"));
  EXPECT_EQ(settings_folder(state), state.data_folder);
}

TEST(Portable, AnUnwritableDataFolderTurnsPortableModeOff) {
  // Permission bits don't stop root, so the folder below would count as writable.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  const ui::testing::ScratchFolder scratch;
  std::ofstream(scratch.path() / "Vellumor.portable");
  const auto data = scratch.path() / "VellumorData";
  std::filesystem::create_directory(data);
  ::chmod(data.c_str(), 0555);
  // The folder is read-only just for this call; its permissions come back before the first ASSERT,
  // which could leave the test early.
  const PortableState state = detect_portable(scratch.path());
  ::chmod(data.c_str(), 0755);
  EXPECT_FALSE(state.data_folder.has_value());
  ASSERT_TRUE(state.failure.has_value());
  EXPECT_EQ(state.failure->marker, scratch.path() / "Vellumor.portable");
  EXPECT_EQ(state.failure->folder, data);
  EXPECT_FALSE(state.failure->error.empty());
}

TEST(Portable, AFileInTheWayOfTheDataFolderTurnsPortableModeOff) {
  const ui::testing::ScratchFolder scratch;
  std::ofstream(scratch.path() / "portable.txt");
  std::ofstream(scratch.path() / "VellumorData") << "a file, not a folder";
  const PortableState state = detect_portable(scratch.path());
  EXPECT_FALSE(state.data_folder.has_value());
  ASSERT_TRUE(state.failure.has_value());
  EXPECT_EQ(state.failure->folder, scratch.path() / "VellumorData");
}

// A folder name that is not UTF-8 shows the replacement character where its bad byte is; the
// rest of both paths and the error in brackets stand as the file system gives them.
TEST(Portable, TheRefusalNoticeShowsBothPathsAndTheError) {
  const ui::testing::ScratchFolder scratch;
  // The byte 0xFF never occurs in UTF-8, yet Linux accepts it in a file name.
  const auto program = scratch.path() / "install\xff";
  std::filesystem::create_directory(program);
  std::ofstream(program / "portable.txt");
  std::ofstream(program / "VellumorData") << "a file, not a folder";
  const PortableState state = detect_portable(program);
  ASSERT_TRUE(state.failure.has_value());
  const std::string shown = scratch.path().string() + "/install\uFFFD";
  EXPECT_EQ(portable_notice_text(*state.failure), "portable mode is off: " + shown + "/portable.txt was found, but " +
                                                      shown + "/VellumorData can't be written (" +
                                                      state.failure->error +
                                                      "); settings are kept in the user folder instead");
  // The expected text is built from this same error, so empty brackets would have matched above.
  EXPECT_FALSE(state.failure->error.empty());
}

}  // namespace
}  // namespace quirelet::gui
