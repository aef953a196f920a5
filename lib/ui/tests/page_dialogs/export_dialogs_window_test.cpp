// The export dialogs in the real window: each kind writes into a folder chosen through the
// scripted file dialog, and what it writes is what the command-line export tool writes from the
// same file with the same choices; a cancelled folder choice writes and says nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "export_fixtures.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Tests drive the real window by commands and wait for what they expect in its state. They plan
// ahead for file dialogs: answer() queues a line in answers.txt, and the questions put to the user
// are logged next to it in answers.txt.asked.
class ExportDialogWindow : public WindowSession {
 protected:
  // Only the path is handed over here. The file itself comes into being with the first answer(),
  // so a test that queues nothing starts the window without one.
  void SetUp() override { start_window({{"QUIRELET_DIALOG_ANSWERS", answers().string()}}); }

  fs::path answers() const { return scratch_.path() / "answers.txt"; }
  // Append mode keeps earlier answers, so several exports in one test can each have their line.
  // The temporary stream closes at the end of the statement, which puts the line on disk before
  // the next click can ask for it.
  void answer(const std::string& line) { std::ofstream(answers(), std::ios::app) << line << "\n"; }

  // Binary mode keeps the bytes of a PDF as they are on platforms that translate line ends. The
  // temporary stream is closed before the path is returned, so a caller can open the file at once.
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = scratch_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  void open(const fs::path& path) { EXPECT_EQ(ok({"open", "path=" + path.string()})["opened"], path.string()); }
  void click(const std::string& label) { ok({"click", "label=" + label}); }
  // The first click opens the box by its label and the second picks the entry by its text, so both
  // must be spelled as the window shows them in its current language.
  void choose(const std::string& box, const std::string& entry) {
    click(box);
    click(entry);
  }
  // The name is JSON rather than a string so that nullptr can be passed: it equals the null the
  // state holds when no dialog is open.
  json dialog_is(const json& name) {
    return state_when([&](const json& s) { return s["dialog"] == name; }, "the dialog never changed");
  }
  // The type check must come first, because the notice can be null and get<std::string>() throws
  // on that. Matching the end passes over running texts such as "2 of 5", which do not name the
  // folder.
  std::string notice_ending(const std::string& end) {
    return state_when(
               [&](const json& s) { return s["notice"].is_string() && s["notice"].get<std::string>().ends_with(end); },
               "the final notice never came")["notice"]
        .get<std::string>();
  }

  // Every file of a folder by name, with its bytes.
  static std::map<std::string, std::string> files_in(const fs::path& folder) {
    // A map sorted by name makes two folders comparable with ==, whatever order the directory
    // iterator returns their entries in.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return files;
  }

  // The tool run by the command-line program on `input`, as document 1.
  void run_tool(const fs::path& input, const std::string& tool, json args) {
    // args is taken by value, so adding the document number leaves the caller's object alone.
    args["doc"] = 1;
    // Brace pairs that start with a string become JSON objects, so the script is an array of two
    // steps: open the input, then run the tool on it.
    const json script =
        json::array({{{"tool", "doc_open"}, {"args", {{"path", input.string()}}}}, {{"tool", tool}, {"args", args}}});
    // The script lies in the scratch root and is overwritten by each call. It must stay out of the
    // compared folders, where it would count as an exported file.
    const fs::path file = write("script.json", script.dump());
    const auto run = ui::testing::run_program(QUIRELET_CLI_PATH, {"run", "--script", file.string()}, kChildSanitizers,
                                              {}, std::chrono::seconds(120));
    // A failed ASSERT leaves this helper, not the calling test, which then goes on to its
    // comparison. The check is still needed before run is dereferenced.
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->exit_code, 0) << run->standard_output << run->standard_error;
  }
};

