// Pinned folders: which texts can be pinned, the notices of pinning, where a folder is said to
// live, and the background listing of real folders on disk.
#include "home/home_folders.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "home/home_folder_scans.hpp"
#include "home/home_recent.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

namespace fs = std::filesystem;

// A text is trimmed of blanks and of trailing slashes, yet "/" and "//" stay as they are. The
// limit is 4096 bytes: a slash with 4095 letters passes, one letter more is refused. The text with
// a zero byte is built with an explicit length of 8, since a plain literal would end at "/srv/a".
TEST(PinnedFolders, NormalizingRefusesWhatIsNotAnAbsoluteFolder) {
  const struct {
    std::string text;
    std::optional<std::string> pinned;
  } cases[] = {
      {" /srv/Scans/ ", "/srv/Scans"},
      {"/srv/Scans///", "/srv/Scans"},
      {"/", "/"},
      {"//", "//"},
      {"Scans", std::nullopt},
      {"./Scans", std::nullopt},
      {"  ", std::nullopt},
      {std::string("/srv/a\0b", 8), std::nullopt},
      {"/" + std::string(4095, 'x'), "/" + std::string(4095, 'x')},
      {"/" + std::string(4096, 'x'), std::nullopt},
  };
  // Only the first 20 characters go into the failure message, so the cases of 4096 bytes and more
  // stay readable.
  for (const auto& c : cases) EXPECT_EQ(normalize_pinned_folder(c.text), c.pinned) << c.text.substr(0, 20);
}

// The steps share one list, so their order matters: "/srv/Scans/" counts as a duplicate only
// because the step before it pinned "/srv/Scans". The flag stays true for a duplicate, so it tells
// that the folder is in the list, not that it was added just now.
TEST(PinnedFolders, PinningReportsEveryOutcome) {
  std::vector<std::string> folders;
  const struct {
    const char* text;
    bool pinned;
    const char* notice;
  } steps[] = {
      {"Scans", false, "Choose a folder on this computer to pin"},
      {"/srv/Scans", true, "Pinned Scans to Home"},
      {"/srv/Scans/", true, "Scans is already pinned to Home"},
      {"/srv/scans", true, "Pinned scans to Home"},  // no case folding
      {"/", true, "Pinned / to Home"},
  };
  for (const auto& s : steps) {
    const PinOutcome outcome = pin_folder_to(folders, s.text);
    EXPECT_EQ(outcome.pinned, s.pinned) << s.text;
    EXPECT_EQ(outcome.notice, s.notice) << s.text;
  }
  EXPECT_EQ(folders, (std::vector<std::string>{"/srv/Scans", "/srv/scans", "/"}));
  // Three folders are in the list already, so these five fill it to exactly eight.
  for (int i = 0; i < 5; ++i) (void)pin_folder_to(folders, "/f" + std::to_string(i));
  ASSERT_EQ(folders.size(), 8u);
  EXPECT_EQ(pin_folder_to(folders, "/ninth").notice, "You can pin up to 8 folders. Unpin one first.");
  // The duplicate test comes before the limit.
  EXPECT_EQ(pin_folder_to(folders, "/f2").notice, "f2 is already pinned to Home");
  EXPECT_EQ(folders.size(), 8u);
}

// The label names the folder's parent, not the folder: "/home/u/Documents/Work/Scans" loses the
// home part and its own name and leaves Documents and Work. The home prefix is matched by case,
// and without a home the parent is written whole.
TEST(PinnedFolders, LocationLinesRelativeToHomeAndCloudProviders) {
  const std::optional<std::string_view> home = "/home/u";
  const struct {
    const char* path;
    std::optional<std::string_view> home;
    const char* shown;
  } cases[] = {
      {"/home/u/Scans", home, "~"},
      {"/home/u/Documents/Work/Scans", home, "Documents \u203A Work"},
      {"/srv/Scans", home, "/srv"},
      {"/Scans", home, "/"},
      {"/", home, "/"},
      {"/home/U/Scans", home, "/home/U"},
      {"/home/u/Documents/Scans", std::nullopt, "/home/u/Documents"},
      {"/home/u/Library/CloudStorage/GoogleDrive-Work/My Drive/Scans", home,
       "Google Drive \u00B7 Work \u203A My Drive"},
      {"/home/u/Library/CloudStorage/Dropbox/Scans", home, "Dropbox"},
      {"/home/u/Library/Mobile Documents/com~apple~CloudDocs/Scans", home, "iCloud Drive"},
  };
  for (const auto& c : cases) EXPECT_EQ(folder_location_label(c.path, c.home), c.shown) << c.path;
  // The part after the first dash names the account. SharePoint needs a library name after
  // "SharedLibraries"; without one that word is itself the account. The "-2" of "Box-Team-2" is
  // dropped, and 40 letters are cut to 31 plus an ellipsis, 32 characters in all.
  const struct {
    std::string name;
    std::string label;
  } providers[] = {
      {"OneDrive-Personal", "OneDrive \u00B7 Personal"},
      {"OneDrive-SharedLibraries-Sales", "SharePoint \u00B7 Sales"},
      {"OneDrive-SharedLibraries", "OneDrive \u00B7 SharedLibraries"},
      {"Box-Team-2", "Box \u00B7 Team"},
      {"Box-" + std::string(40, 'a'), "Box \u00B7 " + std::string(31, 'a') + "\u2026"},
  };
  for (const auto& p : providers) EXPECT_EQ(cloud_provider_label(p.name), p.label) << p.name;
  EXPECT_EQ(folder_display_name("/srv/Scans"), "Scans");
  EXPECT_EQ(folder_display_name("/"), "/");
}

