// Extracting, splitting, inserting and replacing pages through the window's dialogs, with the
// folder and file choices answered by the scripted file dialog; the written files are read back
// with pdftotext and compared with what the automation tools make of the same choices.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "field_drag.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// `count` pages whose text is `prefix` and the page number.
std::string lettered_pdf(const std::string& prefix, int count) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < count; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 24 Tf 40 90 Td (" + prefix + std::to_string(i + 1) + ") Tj ET\n");
  }
  return pdf.build("/Root 1 0 R");
}

// Each page's text, trimmed.
std::vector<std::string> page_texts(const fs::path& file) {
  const auto run = testing::run_program({"/usr/bin/pdftotext", "-layout", file.string(), "-"});
  std::vector<std::string> pages;
  std::string page;
  for (const char c : run.output) {
    if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else if (c != ' ' && c != '\n') {
      page.push_back(c);
    }
  }
  return pages;
}

class PageFileDialogs : public WindowSession {
 protected:
  void SetUp() override { start_window({{"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "answers.txt").string()}}); }

  void answer(const std::string& line) {
    std::ofstream(scratch_.path() / "answers.txt", std::ios::app) << line << "\n";
  }

  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = scratch_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  void open(const fs::path& path) { EXPECT_EQ(ok({"open", "path=" + path.string()})["opened"], path.string()); }

  void click(const std::string& label) { ok({"click", "label=" + label}); }

  std::string notice() { return ok({"state"})["notice"].get<std::string>(); }

  // The active document saved to a file of its own.
  std::vector<std::string> saved_texts(const std::string& name) {
    const fs::path out = scratch_.path() / name;
    answer(out.string());
    command("file.save_as");
    state_when([&](const json&) { return fs::exists(out); }, "the document was never saved");
    return page_texts(out);
  }
};

// Choosing pages is no visit to them: the view stays where it was and the page field keeps its
// number (the page shown goes on naming the current page).
TEST_F(PageFileDialogs, ChoosingPagesLeavesTheViewAndThePageFieldAlone) {
  open(write("Report.pdf", lettered_pdf("P", 10)));
  ok({"set", "key=page", "value=4"});
  const auto page_field = [&] {
    const json found = ok({"inspect", "query=Current page", "limit=2000"});
    for (const json& w : found["widgets"]) {
      if (w.value("role", "") == "TextInput" && w.value("label", "") == "Current page") return w.value("value", "");
    }
    ADD_FAILURE() << "no page field";
    return std::string();
  };
  const json before = state_when(
      [](const json& s) {
        return s["active"]["page"] == 4 && s["active"]["scroll"]["y"].get<double>() > 0 &&
               s["active"]["auto_scrolling"] == false;
      },
      "page 4 never came into view");
  ASSERT_EQ(page_field(), "4");
  ok({"set", "key=select", "value=5,2,2,99"});
  for (int frame = 0; frame < 5; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const json now = ok({"state"});
    EXPECT_EQ(now["selected_pages"], json({2, 5}));
    EXPECT_EQ(now["active"]["scroll"]["y"], before["active"]["scroll"]["y"]) << "frame " << frame;
  }
  EXPECT_EQ(page_field(), "4");
}

// Pasted pages become the chosen pages as any choice does: the view is not carried to them.
TEST_F(PageFileDialogs, PastedPagesAreChosenWithoutMovingTheView) {
  open(write("Report.pdf", lettered_pdf("P", 10)));
  ok({"set", "key=page", "value=4"});
  ok({"set", "key=select", "value=4"});
  command("page.copy");
  const json before = state_when(
      [](const json& s) {
        return s["active"]["page"] == 4 && s["active"]["scroll"]["y"].get<double>() > 0 &&
               s["active"]["auto_scrolling"] == false;
      },
      "page 4 never came into view");
  command("page.paste");
  state_when([](const json& s) { return s["documents"][0]["pages"] == 11 && s["selected_pages"] == json({5}); },
             "the copied page was never pasted after page 4");
  for (int frame = 0; frame < 5; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ok({"state"})["active"]["scroll"]["y"], before["active"]["scroll"]["y"]) << "frame " << frame;
  }
}

// An edit the engine refuses says so in the window's language, with the engine's own reason as
// the engine gave it.
TEST_F(PageFileDialogs, ARefusedEditNamesItselfTranslatedAndTheEnginesReasonAsItStands) {
  open(write("Report.pdf", lettered_pdf("P", 2)));
  struct Case {
    const char* language;
    const char* notice;
  };
  const Case cases[] = {
      {"en", "Remove all links failed: there are no links to remove"},
      {"de", "Alle Links entfernen fehlgeschlagen: there are no links to remove"},
      {"ja", "すべてのリンクを削除に失敗しました: there are no links to remove"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ok({"set", "key=language", std::string("value=\"") + c.language + "\""});
    command("edit.remove_links");
    const json state = ok({"state"});
    EXPECT_EQ(state["notice"], c.notice);
    EXPECT_EQ(state["documents"][0]["dirty"], false);
  }
}

TEST_F(PageFileDialogs, ExtractAndSplitWriteThePagesTheyChoose) {
  open(write("Report.PDF", lettered_pdf("P", 10)));
  ok({"set", "key=select", "value=2,5"});
  command("page.extract");
  EXPECT_EQ(ok({"state"})["dialog"], "Extract");
  EXPECT_EQ(ok({"inspect", "query=2 pages selected."})["widgets"].size(), 1u);
  click("Extract");
  const json state = documents_when(2);
  EXPECT_EQ(state[1]["name"], "Report (extract).pdf");
  EXPECT_EQ(notice(), "Extracted 2 pages");
  EXPECT_EQ(saved_texts("extract.pdf"), (std::vector<std::string>{"P2", "P5"}));
  command("file.close");
  documents_when(1);

  // One file per page into the folder chosen, and the pages leave the document.
  const fs::path pages = scratch_.path() / "pages";
  fs::create_directory(pages);
  ok({"set", "key=select", "value=2,5"});
  command("page.extract");
  click("Extract pages as separate files");
  click("Delete pages after extracting");
  answer(pages.string());
  click("Extract");
  state_when([&](const json& s) { return s["documents"][0]["pages"] == 8; }, "the pages were never deleted");
  EXPECT_EQ(notice(), "Wrote 2 files to " + pages.string());
  EXPECT_EQ(page_texts(pages / "Report (page 2).pdf"), (std::vector<std::string>{"P2"}));
  EXPECT_EQ(page_texts(pages / "Report (page 5).pdf"), (std::vector<std::string>{"P5"}));
  // The choices stay for the next time the dialog opens.
  command("page.extract");
  EXPECT_EQ(ok({"inspect", "query=Extract pages as separate files"})["widgets"][0]["toggled"], "true");
  click("Cancel");

  // Three pages a file of the eight left.
  const fs::path parts = scratch_.path() / "parts";
  fs::create_directory(parts);
  command("page.split");
  EXPECT_EQ(ok({"state"})["dialog"], "Split");
  click("Pages per file");
  ok({"type", "text=\"3\""});
  ok({"key", "key=Enter"});
  EXPECT_EQ(ok({"inspect", "query=Creates 3 files from 8 pages."})["widgets"].size(), 1u);
  answer(parts.string());
  click("Split");
  state_when([&](const json& s) { return s["notice"] == "Wrote 3 files to " + parts.string(); },
             "the parts were never written");
  EXPECT_EQ(page_texts(parts / "Report (pages 1-3).pdf"), (std::vector<std::string>{"P1", "P3", "P4"}));
  EXPECT_EQ(page_texts(parts / "Report (pages 4-6).pdf"), (std::vector<std::string>{"P6", "P7", "P8"}));
  EXPECT_EQ(page_texts(parts / "Report (pages 7-8).pdf"), (std::vector<std::string>{"P9", "P10"}));
  // A count that makes one file offers nothing to split.
  command("page.split");
  click("Pages per file");
  ok({"type", "text=\"8\""});
  ok({"key", "key=Enter"});
  EXPECT_EQ(ok({"inspect", "query=Split"})["widgets"].back()["enabled"], false);
  click("Cancel");

  // With a preset path the pages go straight into that folder, no folder being asked for (an
  // asked question would find no answer and write nothing), and still leave the document.
  const fs::path preset = scratch_.path() / "preset";
  fs::create_directory(preset);
  ok({"set", "key=preset-path", "value=" + json(preset.string()).dump()});
  ok({"set", "key=select", "value=1"});
  command("page.extract");
  click("Extract");
  state_when([&](const json& s) { return s["documents"][0]["pages"] == 7; }, "the page was never deleted");
  EXPECT_EQ(notice(), "Wrote 1 file to " + preset.string());
  EXPECT_EQ(page_texts(preset / "Report (page 1).pdf"), (std::vector<std::string>{"P1"}));
}

// The row under a split choice that is not chosen is off as a whole: its label fades with its
// field, and comes back once the choice is made. The label stands on the field's text line.
TEST_F(PageFileDialogs, TheRowUnderAnUnchosenSplitChoiceFadesWithItsLabel) {
  open(write("Report.pdf", lettered_pdf("P", 4)));
  command("page.split");
  ASSERT_EQ(ok({"state"})["dialog"], "Split");
  const int off = darkest_ink("At most", "Label");
  press("File size");
  const int on = darkest_ink("At most", "Label");
  EXPECT_LT(on + 150, off) << "the label of the row that is off looks like an active one";
  const json label = rect_of_role("At most", "Label");
  const json field = rect_of_role("At most", "TextInput");
  ASSERT_TRUE(label.is_array() && field.is_array());
  EXPECT_NEAR((label[1].get<double>() + label[3].get<double>()) / 2,
              (field[1].get<double>() + field[3].get<double>()) / 2, 1.5);
}

// The split preview, the export notes and the replace dialog's note are explanation lines: drawn
// in the muted text colour, lighter than the secondary colour of labels and hints.
TEST_F(PageFileDialogs, TheSplitPreviewAndTheExportNotesAreInTheMutedColour) {
  open(write("Report.pdf", lettered_pdf("P", 4)));
  const auto ink_sum = [](ui::Rgba c) { return int(c.r) + int(c.g) + int(c.b); };
  const int muted = ink_sum(ui::light_palette().text_weak);
  ASSERT_GT(muted, ink_sum(ui::light_palette().text_secondary) + 20);
  struct Case {
    const char* command;
    const char* dialog;
    std::string note;         // empty: the line that starts "Creates "
    std::string picked = {};  // the file the command's file dialog is answered with
  };
  const std::string one_page = write("one.pdf", lettered_pdf("C", 1)).string();
  const Case cases[] = {
      {"page.split", "Split", ""},
      {"export.text", "Export(Text)", "Plain text in reading order; pages are separated by form feeds."},
      {"export.image", "Export(Image)", "One PNG file per page, named after the document."},
      {"page.replace", "ReplacePages",
       "Only the page content changes: links, comments, form fields and bookmarks on the original pages stay.",
       one_page},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    if (!c.picked.empty()) answer(c.picked);
    command(c.command);
    if (!c.picked.empty()) {
      state_when([&](const json& s) { return s["dialog"] == c.dialog; }, "the dialog never opened");
    }
    ASSERT_EQ(ok({"state"})["dialog"], c.dialog);
    std::string note = c.note;
    if (note.empty()) {
      const json shown = ok({"inspect", "query=Creates", "limit=5000"});
      for (const json& w : shown["widgets"]) {
        if (w.value("label", "").starts_with("Creates ")) note = w["label"];
      }
    }
    ASSERT_FALSE(note.empty());
    EXPECT_NEAR(darkest_ink(note, "Label"), muted, 6) << note;
    ok({"key", "key=Escape"});
    state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog never closed");
  }
}

// The file-size limit of a split drags a tenth of a megabyte per point of pointer movement.
TEST_F(PageFileDialogs, TheSplitSizeLimitDragsATenthOfAMegabytePerPoint) {
  open(write("Report.pdf", lettered_pdf("P", 4)));
  command("page.split");
  ASSERT_EQ(ok({"state"})["dialog"], "Split");
  press("File size");
  const auto call = [this](std::vector<std::string> words) { return ok(std::move(words)); };
  const std::string shown = dragged_field_value(call, "At most", 20);
  ASSERT_TRUE(shown.ends_with(" MB")) << shown;
  // From 2 MB; the toolkit may keep the first few points of a drag to tell it from a click.
  const double megabytes = std::stod(shown);
  EXPECT_GE(megabytes, 3.7);
  EXPECT_LE(megabytes, 4.0);
}

// Splitting before the selected pages: pages 1, 4 and 7 chosen in the organizer plan three files;
// the first page alone gives no place to cut, so the choice is off and the dialog falls back to a
// number of pages per file.
TEST_F(PageFileDialogs, SplittingBeforeTheSelectedPagesIgnoresTheFirstPage) {
  open(write("Report.pdf", lettered_pdf("P", 10)));
  command("page.organize");
  const auto pick = [&](int page, const std::string& modifiers) {
    click_cell("Page " + std::to_string(page), "ListBoxOption", modifiers);
  };
  // The choice of that label as the tree lists it now.
  const auto option = [&](const std::string& label) {
    const json shown = ok({"inspect", "query=" + label})["widgets"];
    json found = nullptr;
    for (const json& w : shown) {
      if (w.value("label", "") == label) found = w;
    }
    return found;
  };
  const std::string before = "Before each selected page (select pages in Organize)";
  pick(1, "[]");
  pick(4, R"(["ctrl"])");
  pick(7, R"(["ctrl"])");
  ASSERT_EQ(ok({"state"})["active"]["selected_pages"], json({1, 4, 7}));
  command("page.split");
  ASSERT_EQ(ok({"state"})["dialog"], "Split");
  ASSERT_TRUE(option(before).is_object());
  EXPECT_EQ(option(before).value("enabled", false), true);
  click(before);
  EXPECT_EQ(ok({"inspect", "query=Creates 3 files from 10 pages."})["widgets"].size(), 1u);
  EXPECT_EQ(ok({"inspect", "query=Split"})["widgets"].back()["enabled"], true);
  click("Cancel");

  pick(1, "[]");
  ASSERT_EQ(ok({"state"})["active"]["selected_pages"], json({1}));
  command("page.split");
  EXPECT_EQ(option(before).value("enabled", true), false);
  EXPECT_EQ(option(before).value("selected", true), false);
  EXPECT_EQ(option("Number of pages").value("selected", false), true);
  // One page per file, the setting left from the start.
  EXPECT_EQ(ok({"inspect", "query=Creates 10 files from 10 pages."})["widgets"].size(), 1u);
  press(before);
  EXPECT_EQ(option(before).value("selected", true), false);
  click("Cancel");
}

TEST_F(PageFileDialogs, ReplaceAndInsertTakePagesFromTheChosenFileAsTheToolsDo) {
  const std::string original = lettered_pdf("A", 4);
  const fs::path other = write("other.pdf", lettered_pdf("B", 2));
  open(write("doc.pdf", original));
  ok({"set", "key=select", "value=2,3"});
  answer(other.string());
  command("page.replace");
  state_when([](const json& s) { return s["dialog"] == "ReplacePages"; }, "the dialog never opened");
  EXPECT_EQ(ok({"inspect", "query=Replacement: pages of other.pdf"})["widgets"].size(), 1u);
  click("OK");
  const std::vector<std::string> ours = saved_texts("replaced.pdf");
  EXPECT_EQ(ours, (std::vector<std::string>{"A1", "B1", "B2", "A4"}));
  {
    // Only one file, and only a PDF, can replace pages.
    std::ifstream asked_in(scratch_.path() / "answers.txt.asked");
    std::string first_asked;
    std::getline(asked_in, first_asked);
    EXPECT_EQ(first_asked, "open_file\t\tPDF: pdf\t");
  }

  // The tool with the same choices makes the same pages.
  const fs::path cli_out = scratch_.path() / "cli-out.pdf";
  const json script =
      json::array({{{"tool", "doc_open"}, {"args", {{"path", write("cli-in.pdf", original).string()}}}},
                   {{"tool", "page_replace"},
                    {"args", {{"doc", 1}, {"pages", {2, 3}}, {"path", other.string()}, {"from_pages", {1, 2}}}}},
                   {{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", cli_out.string()}}}}});
  const fs::path script_file = write("script.json", script.dump());
  const auto run = ui::testing::run_program(QUIRELET_CLI_PATH, {"run", "--script", script_file.string()},
                                            kChildSanitizers, {}, std::chrono::seconds(60));
  ASSERT_TRUE(run.has_value());
  ASSERT_EQ(run->exit_code, 0) << run->standard_error;
  EXPECT_EQ(page_texts(cli_out), ours);

  // A replacement file with too few pages for the run leaves OK disabled.
  ok({"set", "key=select", "value=1,2,3"});
  answer(write("one.pdf", lettered_pdf("C", 1)).string());
  command("page.replace");
  state_when([](const json& s) { return s["dialog"] == "ReplacePages"; }, "the dialog never opened");
  EXPECT_EQ(ok({"inspect", "query=The replacement file doesn't have that many pages."})["widgets"].size(), 1u);
  EXPECT_EQ(ok({"inspect", "query=OK"})["widgets"].back()["enabled"], false);
  click("Cancel");

  // Inserted files go after the selected pages.
  ok({"set", "key=select", "value=1"});
  answer(other.string());
  command("page.insert");
  state_when([](const json& s) { return s["documents"][0]["pages"] == 6; }, "the pages were never inserted");
  EXPECT_EQ(saved_texts("inserted.pdf"), (std::vector<std::string>{"A1", "B1", "B2", "B1", "B2", "A4"}));
}

TEST_F(PageFileDialogs, InsertingSeveralFilesGoesOnPastOneThatCannotBeUsed) {
  open(write("doc.pdf", lettered_pdf("A", 4)));
  const fs::path broken = write("broken.pdf", "no PDF in here");
  const fs::path other = write("other.pdf", lettered_pdf("B", 2));
  ok({"set", "key=select", "value=1"});
  ok({"set", "key=organize", "value=on"});
  answer(broken.string() + "\t" + other.string());
  click("Insert pages from a file\u2026");
  const json state =
      state_when([](const json& s) { return s["documents"][0]["pages"] == 6; }, "the good file was never inserted");
  // The good file takes the place the bad one would have had; only its pages are selected.
  EXPECT_EQ(state["active"]["selected_pages"], json::array({2, 3}));
  // Without "%PDF-" near its start the file is of no kind that converts, whatever its name.
  EXPECT_EQ(state["notice"],
            "couldn't use broken.pdf: this file type can't be converted; use a PDF, an image or a .txt file");
  EXPECT_EQ(saved_texts("inserted.pdf"), (std::vector<std::string>{"A1", "B1", "B2", "A2", "A3", "A4"}));
  // Pages come from PDFs, images and text alike, so that filter is offered first.
  std::ifstream asked_in(scratch_.path() / "answers.txt.asked");
  std::string first_asked;
  std::getline(asked_in, first_asked);
  EXPECT_EQ(first_asked,
            "open_files\t\tPDF, images and text: pdf png jpg jpeg tif tiff gif bmp jp2 j2k jpx txt text; PDF: pdf\t");
}

}  // namespace
}  // namespace quirelet::gui