TEST_F(ExportDialogWindow, EachKindWritesWhatItsExportToolWrites) {
  const fs::path words = write("Words.pdf", fixtures::words_pdf(3));
  // The doubled extension checks the stem rule in the window too: both suffixes must go before the
  // image names are built.
  const fs::path pictures = write("Pictures.pdf.pdf", fixtures::pictures_pdf());
  struct Case {
    std::string name;
    fs::path input;
    std::string command;
    std::string dialog;
    std::function<void()> choices;
    std::string tool;
    json args;  // besides the document and the output
    std::string notice;
  };
  // The order matters, since choices carry over from one export to the next. The png case picks
  // neither resolution nor subset, yet expects 72 dpi and pages 1 and 3 from the jpeg case before
  // it. The text case must therefore set the subset back to get 3 pages. A case moved or added
  // between them changes what the later ones should expect.
  const Case cases[] = {
      {"jpeg",
       words,
       "export.image",
       "Export(Image)",
       [&] {
         // Quality is not touched here, so the 85 in the tool's arguments is the value the dialog
         // gives a newly chosen JPEG.
         choose("Format", "JPEG");
         choose("Resolution", "72 pixels/inch");
         choose("Subset", "Odd pages only");
       },
       "doc_export_images",
       {{"format", "jpeg"}, {"dpi", 72}, {"quality", 85}, {"pages", {1, 3}}},
       "Exported 2 images"},
      {"png",
       words,
       "export.image",
       "Export(Image)",
       [&] { choose("Format", "PNG"); },
       "doc_export_images",
       {{"format", "png"}, {"dpi", 72}, {"pages", {1, 3}}},
       "Exported 2 images"},
      {"text", words, "export.text", "Export(Text)", [&] { choose("Subset", "All pages in range"); }, "doc_export_text",
       json::object(), "Exported the text of 3 pages"},
      {"images",
       pictures,
       "export.all_images",
       "Export(AllImages)",
       [&] { choose("Exclude images smaller than", "32 pixels"); },
       "doc_export_all_images",
       {{"min_size", 32}},
       "Exported 1 image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.input);
    // A folder per case keeps the files of one export out of the next comparison, and lets the
    // checks after the loop look into ours-images and ours-jpeg.
    const fs::path ours = scratch_.path() / ("ours-" + c.name);
    const fs::path theirs = scratch_.path() / ("theirs-" + c.name);
    fs::create_directories(ours);
    fs::create_directories(theirs);
    // The answer has to be queued before the click on Export, which is what brings up the folder
    // question.
    answer(ours.string());
    command(c.command);
    dialog_is(c.dialog);
    c.choices();
    click("Export");
    // The wait is for this case's own folder, so the notice left by the previous case cannot
    // satisfy it. The whole text is then compared.
    EXPECT_EQ(notice_ending(" to " + ours.string()), c.notice + " to " + ours.string());
    dialog_is(nullptr);
    json args = c.args;
    // The text tool takes a file path, the image tools a folder. The name must be Words.txt, the
    // one the window forms from the stem, or the two maps would differ in their key.
    if (c.tool == "doc_export_text") {
      args["path"] = (theirs / "Words.txt").string();
    } else {
      args["folder"] = theirs.string();
    }
    run_tool(c.input, c.tool, args);
    const auto written = files_in(ours);
    // Two empty folders would compare equal, so an export that wrote nothing has to be caught
    // separately.
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, files_in(theirs));
  }
  // The stem of Pictures.pdf.pdf is Pictures; only the ramp passes the 32-pixel limit.
  EXPECT_TRUE(fs::exists(scratch_.path() / "ours-images" / "Pictures_Page_1_Image_0001.png"));
  EXPECT_TRUE(fs::exists(scratch_.path() / "ours-jpeg" / "Words_page_3.jpg"));
  // The folder question was asked once per export, with its title.
  std::ifstream asked(answers().string() + ".asked");
  std::string line;
  int questions = 0;
  while (std::getline(asked, line)) {
    EXPECT_TRUE(line.starts_with("choose_folder\tChoose a folder for the exported files")) << line;
    ++questions;
  }
  // One question for each of the four cases; a dialog that asked twice or not at all changes the
  // count.
  EXPECT_EQ(questions, 4);
}

