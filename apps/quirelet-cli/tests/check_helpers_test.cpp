// The small readers the batch check is built from.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "check_files.hpp"
#include "check_record.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;

TEST(CheckRecord, ShortFormOfErrorTexts) {
  const std::pair<std::string, std::string> cases[] = {
      {"the password is incorrect", "the-password-is-incorrect"},
      {"the document is protected by a password", "the-document-is-protected"},
      {"the file is not a readable PDF: no objects found", "the-file-is-not"},
      // A colon is one more separator.
      {"  --Damaged xref 12!: at 400", "damaged-xref-12-at"},
      {"bad: x", "bad-x"},
      {"Überschrift ÄNDERN, bitte jetzt noch", "überschrift-ändern-bitte-jetzt"},
      {"one two three four five six seven eight nine ten", "one-two-three-four"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(error_short_form(text), expected) << text;
}

TEST(CheckRecord, StatusAndClass) {
  EXPECT_EQ(status_class("open-error:the-password-is-incorrect"), "open-error");
  EXPECT_EQ(status_class("crash"), "crash");
  EXPECT_EQ(record_status(nlohmann::json{{"status", 3}}), "?");
  EXPECT_EQ(record_status(nlohmann::json::array()), "?");
  EXPECT_EQ(record_status(nlohmann::json{{"status", "ok"}}), "ok");
}

TEST(CheckRecord, CharactersAreCountedNotBytes) {
  EXPECT_EQ(first_characters("ééé", 2), "éé");
  EXPECT_EQ(first_characters("ab", 5), "ab");
  EXPECT_EQ(character_count("aé€"), 3u);
}

TEST(CheckFiles, PdfExtension) {
  const std::pair<const char*, bool> cases[] = {
      {"a.pdf", true},  {"A.PDF", true}, {"dir/b.Pdf", true},  {".pdf", false},   {"a.pdfx", false},
      {"a.txt", false}, {"pdf", false},  {"a.pdf.bak", false}, {"x/.pdf", false}, {"a..pdf", true},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(has_pdf_extension(path), expected) << path;
}

using GatherFiles = ProgramFolder;

TEST_F(GatherFiles, WalksFoldersAndLinksWithoutLooping) {
  fs::create_directories(folder_ / "a" / "inner");
  write("a/inner/x.pdf", "");
  write("a/y.PDF", "");
  write("a/z.txt", "");
  // A pipe without the extension is not opened to look inside: its reader would wait for good.
  ASSERT_EQ(::mkfifo((folder_ / "a" / "pipe").c_str(), 0600), 0);
  // A link back up to the folder being walked is not followed round again.
  fs::create_directory_symlink(folder_ / "a", folder_ / "a" / "inner" / "up");
  // Only the extension counts: a named file without it is left out, whatever it holds, and a
  // named one with it is taken even when it does not exist.
  write("a/scan", "%PDF-1.7\n");
  const auto gathered = gather_pdf_files({(folder_ / "a").string(), (folder_ / "a" / "y.PDF").string(),
                                          (folder_ / "a" / "scan").string(), (folder_ / "gone.pdf").string()});
  const std::vector<fs::path> expected = {folder_ / "a" / "inner" / "x.pdf", folder_ / "a" / "y.PDF",
                                          folder_ / "a" / "y.PDF", folder_ / "gone.pdf"};
  EXPECT_EQ(gathered, expected);
}

}  // namespace
}  // namespace quirelet::cli