// One moment for every file of a test, so that equal ages are equal times.
const fs::file_time_type kNow = fs::file_time_type::clock::now();

// The parent folder must exist. The stream is a temporary that closes at the end of its statement,
// so the age is set after the last write; a later flush would make the file new again.
void touch(const fs::path& file, int seconds_old) {
  std::ofstream(file) << "%PDF-1.4\n" << file.filename().string();
  fs::last_write_time(file, kNow - std::chrono::seconds(seconds_old));
}

TEST(FolderScan, ListsTheNewestPdfsOfOneFolderLevel) {
  const ui::testing::ScratchFolder scratch;
  const fs::path folder = scratch.path() / "scans";
  // A folder whose name ends in .pdf must not be listed as a file.
  fs::create_directories(folder / "Old.pdf");
  fs::create_directories(folder / "sub");
  // These are newer than every file that should be listed, so one let in by mistake would show up
  // at the head of the list.
  for (const char* name : {".scan.pdf", "notes.pdf.bak", "pdf", "sub/inner.pdf"}) touch(folder / name, 10);
  touch(folder / "Report.PDF", 30);
  touch(folder / "scan.Pdf", 20);
  for (const char* name : {"b.pdf", "B.pdf", "a.pdf"}) touch(folder / name, 100);
  fs::create_symlink(folder / "Report.PDF", folder / "link.pdf");
  // The target never exists, so this link has no file to list and is left out of the total as
  // well.
  fs::create_symlink(folder / "gone.pdf", folder / "dangling.pdf");
  const FolderScan scan = scan_folder(folder.string());
  EXPECT_FALSE(scan.unavailable);
  std::vector<std::string> names;
  for (const FolderPdf& file : scan.files) names.push_back(file.name);
  // The link has its target's time, equal to Report.PDF's; equal times go by name bytes.
  EXPECT_EQ(names, (std::vector<std::string>{"scan.Pdf", "Report.PDF", "link.pdf", "B.pdf", "a.pdf", "b.pdf"}));
  EXPECT_EQ(scan.total, 6u);
  EXPECT_EQ(scan.files[1].path, (folder / "Report.PDF").string());
  // The third entry is link.pdf, which reports the size of its target rather than that of the
  // link.
  EXPECT_EQ(scan.files[2].size, fs::file_size(folder / "Report.PDF"));

  // A missing folder and a path that names a plain file both count as unavailable, while an
  // existing folder without PDFs is available with a total of 0.
  const FolderScan empty = scan_folder((folder / "sub").string() + "/none");
  EXPECT_TRUE(empty.unavailable);
  EXPECT_TRUE(scan_folder((folder / "Report.PDF").string()).unavailable);
  fs::create_directories(scratch.path() / "blank");
  const FolderScan blank = scan_folder((scratch.path() / "blank").string());
  EXPECT_FALSE(blank.unavailable);
  EXPECT_EQ(blank.total, 0u);
}

TEST(FolderScan, KeepsTheNewestHundredAndCountsAll) {
  const ui::testing::ScratchFolder scratch;
  // Ages grow with the number, so f0 is the newest and the hundred kept are f0 to f99; f100 to
  // f149 are only counted.
  for (int i = 0; i < 150; ++i) touch(scratch.path() / ("f" + std::to_string(i) + ".pdf"), 1000 + i);
  const FolderScan scan = scan_folder(scratch.path().string());
  ASSERT_EQ(scan.files.size(), 100u);
  EXPECT_EQ(scan.total, 150u);
  EXPECT_EQ(scan.files.front().name, "f0.pdf");
  EXPECT_EQ(scan.files.back().name, "f99.pdf");
}