TEST_F(ExportDialogWindow, TextExportShowsNoImageRowsAndACancelledFolderWritesNothing) {
  open(write("Words.pdf", fixtures::words_pdf(2)));
  command("export.text");
  dialog_is("Export(Text)");
  EXPECT_EQ(ok({"inspect", "query=Resolution"})["count"], 0);
  EXPECT_EQ(ok({"inspect", "query=Format"})["count"], 0);
  EXPECT_EQ(ok({"inspect", "query=form feeds"})["count"], 1);
  ok({"screenshot", "--out", "/tmp/export_dialog.png"});
  // An empty line stands for a cancelled dialog.
  answer("");
  click("Export");
  dialog_is(nullptr);
  // The export dialog closes before the folder question has ended. Without this second wait, a
  // null notice could just mean that the state was read too early.
  state_when([](const json& s) { return s["file_dialog_open"] == false; }, "the folder question never ended");
  const json state = ok({"state"});
  EXPECT_EQ(state["notice"], nullptr);
  EXPECT_EQ(state["export"]["running"], false);
  // No folder was chosen, so there is no single place to look; the whole scratch tree is searched
  // for the file.
  for (const auto& entry : fs::recursive_directory_iterator(scratch_.path())) {
    EXPECT_NE(entry.path().filename(), "Words.txt") << entry.path();
  }
}

// Each export dialog heads its page range with the same section heading the Print dialog heads
// its pages with: the same face and size, so the same line height.
TEST_F(ExportDialogWindow, ThePageRangeIsHeadedAsASection) {
  open(write("Words.pdf", fixtures::words_pdf(2)));
  // The query can return several widgets, so the label must match exactly and the role must be
  // Label. Entries 1 and 3 of the rect are its top and bottom, and their difference is the height.
  const auto height = [&](const std::string& label) {
    const json found = ok({"inspect", "query=" + label});
    for (const json& widget : found["widgets"]) {
      if (widget.value("label", "") == label && widget["role"] == "Label") {
        return widget["rect"][3].get<double>() - widget["rect"][1].get<double>();
      }
    }
    // Two missing headings would both measure 0.0 and compare equal, so the failure is recorded
    // here.
    ADD_FAILURE() << "no heading " << label << ": " << found.dump();
    return 0.0;
  };
  command("print.dialog");
  dialog_is("Print");
  // The Print dialog is measured first as the reference, then cancelled so that the export dialogs
  // can follow.
  const double section = height("Pages to Print");
  click("Cancel");
  dialog_is(nullptr);
  const std::pair<const char*, const char*> kinds[] = {
      {"export.image", "Export(Image)"}, {"export.text", "Export(Text)"}, {"export.all_images", "Export(AllImages)"}};
  for (const auto& [id, dialog] : kinds) {
    SCOPED_TRACE(id);
    command(id);
    dialog_is(dialog);
    EXPECT_EQ(height("Pages"), section);
    click("Cancel");
    dialog_is(nullptr);
  }
}

