/*
 * Checks how a file dialog request becomes the argument list of an external dialog program, how
 * that program's output becomes paths, and how a file of prepared answers can stand in for the
 * program. The first tests compare pure results against tables, while the ScriptedDialog fixture
 * supplies a temporary folder for those that touch the disk. Scripted answers are consumed from
 * the file call by call, so the order of calls within that test matters. A last table covers
 * choosing an image type from the list a clipboard offers.
 */
#include "quirelet/platform/file_dialog.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "quirelet/platform/clipboard_image.hpp"

namespace quirelet::platform {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// The mixed case is deliberate input: "png" must yield both *.png and *.PNG, while "JPG" must
// yield *.JPG alone.
const FileDialogSpec kPdfSpec{"Open", {{"PDF files", {"pdf"}}, {"Images", {"png", "JPG"}}}, "", ""};
// Folder and name are separate fields here but reach the programs as one path,
// /tmp/out/report.pdf.
const FileDialogSpec kSaveSpec{"Save as", {{"PDF files", {"pdf"}}}, "report.pdf", "/tmp/out"};

struct WordsCase {
  DialogProgram program;
  FileDialogKind kind;
  const FileDialogSpec* request;
  Words words;
};

// Folder dialogs must drop the filters even though the spec has some. Zenity takes one
// --file-filter per filter, whereas Kdialog takes them all in a single argument split by newlines,
// and gets "." as its start when the spec names no folder.
TEST(FileDialog, EachProgramIsAskedForTheDialogInItsOwnWords) {
  const WordsCase cases[] = {
      {DialogProgram::Zenity,
       FileDialogKind::OpenFile,
       &kPdfSpec,
       {"--file-selection", "--title=Open", "--file-filter=PDF files | *.pdf *.PDF",
        "--file-filter=Images | *.png *.PNG *.JPG"}},
      {DialogProgram::Zenity,
       FileDialogKind::OpenFiles,
       &kPdfSpec,
       {"--file-selection", "--title=Open", "--multiple", "--separator=\n", "--file-filter=PDF files | *.pdf *.PDF",
        "--file-filter=Images | *.png *.PNG *.JPG"}},
      {DialogProgram::Zenity,
       FileDialogKind::ChooseFolder,
       &kPdfSpec,
       {"--file-selection", "--title=Open", "--directory"}},
      {DialogProgram::Zenity,
       FileDialogKind::SaveFile,
       &kSaveSpec,
       {"--file-selection", "--title=Save as", "--save", "--confirm-overwrite", "--filename=/tmp/out/report.pdf",
        "--file-filter=PDF files | *.pdf *.PDF"}},
      {DialogProgram::Yad,
       FileDialogKind::SaveFile,
       &kSaveSpec,
       {"--file", "--title=Save as", "--save", "--confirm-overwrite", "--filename=/tmp/out/report.pdf",
        "--file-filter=PDF files | *.pdf *.PDF"}},
      {DialogProgram::Kdialog,
       FileDialogKind::OpenFiles,
       &kPdfSpec,
       {"--title", "Open", "--getopenfilename", ".", "PDF files (*.pdf *.PDF)\nImages (*.png *.PNG *.JPG)",
        "--multiple", "--separate-output"}},
      {DialogProgram::Kdialog,
       FileDialogKind::ChooseFolder,
       &kPdfSpec,
       {"--title", "Open", "--getexistingdirectory", "."}},
      {DialogProgram::Kdialog,
       FileDialogKind::SaveFile,
       &kSaveSpec,
       {"--title", "Save as", "--getsavefilename", "/tmp/out/report.pdf", "PDF files (*.pdf *.PDF)"}},
  };
  for (const WordsCase& c : cases) {
    // The numbers printed on failure are the enum values of program and kind, which identify the
    // failing row.
    EXPECT_EQ(dialog_program_words(c.program, c.kind, *c.request), c.words)
        << int(c.program) << " kind " << int(c.kind);
  }
}

TEST(FileDialog, OutputGivesOnePathUnlessSeveralFilesWereAsked) {
  // Covers a blank line to skip, a space that must stay inside a path, and a \r\n ending whose \r
  // must not end up in the name.
  const std::string output = "/a/one.pdf\n\n/b/two words.pdf\r\n/c/three.pdf\n";
  EXPECT_EQ(parse_dialog_output(FileDialogKind::OpenFiles, output),
            (Words{"/a/one.pdf", "/b/two words.pdf", "/c/three.pdf"}));
  EXPECT_EQ(parse_dialog_output(FileDialogKind::OpenFile, output), Words{"/a/one.pdf"});
  EXPECT_EQ(parse_dialog_output(FileDialogKind::SaveFile, "\n"), Words{});
}

class ScriptedDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test processes apart, but tests in the same process share
    // the name, so TearDown has to remove the folder for the next one to start empty.
    folder_ = fs::temp_directory_path() / ("scripted-dialog-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  [[nodiscard]] std::string answers() const { return (folder_ / "answers").string(); }
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  [[nodiscard]] static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path folder_;
};

TEST_F(ScriptedDialog, EachDialogTakesTheNextLineAndRecordsWhatItAskedFor) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // first answer is taken. Tabs separate paths within a line; the three lines serve three calls,
  // leaving nothing for the fourth.
  std::ofstream(answers()) << "/x/a.png\t/x/b.png\t/x/c.png\n\n/x/one.pdf\t/x/ignored.pdf\n";
  const FileDialogSpec images{"Choose images", {{"Images", {"png", "jpg"}}}, "", ""};
  auto first = take_scripted_answer(answers(), FileDialogKind::OpenFiles, images);
  ASSERT_TRUE(first.has_value()) << first.error().detail;
  EXPECT_EQ(*first, (Words{"/x/a.png", "/x/b.png", "/x/c.png"}));
  // An empty line is a cancelled dialog.
  EXPECT_EQ(take_scripted_answer(answers(), FileDialogKind::OpenFile, kPdfSpec).value(), Words{});
  // One-file dialogs keep the first path of a line.
  EXPECT_EQ(take_scripted_answer(answers(), FileDialogKind::SaveFile, kSaveSpec).value(), Words{"/x/one.pdf"});
  // With every line used up, dialogs are cancelled.
  EXPECT_EQ(take_scripted_answer(answers(), FileDialogKind::OpenFile, kPdfSpec).value(), Words{});
  EXPECT_EQ(read(answers()), "");
  // One line is logged per call, including the cancelled ones: kind, title, filters, suggested
  // name. Extensions appear as the spec spells them, and the save folder /tmp/out is not recorded.
  EXPECT_EQ(read(answers() + ".asked"),
            "open_files\tChoose images\tImages: png jpg\t\n"
            "open_file\tOpen\tPDF files: pdf; Images: png JPG\t\n"
            "save_file\tSave as\tPDF files: pdf\treport.pdf\n"
            "open_file\tOpen\tPDF files: pdf; Images: png JPG\t\n");
}