TEST(FolderScans, TheScanThreadAnswersOneListingPerFolderInOrder) {
  const ui::testing::ScratchFolder scratch;
  const std::string a = (scratch.path() / "a").string();
  fs::create_directories(a);
  touch(fs::path(a) / "one.pdf", 5);
  const std::string gone = (scratch.path() / "gone").string();
  auto slot = std::make_shared<FolderScanSlot>();
  slot->result = std::vector<FolderScan>{};  // a result nobody took is replaced
  // Called directly, the scan runs on the test's own thread, so the slot can be read right after
  // it without waiting. The folder given twice is answered twice, which keeps each result at the
  // index of its request.
  scan_pinned_folders(FolderScanJob{{gone, a, gone}, slot, nullptr});
  ASSERT_TRUE(slot->result.has_value());
  ASSERT_EQ(slot->result->size(), 3u);
  EXPECT_EQ((*slot->result)[0].path, gone);
  EXPECT_TRUE((*slot->result)[0].unavailable);
  EXPECT_EQ((*slot->result)[1].path, a);
  EXPECT_EQ((*slot->result)[1].files.size(), 1u);
  EXPECT_TRUE((*slot->result)[2].unavailable);
}

TEST(FolderScans, ScansInTheBackgroundAndDropsFoldersUnpinnedMeanwhile) {
  const ui::testing::ScratchFolder scratch;
  const std::string a = (scratch.path() / "a").string();
  const std::string b = (scratch.path() / "b").string();
  fs::create_directories(a);
  fs::create_directories(b);
  touch(fs::path(a) / "one.pdf", 5);
  // Listing b takes long enough for the test to unpin it while the scan runs.
  for (int i = 0; i < 5000; ++i) std::ofstream(fs::path(b) / ("note-" + std::to_string(i) + ".txt"));
  FolderScans scans;
  std::vector<std::string> pinned{a, b};
  // Refreshing again while a scan runs lets its result be taken in, for 500 rounds of 10 ms at
  // most. The lambda holds the pinned list by reference, so it passes the list as it stands at
  // each round. The time is an argument, so the five-second pace is tested without real waiting.
  const auto wait_for_result = [&](double now) {
    for (int i = 0; i < 500 && scans.in_flight(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      scans.refresh_folder_scans(now, pinned, nullptr);
    }
  };
  scans.refresh_folder_scans(100, pinned, nullptr);
  ASSERT_TRUE(scans.in_flight());
  pinned = {a};  // b is unpinned while the scan runs
  wait_for_result(100);
  ASSERT_FALSE(scans.in_flight());
  ASSERT_EQ(scans.results().size(), 1u);
  ASSERT_NE(scans.find(a), nullptr);
  EXPECT_EQ(scans.find(a)->files.size(), 1u);
  // A folder without a result counts as 0 files, so a missing listing fails the comparison instead
  // of dereferencing null.
  const auto listed = [&] { return scans.find(a) != nullptr ? scans.find(a)->files.size() : 0u; };
  // Within 5 seconds of the last start nothing new is scanned, unless a scan is due.
  touch(fs::path(a) / "two.pdf", 4);
  scans.refresh_folder_scans(104.9, pinned, nullptr);
  wait_for_result(104.9);
  EXPECT_EQ(listed(), 1u);
  // Marking a scan due overrides the pace: this one starts at 104.9, and the five seconds count
  // from there.
  scans.mark_due();
  scans.refresh_folder_scans(104.9, pinned, nullptr);
  wait_for_result(104.9);
  EXPECT_EQ(listed(), 2u);
  touch(fs::path(a) / "three.pdf", 3);
  // 109.8 is 4.9 seconds after the last start, so the third file stays unseen; 110 is 5.1 seconds
  // after it and scans again.
  scans.refresh_folder_scans(109.8, pinned, nullptr);
  wait_for_result(109.8);
  EXPECT_EQ(listed(), 2u);
  scans.refresh_folder_scans(110, pinned, nullptr);
  wait_for_result(110);
  EXPECT_EQ(listed(), 3u);
  // With nothing pinned no scan starts and the results are emptied.
  scans.refresh_folder_scans(200, {}, nullptr);
  EXPECT_FALSE(scans.in_flight());
  EXPECT_TRUE(scans.results().empty());
}

TEST(RecentFiles, NewestFirstTwelveAtMostOnePerPath) {
  std::vector<ui::RecentFile> recent;
  // Thirteen different paths go in, so the oldest, "/d/0", falls off the end.
  for (int i = 0; i < 13; ++i) record_recent_file(recent, {"f.pdf", "/d/" + std::to_string(i), 1, 10});
  ASSERT_EQ(recent.size(), 12u);
  EXPECT_EQ(recent.front().path, "/d/12");
  EXPECT_EQ(recent.back().path, "/d/1");
  // Recording a known path moves it to the front with its new page count, and the list stays at
  // twelve.
  record_recent_file(recent, {"f.pdf", "/d/5", 3, 10});
  EXPECT_EQ(recent.size(), 12u);
  EXPECT_EQ(recent.front().path, "/d/5");
  EXPECT_EQ(recent.front().pages, 3u);
  // A second entry of the same path makes thirteen; removal takes out both, which leaves eleven.
  recent.push_back(recent.front());
  remove_recent_file(recent, "/d/5");
  EXPECT_EQ(recent.size(), 11u);
}

}  // namespace
}  // namespace quirelet::gui