TEST_F(ExportDialogWindow, TheFinalNoticeIsInTheWindowsLanguage) {
  // The folder export ends on its own thread; its notice still comes from the window's catalogue.
  open(write("Words.pdf", fixtures::words_pdf(3)));
  struct Case {
    std::string language;
    std::string button;
    bool folder_exists;
    std::string notice_start;  // up to the folder or the system's error text
  };
  // Every language runs once into a folder that exists and once into a missing one, covering the
  // success and the stopped notice. The system's error text varies, so the expected texts end
  // before it.
  const Case cases[] = {
      {"de", "Exportieren", true, "Text von 3 Seiten exportiert nach "},
      {"ja", "書き出し", true, "3 ページのテキストを書き出しました ("},
      {"de", "Exportieren", false, "Export angehalten: Words.txt: "},
      {"ja", "書き出し", false, "書き出しを中止しました: Words.txt: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + (c.folder_exists ? "" : " into a missing folder"));
    // The language changes the button's label, hence c.button, while the dialog's name in the
    // state stays Export(Text).
    ok({"set", "key=language", "value=" + c.language});
    // The prefix and the language give four different paths: out-de, out-ja, missing-de and
    // missing-ja. The missing ones are never created, which makes the write fail.
    const fs::path folder = scratch_.path() / ((c.folder_exists ? "out-" : "missing-") + c.language);
    if (c.folder_exists) fs::create_directories(folder);
    answer(folder.string());
    command("export.text");
    dialog_is("Export(Text)");
    click(c.button);
    dialog_is(nullptr);
    // Each case's folder is in its own notice only.
    const std::string notice = state_when(
        [&](const json& s) {
          return s["notice"].is_string() && s["notice"].get<std::string>().find(folder.string()) != std::string::npos;
        },
        "the final notice never came")["notice"];
    EXPECT_TRUE(notice.starts_with(c.notice_start)) << notice;
    // In the failing cases this also shows that the export does not create the missing folder by
    // itself.
    EXPECT_EQ(fs::exists(folder / "Words.txt"), c.folder_exists);
  }
}

TEST_F(ExportDialogWindow, OfficeFormatsAreSavedAsTheirToolWritesThem) {
  const fs::path input = write("Memo.pdf", fixtures::words_pdf(2));
  open(input);
  for (const std::string extension : {"docx", "html", "rtf"}) {
    SCOPED_TRACE(extension);
    const fs::path ours = scratch_.path() / ("ours." + extension);
    const fs::path theirs = scratch_.path() / ("theirs." + extension);
    answer(ours.string());
    // No dialog_is follows, because these commands go straight to the save question.
    command("export." + extension);
    const std::string notice = "Exported to " + ours.string();
    state_when([&](const json& s) { return s["notice"] == notice; }, "the file was never exported");
    // The arguments hold nothing but the document and the path, so the extension is all that tells
    // the tool's three runs apart.
    run_tool(input, "doc_export_office", {{"path", theirs.string()}});
    std::ifstream a(ours, std::ios::binary);
    std::ifstream b(theirs, std::ios::binary);
    const std::string mine{std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>()};
    // A docx is a ZIP archive whose text may be compressed, but its entry names stand uncompressed
    // in the headers. The other two formats can be searched for the page's own words.
    EXPECT_NE(mine.find(extension == "docx" ? "word/document.xml" : "Page 1"), std::string::npos);
    EXPECT_EQ(mine, std::string(std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>()));
  }
  // The save question offers one filter named after the format and proposes the stem.
  std::ifstream asked(answers().string() + ".asked");
  std::vector<std::string> lines;
  for (std::string line; std::getline(asked, line);) lines.push_back(line);
  // The fields are separated by tabs: the kind of question, its title, the filter and the proposed
  // file name.
  EXPECT_EQ(lines, (std::vector<std::string>{"save_file\tExport\tDOCX: docx\tMemo.docx",
                                             "save_file\tExport\tHTML: html\tMemo.html",
                                             "save_file\tExport\tRTF: rtf\tMemo.rtf"}));
}

// Automation's preset path answers the folder question of a folder export and the save question
// of a single-file export: the files are written there and no dialog is asked for.
TEST_F(ExportDialogWindow, APresetPathIsTheFolderAndTheSavePathWithoutADialog) {
  const fs::path input = write("Words.pdf", fixtures::words_pdf(2));
  open(input);
  const fs::path folder = scratch_.path() / "preset folder";
  fs::create_directories(folder);
  // The value is written as a JSON string, so the quotes keep the space in the folder's name
  // inside it.
  ok({"set", "key=preset-path", "value=" + json(folder.string()).dump()});
  command("export.text");
  dialog_is("Export(Text)");
  click("Export");
  dialog_is(nullptr);
  EXPECT_EQ(notice_ending(" to " + folder.string()), "Exported the text of 2 pages to " + folder.string());
  ASSERT_TRUE(fs::exists(folder / "Words.txt"));
  EXPECT_NE(files_in(folder)["Words.txt"].find("Page 1"), std::string::npos);
  const fs::path rtf = scratch_.path() / "preset.rtf";
  // The same key now holds a file path instead of a folder; what it means depends on the export
  // that reads it.
  ok({"set", "key=preset-path", "value=" + json(rtf.string()).dump()});
  command("export.rtf");
  state_when([&](const json& s) { return s["notice"] == "Exported to " + rtf.string(); }, "the RTF never came");
  EXPECT_GT(fs::file_size(rtf), 0U);
  // The log appears when a question is asked, so its absence covers both exports above.
  EXPECT_FALSE(fs::exists(answers().string() + ".asked")) << "a dialog was asked for";
}

}  // namespace
}  // namespace quirelet::gui
