// The files the commands write replace their target whole or not at all: on a file system that
// fills up while a command writes, the old file stays as it was and nothing is left beside it.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;

std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

std::string read_whole(const fs::path& path) {
  return quirelet::testing::text_of(quirelet::testing::read_file(path));
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

// A one-page document that carries 512 KiB of image samples that do not compress, so that every
// copy of its page is larger than the room left on the small file system.
std::string large_document() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
      "/Resources << /XObject << /Im 4 0 R >> >> >>");
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 512 /Height 1024 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 random_bytes(512 * 1024, 1));
  pdf.add_stream("", "q 100 0 0 200 50 50 cm /Im Do Q");
  return pdf.build("/Root 1 0 R");
}

// A folder on a 1 MiB file system of its own; the test is skipped where mounting is not allowed.
class OutputFiles : public ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    small_ = folder_ / "small";
    fs::create_directories(small_);
    if (::mount("tmpfs", small_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
      GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(small_.c_str(), MNT_DETACH);
    ProgramFolder::TearDown();
  }

  fs::path small_;
  bool mounted_ = false;
};

TEST_F(OutputFiles, AFullDiskLeavesTheOldFileWholeAndNothingBeside) {
  const std::string input = write("big.pdf", large_document());
  const std::string second = write("second.pdf", large_document());
  // 640 KiB of the 1 MiB are taken by the file each command tries to replace.
  const std::string old = random_bytes(640 * 1024, 2);
  struct Case {
    std::string target;
    std::vector<std::string> words;
  };
  const std::string pdf_target = (small_ / "out.pdf").string();
  const std::string split_part = (small_ / "big-p1.pdf").string();
  const std::string picture = (small_ / "page.pam").string();
  const std::vector<Case> cases = {
      {pdf_target, {"edit", input, "--out", pdf_target, "--full"}},
      {pdf_target, {"edit", input, "--out", pdf_target, "--rotate", "1:90"}},
      {pdf_target, {"combine", input, second, "--out", pdf_target}},
      {pdf_target, {"extract", input, "--pages", "1", "--out", pdf_target}},
      {split_part, {"split", input, "--every", "1", "--out-dir", small_.string()}},
      {picture, {"render", input, "--page", "1", "--out", picture}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front() + " " + c.words.back());
    for (const auto& entry : fs::directory_iterator(small_)) fs::remove(entry.path());
    std::ofstream(c.target, std::ios::binary) << old;
    ASSERT_EQ(fs::file_size(c.target), old.size());
    const auto result = run(c.words);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Vellumor-cli: " + c.target + ": No space left on device\n");
    EXPECT_TRUE(read_whole(c.target) == old) << "the old file changed";
    EXPECT_EQ(names_in(small_), std::vector<std::string>{fs::path(c.target).filename()});
  }
}

TEST_F(OutputFiles, AnOutputThatFitsReplacesTheOldFileWhole) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  const std::string document = pdf.build("/Root 1 0 R");
  const std::string input = write("small.pdf", document);
  const fs::path target = small_ / "out.pdf";
  std::ofstream(target, std::ios::binary) << random_bytes(640 * 1024, 3);
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);

  const auto result = run({"edit", input, "--out", target.string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(read_whole(target) == document);
  EXPECT_EQ(names_in(small_), std::vector<std::string>{"out.pdf"});
  // A file kept private stays private when it is replaced.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// What a user without privileges may not replace is refused with the reason. Root may write any
// file, so as root the program runs as the user nobody (through setpriv).
class OutputPermissions : public ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    if (::geteuid() != 0) return;
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to leave root with";
    give_away(folder_);
  }
  static void give_away(const fs::path& path) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
  }
  static quirelet::testing::ProgramStreams run_plain(std::vector<std::string> words) {
    words.insert(words.begin(), QUIRELET_CLI_PATH);
    if (::geteuid() == 0) {
      const std::string id = std::to_string(kNobody);
      words.insert(words.begin(), {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
    }
    return quirelet::testing::run_program_streams(words);
  }

  static constexpr uid_t kNobody = 65534;
};

TEST_F(OutputPermissions, AReadOnlyFileOrFolderIsRefusedWithTheReason) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  const std::string input = write("in.pdf", pdf.build("/Root 1 0 R"));
  const std::string read_only = write("read-only.pdf", "kept");
  give_away(read_only);
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(folder_ / "locked");
  give_away(folder_ / "locked");
  fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string in_locked = path("locked/out.pdf");
  const std::pair<std::string, std::string> cases[] = {
      {read_only, "the file is read-only"},
      {in_locked, "Permission denied"},
  };
  for (const auto& [target, reason] : cases) {
    SCOPED_TRACE(target);
    const auto result = run_plain({"edit", input, "--title", "T", "--out", target});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Vellumor-cli: " + target + ": " + reason + "\n");
  }
  EXPECT_EQ(read_whole(read_only), "kept");
  EXPECT_TRUE(fs::is_empty(folder_ / "locked"));
  EXPECT_EQ(names_in(folder_), (std::vector<std::string>{"in.pdf", "locked", "read-only.pdf"}));
}

// The parts of a split take their names by a rename of their own: a read-only file of an
// earlier split under a part's name is refused as a save refuses it, and stays as it was. The
// parts before it are placed, the parts after it are not made.
TEST_F(OutputPermissions, ASplitKeepsAReadOnlyPartAndSaysSo) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  for (int i = 0; i < 3; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  const std::string input = write("doc.pdf", pdf.build("/Root 1 0 R"));
  give_away(input);
  const std::string kept = write("doc-p2.pdf", "kept");
  give_away(kept);
  fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const auto result = run_plain({"split", input, "--every", "1", "--out-dir", folder_.string()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, path("doc-p1.pdf") + "\n");
  EXPECT_EQ(result.err, "Vellumor-cli: " + kept + ": the file is read-only\n");
  EXPECT_EQ(read_whole(kept), "kept");
  EXPECT_EQ(names_in(folder_), (std::vector<std::string>{"doc-p1.pdf", "doc-p2.pdf", "doc.pdf"}));

  // Writable again, the same split replaces it.
  fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
  const auto again = run_plain({"split", input, "--every", "1", "--out-dir", folder_.string()});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(read_whole(kept), "kept");
}

}  // namespace
}  // namespace quirelet::cli
