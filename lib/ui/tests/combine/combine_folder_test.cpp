// The folder scan behind "Add folder…": which names count as PDFs, which subfolders are walked,
// the natural order of what is found and the limit on how much is taken.
#include "combine/combine_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

namespace fs = std::filesystem;

class CombineFolderScanTest : public ::testing::Test {
 protected:
  // Parent folders are made as needed, so a name with slashes builds its own tree. Every file gets
  // the same PDF header, notes.pdf.bak included, so the content cannot explain why one is taken
  // and another is not.
  fs::path touch(const std::string& name) {
    const fs::path path = scratch_.path() / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "%PDF-1.4\n";
    return path;
  }
  // The paths keep the order of the scan. lexically_relative works on the text alone, so a link
  // shows under its own name and not its target's.
  std::vector<std::string> found(bool subfolders) {
    std::vector<std::string> names;
    for (const fs::path& p : scan_combine_folder(scratch_.path(), subfolders).found) {
      names.push_back(p.lexically_relative(scratch_.path()).generic_string());
    }
    return names;
  }
  ui::testing::ScratchFolder scratch_;
};

TEST_F(CombineFolderScanTest, NamesSubfoldersAndLinksDecideWhatIsTaken) {
  for (const char* name : {"scan 10.pdf", "Scan 2.pdf", "scan 1.pdf", "Report.PDF", "notes.pdf.bak", "pdf", ".pdf",
                           "B/a.pdf", "A/deep/z.pdf", ".git/hidden.pdf", ".cache/x.pdf", "outside/linked.pdf"}) {
    touch(name);
  }
  // A folder named like a PDF is not listed as a file.
  fs::create_directories(scratch_.path() / "old.pdf");
  fs::create_symlink(scratch_.path() / "outside" / "linked.pdf", scratch_.path() / "link.pdf");
  // The walk does not follow a link to a folder: no "linked folder/linked.pdf" turns up below,
  // though the link to a single file is taken.
  fs::create_directory_symlink(scratch_.path() / "outside", scratch_.path() / "linked folder");
  EXPECT_EQ(found(false),
            (std::vector<std::string>{"link.pdf", "Report.PDF", "scan 1.pdf", "Scan 2.pdf", "scan 10.pdf"}));
  // The order compares whole relative paths, so "outside/linked.pdf" stands between "link.pdf" and
  // "Report.PDF".
  EXPECT_EQ(found(true), (std::vector<std::string>{"A/deep/z.pdf", "B/a.pdf", "link.pdf", "outside/linked.pdf",
                                                   "Report.PDF", "scan 1.pdf", "Scan 2.pdf", "scan 10.pdf"}));
}

TEST_F(CombineFolderScanTest, TheWalkStopsAtTheLimitAndNotBefore) {
  struct Case {
    int files;
    std::size_t taken;
    bool limited;
  };
  for (const Case c : {Case{1000, 1000, false}, Case{1001, 1000, true}}) {
    // Each case counts only its own files, whatever the case before it left.
    fs::remove_all(scratch_.path() / "many");
    for (int i = 0; i < c.files; ++i) touch("many/f" + std::to_string(i) + ".pdf");
    const CombineFolderScan scan = scan_combine_folder(scratch_.path() / "many", false);
    EXPECT_EQ(scan.found.size(), c.taken) << c.files;
    EXPECT_EQ(scan.limited, c.limited) << c.files;
  }
  // Levels below sixteen are not entered.
  touch("deep/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/in.pdf");
  // Folder 16 is still read, so in.pdf is the one file found; folder 17 below it is not.
  touch("deep/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/out.pdf");
  EXPECT_EQ(scan_combine_folder(scratch_.path() / "deep", true).found.size(), 1u);
}

TEST(CombineFolderName, TheLastComponentOrTheWholeRoot) {
  EXPECT_EQ(combine_folder_name("/home/me/Scans"), "Scans");
  EXPECT_EQ(combine_folder_name("/home/me/Scans/"), "Scans");
  EXPECT_EQ(combine_folder_name("/"), "/");
  // The byte 0xFF never occurs in UTF-8 and becomes U+FFFD. The literal is split because the "a"
  // after it would otherwise be read as part of the hex escape.
  EXPECT_EQ(combine_folder_name("/home/me/Sc\xff"
                                "ans"),
            "Sc\uFFFDans");
}

}  // namespace
}  // namespace quirelet::gui