// SetUp makes only the folder, so no answers file exists; the result must still be a success
// holding no paths, not an error.
TEST_F(ScriptedDialog, AMissingAnswersFileCancels) {
  EXPECT_EQ(take_scripted_answer(answers(), FileDialogKind::OpenFile, kPdfSpec).value(), Words{});
}

TEST_F(ScriptedDialog, ProgramsAreFoundOnlyWhereTheyAreExecutable) {
  const fs::path bin = folder_ / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "zenity") << "#!/bin/sh\n";
  // Left without the execute bit, which a newly created stream file does not get, so yad exists
  // but must not be found.
  std::ofstream(bin / "yad") << "#!/bin/sh\n";
  ::chmod((bin / "zenity").c_str(), 0755);
  // The missing first folder checks that the search carries on to the next entry.
  const std::string path = "/nonexistent:" + bin.string();
  EXPECT_EQ(find_on_path("zenity", path), (bin / "zenity").string());
  EXPECT_EQ(find_on_path("yad", path), std::nullopt);
  EXPECT_EQ(find_on_path("kdialog", path), std::nullopt);
}

// The order of the offer must not matter: image/png wins although image/jpeg comes first. Types
// match as whole lines, so image/pngx is no match, and a last line without a newline still counts.
TEST(ClipboardImage, PngIsPreferredThenBmpThenJpeg) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"TARGETS\nimage/jpeg\nimage/png\nUTF8_STRING\n", "image/png"},
      {"image/jpeg\r\nimage/bmp\r\n", "image/bmp"},
      {"text/plain\nimage/jpeg", "image/jpeg"},
      {"text/plain\nimage/gif\nimage/pngx\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [offered, wanted] : cases) EXPECT_EQ(preferred_image_type(offered), wanted) << offered;
}

}  // namespace
}  // namespace quirelet::platform
