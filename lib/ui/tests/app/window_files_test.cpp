// Files in the window, driven through the control channel with the file dialogs answered by the
// scripted answers file: the Open dialog converting a JPEG, Save as writing the document whole,
// text files, the open-password prompt, and new documents from a blank page, chosen images and
// the clipboard. Written files are checked with qpdf and pdfinfo; tabs against our renderer.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "blank_pages.hpp"
#include "desktop_drop.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/created_documents.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/ui/shell/screenshot.hpp"
#include "real_input.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Four coloured quarters, so a misplaced or missing picture shows.
ui::shell::Image quarters(int width, int height) {
  ui::shell::Image image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2;
      const bool low = y >= height / 2;
      image.rgba.insert(image.rgba.end(), {std::uint8_t(right ? 220 : 20), std::uint8_t(low ? 200 : 40),
                                           std::uint8_t(right != low ? 230 : 30), 255});
    }
  }
  return image;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string as_string(const base::SharedBytes& bytes) {
  return std::string(base::text_view(bytes.span()));
}

// A page of coloured areas, locked with the user password "secret"; gives the file's bytes, none
// when qpdf refused.
std::vector<std::uint8_t> write_locked_pdf(const fs::path& file) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 240 160] /Contents 4 0 R >>");
  pdf.add_stream("", "0 0.6 0 rg 10 10 100 60 re f 0.8 0 0.4 rg 120 80 110 70 re f\n");
  const auto locked =
      testing::run_qpdf("--encrypt secret owner-pw 256 --", testing::byte_vector(pdf.build("/Root 1 0 R")));
  EXPECT_EQ(locked.exit_code, 0) << locked.messages;
  if (locked.exit_code != 0) return {};
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(locked.output.data()), static_cast<std::streamsize>(locked.output.size()));
  return locked.output;
}

class WindowFiles : public WindowSession {
 protected:
  void SetUp() override { start_window({{"QUIRELET_DIALOG_ANSWERS", answers().string()}}); }

  // Queues the answers of the next dialogs, one line each (paths separated by tabs).
  void answer(const std::vector<std::string>& lines) {
    std::ofstream out(answers(), std::ios::app);
    for (const std::string& line : lines) out << line << "\n";
  }

  fs::path write_png(const std::string& name, int width, int height) {
    auto png = ui::shell::encode_png(quarters(width, height));
    EXPECT_TRUE(png.has_value());
    const fs::path path = scratch_.path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return path;
  }

  fs::path write_jpeg(const std::string& name) {
    const ui::shell::Image image = quarters(96, 64);
    const fs::path ppm = scratch_.path() / "picture.ppm";
    {
      std::ofstream out(ppm, std::ios::binary);
      out << "P6\n96 64\n255\n";
      for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        out.write(reinterpret_cast<const char*>(&image.rgba[i]), 3);
    }
    const fs::path jpeg = scratch_.path() / name;
    EXPECT_EQ(
        testing::run_program({"/usr/bin/cjpeg", "-quality", "95", "-outfile", jpeg.string(), ppm.string()}).exit_code,
        0);
    return jpeg;
  }

  // Saves the active document through Save as into `target` and waits for the tab to show it.
  void save_as(const fs::path& target) {
    answer({target.string()});
    command("file.save_as");
    state_when(
        [&](const json& s) {
          for (const json& d : s["documents"]) {
            if (d["active"] == true && d["path"] == target.string() && d["dirty"] == false) return true;
          }
          return false;
        },
        "the document was never saved");
  }

  static void expect_clean_pdf(const fs::path& file) {
    const std::string bytes = read_file(file);
    const auto checked = testing::run_qpdf("--check", testing::byte_vector(bytes), testing::QpdfOutput::None);
    EXPECT_EQ(checked.exit_code, 0) << checked.messages;
  }

  fs::path answers() const { return scratch_.path() / "answers.txt"; }
};

TEST_F(WindowFiles, OpenConvertsAJpegToAnUnsavedTabAndSaveAsWritesItWhole) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path jpeg = write_jpeg("scan.JPG");
  answer({jpeg.string()});
  EXPECT_EQ(command("file.open"), json({{"ran", "file.open"}}));
  json docs = documents_when(1);
  EXPECT_EQ(docs[0]["name"], "scan.pdf");
  EXPECT_EQ(docs[0]["path"], nullptr);
  EXPECT_EQ(docs[0]["dirty"], true);
  const std::string jpeg_bytes = read_file(jpeg);
  auto reference = engine::Engine{}.create_document_from_images({{"scan.JPG", testing::byte_vector(jpeg_bytes)}});
  ASSERT_TRUE(reference.has_value());
  EXPECT_GE(page_agreement(as_string(*reference)), 0.98);

  const fs::path target = scratch_.path() / "saved" / "scan copy.pdf";
  fs::create_directories(target.parent_path());
  save_as(target);
  expect_clean_pdf(target);
  // Written whole: one cross-reference section, no update appended.
  const std::string written = read_file(target);
  EXPECT_EQ(written.find("%%EOF"), written.rfind("%%EOF"));
  EXPECT_EQ(ok({"state"})["documents"][0]["name"], "scan copy.pdf");
  // What each dialog was asked to show.
  const std::string asked = read_file(answers().string() + ".asked");
  EXPECT_EQ(asked,
            "open_file\t\tPDF: pdf; Images and text (converted to PDF): png jpg jpeg tif tiff gif bmp jp2 j2k jpx "
            "txt text\t\n"
            "save_file\t\tPDF: pdf\tscan.pdf\n");

  // A cancelled dialog changes nothing, and the next dialog opens normally.
  const json before = ok({"state"});
  answer({""});
  command("file.open");
  state_when([](const json& s) { return s["file_dialog_open"] == false; }, "the dialog slot stayed claimed");
  // No new notice: the earlier one stays, or has run out its 3.5 seconds.
  const json notice = ok({"state"})["notice"];
  EXPECT_TRUE(notice.is_null() || notice == before["notice"]) << notice;
  answer({jpeg.string()});
  command("file.open");
  EXPECT_EQ(documents_when(2)[1]["name"], "scan.pdf");
}

// The recent files hold each file once under its absolute path, with "." and ".." resolved;
// they are the files opened, so a copy saved under a new name does not join them.
TEST_F(WindowFiles, RecentFilesKeepWholePathsOfTheFilesOpened) {
  const fs::path folder = scratch_.path() / "docs";
  fs::create_directories(folder / "inner");
  std::ofstream(folder / "report.pdf", std::ios::binary) << testing_pages::blank_pages_pdf(2, 200, 200);
  const fs::path roundabout = folder / "inner" / ".." / "." / "report.pdf";
  ok({"open", "path=" + roundabout.string()});
  documents_when(1);
  const std::string opened = fs::canonical(folder / "report.pdf").string();
  EXPECT_EQ(ok({"state"})["recent"], json({opened}));

  const fs::path target = scratch_.path() / "saved" / "report copy.pdf";
  fs::create_directories(target.parent_path());
  save_as(target);
  const json after = ok({"state"});
  EXPECT_EQ(after["documents"][0]["path"], target.string());
  EXPECT_EQ(after["recent"], json({opened}));
  // Opened again from its new file, the copy is one of them.
  command("file.close");
  ok({"open", "path=" + target.string()});
  documents_when(1);
  EXPECT_EQ(ok({"state"})["recent"], json({fs::canonical(target).string(), opened}));
}

TEST_F(WindowFiles, TextFilesConvertAndEncryptedFilesAskForTheirPassword) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path notes = scratch_.path() / "notes.text";
  std::ofstream(notes) << "Quarterly figures\n\n  indented line\nlast line\n";
  EXPECT_EQ(ok({"open", "path=" + notes.string()}), json({{"opened", notes.string()}, {"password_prompt", false}}));
  EXPECT_EQ(documents_when(1)[0]["name"], "notes.pdf");
  auto text = engine::create_text_document({}, "notes", read_file(notes));
  ASSERT_TRUE(text.has_value());
  EXPECT_GE(page_agreement(as_string(*text)), 0.98);

  const fs::path file = scratch_.path() / "locked.pdf";
  const std::vector<std::uint8_t> locked = write_locked_pdf(file);
  ASSERT_FALSE(locked.empty());

  EXPECT_EQ(ok({"open", "path=" + file.string()}), json({{"opened", file.string()}, {"password_prompt", true}}));
  json state = ok({"state"});
  EXPECT_EQ(state["password_prompt"], true);
  EXPECT_EQ(state["password_prompt_details"], json({{"name", "locked.pdf"}, {"error", nullptr}}));
  EXPECT_EQ(ok({"inspect", "query=is protected. Enter a password"})["widgets"].size(), 1u);
  // A wrong password, sent with Enter, brings the prompt back with the error line.
  ok({"type", "text=wrong"});
  ok({"key", "key=Enter"});
  state = state_when([](const json& s) { return !s["password_prompt_details"]["error"].is_null(); },
                     "the wrong password was never refused");
  EXPECT_EQ(state["password_prompt_details"]["error"], "Incorrect password. Try again.");
  EXPECT_EQ(state["documents"].size(), 1u);
  EXPECT_EQ(state["notice"], nullptr);
  ok({"type", "text=secret"});
  ok({"click", "label=Open"});
  json docs = documents_when(2);
  EXPECT_EQ(docs[1]["name"], "locked.pdf");
  EXPECT_EQ(docs[1]["active"], true);
  EXPECT_EQ(ok({"state"})["password_prompt"], false);
  const std::string locked_bytes(locked.begin(), locked.end());
  EXPECT_GE(page_agreement(locked_bytes, "secret"), 0.98);

  // Cancelling the prompt opens nothing and says nothing. A copy is opened: the file itself is
  // open already, and opening it again only brings its tab forward.
  // Its long name wraps inside the prompt's body, so the window stays as wide as the entry and
  // the buttons, which end at the body's edge, and no wider.
  const fs::path copy = scratch_.path() / "locked copy of the figures for the quarterly meeting of the board.pdf";
  fs::copy_file(file, copy);
  ok({"open", "path=" + copy.string()});
  const std::string message = "\u201c" + copy.filename().string() + "\u201d is protected. Enter a password to open it.";
  json dialog = nullptr;
  json entry = nullptr;
  json wording = nullptr;
  // The window fits itself to its body over a frame or two: read it until it has.
  const auto fitted = [&] {
    return !dialog.is_null() && !entry.is_null() && !wording.is_null() &&
           std::abs((dialog[2].get<double>() - entry[2].get<double>()) -
                    (entry[0].get<double>() - dialog[0].get<double>())) <= 0.5;
  };
  for (int i = 0; i < 100 && !fitted(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    dialog = rect_of_role("Password required", "Dialog");
    entry = rect_of_role("Password", "PasswordInput");
    wording = rect_of_role(message, "Label");
  }
  ASSERT_FALSE(dialog.is_null() || entry.is_null() || wording.is_null()) << "the prompt for the copy never showed";
  EXPECT_LE(wording[2].get<double>(), entry[2].get<double>() + 0.5) << "the message runs past the entry";
  EXPECT_GT(wording[3].get<double>() - wording[1].get<double>(), 20.0) << "the long message did not wrap";
  EXPECT_NEAR(dialog[2].get<double>() - entry[2].get<double>(), entry[0].get<double>() - dialog[0].get<double>(), 0.5)
      << "the prompt is wider than its body";
  // Another file that cannot be read meanwhile is reported and leaves the prompt waiting.
  EXPECT_NE(ui({"open", "path=" + (scratch_.path() / "missing.pdf").string()}).exit_code, 0);
  state = ok({"state"});
  EXPECT_TRUE(state["notice"].is_string() &&
              state["notice"].get<std::string>().starts_with("Couldn't read missing.pdf"))
      << state["notice"];
  EXPECT_EQ(state["password_prompt_details"]["name"], copy.filename().string());
  ok({"click", "label=Cancel"});
  state = state_when([](const json& s) { return s["password_prompt"] == false; }, "the prompt stayed");
  EXPECT_EQ(state["documents"].size(), 2u);
}

// The prompt's field takes the keyboard back whenever it has lost it: a click on the prompt's
// heading halfway through the password, then the rest typed and Enter, opens the document with
// the whole password, the first part kept rather than replaced.
TEST_F(WindowFiles, ThePasswordFieldTakesTheKeysBackAfterAClickElsewhereOnThePrompt) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path file = scratch_.path() / "locked.pdf";
  ASSERT_FALSE(write_locked_pdf(file).empty());
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ok({"open", "path=" + file.string()});
  json heading = nullptr;
  for (int i = 0; i < 100 && heading.is_null(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    heading = rect_of_role("Password required", "Label");
  }
  ASSERT_FALSE(heading.is_null()) << "the prompt never showed";
  // Keys are typed once the field holds the keyboard, as a person types after seeing the caret.
  const auto field_focused_is = [&](bool focused) {
    for (int i = 0; i < 200; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json widgets = ok({"inspect"})["widgets"];
      for (const json& w : widgets) {
        if (w.value("role", "") == "PasswordInput" && w.value("focused", false) == focused) return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(field_focused_is(true)) << "the field did not take the keys when the prompt came up";
  ASSERT_TRUE(person->type("sec").has_value());
  // The press on the heading takes the keys from the field while the button is down.
  const auto centre = [](const json& r, int axis) { return (r[axis].get<double>() + r[axis + 2].get<double>()) / 2; };
  ASSERT_TRUE(person->press(centre(heading, 0), centre(heading, 1)).has_value());
  ASSERT_TRUE(field_focused_is(false)) << "the press on the heading left the keys with the field";
  ASSERT_TRUE(person->let_go().has_value());
  ASSERT_TRUE(field_focused_is(true)) << "the field did not take the keys back after the click";
  ASSERT_TRUE(person->type("ret\n").has_value());
  const json docs = documents_when(1);
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0]["name"], "locked.pdf");
  const json state = ok({"state"});
  EXPECT_EQ(state["password_prompt"], false);
  EXPECT_EQ(state["notice"], nullptr);
}

// A password prompt and a dialog are shown together, the later one in front. A dialog opened
// over a waiting prompt keeps the keys that are typed into it; once it closes, the prompt takes
// them, and a prompt asked for over an open dialog takes them at once.
TEST_F(WindowFiles, APasswordPromptAndADialogStandInTheOrderTheyCameAndTheFrontOneHasTheKeys) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path file = scratch_.path() / "locked.pdf";
  ASSERT_FALSE(write_locked_pdf(file).empty());
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto focused_role = [&](const std::string& role) {
    for (int i = 0; i < 200; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json widgets = ok({"inspect"})["widgets"];
      for (const json& w : widgets) {
        if (w.value("role", "") == role && w.value("focused", false)) return w;
      }
    }
    return json();
  };
  const auto value_of = [&](const std::string& role, const std::string& label, const std::string& wanted) {
    json found;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      found = once_drawn(role, label);
      if (!found.is_null() && found.value("value", "") == wanted) break;
    }
    return found.is_null() ? std::string("(not drawn)") : found.value("value", "");
  };

  ok({"open", "path=" + file.string()});
  ASSERT_FALSE(focused_role("PasswordInput").is_null()) << "the prompt never took the keys";
  command("app.preferences");
  state_when([](const json& s) { return s["dialog"] == "Preferences"; }, "the preferences never opened");
  EXPECT_FALSE(once_drawn("Label", "Password required").is_null()) << "the prompt went away under the dialog";
  const json name = once_drawn("TextInput", "Name on new comments");
  ASSERT_FALSE(name.is_null());
  const auto centre = [](const json& r, int axis) { return (r[axis].get<double>() + r[axis + 2].get<double>()) / 2; };
  ASSERT_TRUE(person->click(centre(name["rect"], 0), centre(name["rect"], 1)).has_value());
  ASSERT_TRUE(person->tap_holding("a", "Control_L").has_value());
  ASSERT_TRUE(person->type("Zed").has_value());
  EXPECT_EQ(value_of("TextInput", "Name on new comments", "Zed"), "Zed") << "the prompt under the dialog took keys";
  ASSERT_TRUE(person->tap("Escape").has_value());
  state_when([](const json& s) { return s["dialog"].is_null(); }, "Escape left the preferences open");
  EXPECT_EQ(ok({"state"})["password_prompt"], true) << "Escape went to the prompt under the dialog";
  ASSERT_FALSE(focused_role("PasswordInput").is_null()) << "the prompt did not take the keys back";
  ASSERT_TRUE(person->type("secret\n").has_value());
  EXPECT_EQ(documents_when(1)[0]["name"], "locked.pdf");

  // Asked for over an open dialog, the prompt comes in front and has the keys.
  command("app.preferences");
  state_when([](const json& s) { return s["dialog"] == "Preferences"; }, "the preferences never opened again");
  const fs::path copy = scratch_.path() / "copy.pdf";
  fs::copy_file(file, copy);
  ok({"open", "path=" + copy.string()});
  ASSERT_FALSE(focused_role("PasswordInput").is_null()) << "the prompt over the dialog did not take the keys";
  ASSERT_TRUE(person->type("secret\n").has_value());
  EXPECT_EQ(documents_when(2)[1]["name"], "copy.pdf");
  EXPECT_EQ(ok({"state"})["dialog"], "Preferences");
}

class WindowFilesGerman : public WindowFiles {
 protected:
  void SetUp() override {
    start_window({{"QUIRELET_DIALOG_ANSWERS", answers().string()}, {"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}});
  }
};

// The password prompt and the dialog that makes a PDF of images speak the interface's language,
// down to the refusal of a wrong password.
TEST_F(WindowFilesGerman, ThePasswordPromptAndTheImagesDialogSpeakTheInterfacesLanguage) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path file = scratch_.path() / "locked.pdf";
  ASSERT_FALSE(write_locked_pdf(file).empty());
  ok({"open", "path=" + file.string()});
  const auto shown = [&](const std::string& text) { return ok({"inspect", "query=" + text})["widgets"].size(); };
  EXPECT_EQ(shown("\u201elocked.pdf\u201c ist gesch\u00fctzt. Geben Sie ein Kennwort ein"), 1u);
  EXPECT_GE(shown("Kennwort erforderlich"), 1u);
  ok({"type", "text=wrong"});
  ok({"key", "key=Enter"});
  state_when([](const json& s) { return !s["password_prompt_details"]["error"].is_null(); },
             "the wrong password was never refused");
  EXPECT_EQ(shown("Falsches Kennwort. Versuchen Sie es erneut."), 1u);
  ok({"click", "label=Abbrechen"});
  state_when([](const json& s) { return s["password_prompt"] == false; }, "the prompt stayed");

  const fs::path first = write_png("first.png", 40, 30);
  const fs::path second = write_png("second.png", 90, 60);
  answer({first.string() + "\t" + second.string()});
  command("create.images");
  state_when([](const json& s) { return s["dialog"] == "CreateImages"; }, "the dialog never opened");
  EXPECT_EQ(shown("Ausgew\u00e4hlte Bilddateien: 2"), 1u);
  EXPECT_EQ(shown("Die DPI legen die gedruckte Seitengr\u00f6\u00dfe fest"), 1u);
  EXPECT_EQ(shown("Benutzerdefinierte DPI verwenden"), 1u);
  ok({"click", "label=Abbrechen"});
  state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog stayed");
  EXPECT_EQ(ok({"state"})["documents"].size(), 0u);
  // Escape closes it as it closes every dialog, and creates nothing.
  answer({first.string()});
  command("create.images");
  state_when([](const json& s) { return s["dialog"] == "CreateImages"; }, "the dialog never opened again");
  ok({"key", "key=Escape"});
  state_when([](const json& s) { return s["dialog"].is_null(); }, "Escape left the dialog");
  EXPECT_EQ(ok({"state"})["documents"].size(), 0u);
}

// One new PDF from a PDF, a picture and a text file, in the order chosen; a file of no usable kind
// is only named in the notice, and the result opens in the page organizer.
TEST_F(WindowFiles, OnePdfFromSeveralFilesNamesTheFilesLeftOut) {
  QUIRELET_REQUIRE_QPDF();
  auto blank = engine::create_blank_document({}, 2, 612, 792);
  ASSERT_TRUE(blank.has_value());
  const fs::path pdf = scratch_.path() / "two pages.pdf";
  std::ofstream(pdf, std::ios::binary) << as_string(*blank);
  const fs::path png = write_png("picture.png", 40, 30);
  const fs::path text = scratch_.path() / "notes.txt";
  std::ofstream(text) << "Minutes of the meeting\n";
  const fs::path other = scratch_.path() / "data.xyz";
  std::ofstream(other) << "not a document";

  answer({pdf.string() + "\t" + other.string() + "\t" + png.string() + "\t" + text.string()});
  command("create.multiple");
  json docs = documents_when(1);
  EXPECT_EQ(docs[0]["name"], "Combined.pdf");
  EXPECT_EQ(docs[0]["pages"], 4);
  EXPECT_EQ(docs[0]["dirty"], true);
  json state = ok({"state"});
  EXPECT_EQ(state["notice"], "Created a PDF from 3 files; left out: data.xyz");
  EXPECT_EQ(state["active"]["organize"], true);
  const fs::path saved = scratch_.path() / "combined.pdf";
  save_as(saved);
  expect_clean_pdf(saved);

  // The automation tool makes the same pages of the same files.
  const fs::path reference = scratch_.path() / "reference.pdf";
  run_cli_script(
      json::array({{{"tool", "doc_create_multiple"},
                    {"args", {{"paths", {pdf.string(), png.string(), text.string()}}, {"out", reference.string()}}}}}));
  const auto text_of = [](const fs::path& file) {
    return testing::run_program({"/usr/bin/pdftotext", "-layout", file.string(), "-"}).output;
  };
  EXPECT_NE(text_of(saved).find("Minutes of the meeting"), std::string::npos);
  EXPECT_EQ(text_of(saved), text_of(reference));
  const auto pages_line = [](const fs::path& file) {
    const std::string out = testing::run_program({"/usr/bin/pdfinfo", file.string()}).output;
    const std::size_t at = out.find("Pages:");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
  };
  EXPECT_EQ(pages_line(saved), "Pages:           4");
  EXPECT_EQ(pages_line(reference), pages_line(saved));
  const std::string sizes = testing::run_program({"/usr/bin/pdfinfo", "-f", "3", "-l", "3", saved.string()}).output;
  EXPECT_NE(sizes.find("Page    3 size:  40 x 30 pts"), std::string::npos) << sizes;

  // Nothing usable: a notice, and no new tab.
  answer({other.string()});
  command("create.multiple");
  state = state_when(
      [](const json& s) {
        return s["notice"] == "None of those files can be made into a PDF; use PDFs, images or .txt files";
      },
      "no notice for files that cannot be used");
  EXPECT_EQ(state["documents"].size(), 1u);
  const std::string asked = read_file(answers().string() + ".asked");
  EXPECT_NE(asked.find("open_files\t\tPDF, images and text: pdf png jpg jpeg tif tiff gif bmp jp2 j2k jpx txt text; "
                       "PDF: pdf\t"),
            std::string::npos)
      << asked;
}

TEST_F(WindowFiles, NewDocumentsFromABlankPageChosenImagesAndTheClipboard) {
  QUIRELET_REQUIRE_QPDF();
  command("create.blank");
  json docs = documents_when(1);
  EXPECT_EQ(docs[0], json({{"tab", 0},
                           {"doc", docs[0]["doc"]},
                           {"name", "Untitled.pdf"},
                           {"path", nullptr},
                           {"pages", 1},
                           {"dirty", true},
                           {"revision", 0},
                           {"active", true}}));
  const fs::path blank = scratch_.path() / "blank.pdf";
  save_as(blank);
  expect_clean_pdf(blank);
  EXPECT_NE(testing::run_program({"/usr/bin/pdfinfo", blank.string()}).output.find("612 x 792 pts"), std::string::npos);

  // Two images chosen, one unreadable: nothing is offered.
  const fs::path first = write_png("first.png", 40, 30);
  const fs::path second = write_png("second.png", 90, 60);
  answer({first.string() + "\t" + (scratch_.path() / "gone.png").string()});
  command("create.images");
  json state = state_when([](const json& s) { return s["notice"].is_string(); }, "no notice for the missing image");
  EXPECT_EQ(
      state["notice"].get<std::string>().rfind("Couldn't read " + (scratch_.path() / "gone.png").string() + ": ", 0),
      0u);
  EXPECT_EQ(state["dialog"], nullptr);

  answer({first.string() + "\t" + second.string()});
  command("create.images");
  state_when([](const json& s) { return s["dialog"] == "CreateImages"; }, "the dialog never opened");
  EXPECT_EQ(ok({"inspect", "query=Selected image files: 2"})["widgets"].size(), 1u);
  ok({"click", "label=Use 72 DPI (one point per pixel)"});
  ok({"click", "label=Create"});
  docs = documents_when(2);
  EXPECT_EQ(docs[1]["name"], "Images.pdf");
  EXPECT_EQ(docs[1]["pages"], 2);
  const fs::path images = scratch_.path() / "images.pdf";
  save_as(images);
  expect_clean_pdf(images);
  const std::string info = testing::run_program({"/usr/bin/pdfinfo", "-f", "1", "-l", "2", images.string()}).output;
  EXPECT_NE(info.find("Page    1 size:  40 x 30 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  90 x 60 pts"), std::string::npos) << info;

  // The clipboard of a fresh X server is empty.
  command("create.clipboard");
  EXPECT_EQ(state_when([](const json& s) { return s["notice"] == "The clipboard has no image or text"; },
                       "no notice for the empty clipboard")["documents"]
                .size(),
            2u);
  // A picture put there by xclip becomes a page of its size.
  const fs::path picture = write_png("clip.png", 50, 20);
  std::map<std::string, std::string> env = {{"DISPLAY", server_->display()}};
  auto put =
      ui::testing::run_program("/usr/bin/xclip", {"-selection", "clipboard", "-t", "image/png", "-i", picture.string()},
                               env, {}, std::chrono::seconds(10));
  ASSERT_TRUE(put.has_value()) << put.error();
  command("create.clipboard");
  docs = documents_when(3);
  EXPECT_EQ(docs[2]["name"], "Clipboard.pdf");
  EXPECT_EQ(docs[2]["dirty"], true);
  const fs::path clip = scratch_.path() / "clip.pdf";
  save_as(clip);
  expect_clean_pdf(clip);
  EXPECT_NE(testing::run_program({"/usr/bin/pdfinfo", clip.string()}).output.find("50 x 20 pts"), std::string::npos);
  // A JPEG on the clipboard is pixels too: the 25 dpi its file was saved with does not size the page.
  const fs::path photo = write_jpeg("clip.jpg");
  {
    std::fstream jfif(photo, std::ios::binary | std::ios::in | std::ios::out);
    jfif.seekp(13);
    jfif.write("\x01\x00\x19\x00\x19", 5);  // resolution unit: dots per inch, 25 by 25
  }
  put =
      ui::testing::run_program("/usr/bin/xclip", {"-selection", "clipboard", "-t", "image/jpeg", "-i", photo.string()},
                               env, {}, std::chrono::seconds(10));
  ASSERT_TRUE(put.has_value()) << put.error();
  command("create.clipboard");
  docs = documents_when(4);
  EXPECT_EQ(docs[3]["name"], "Clipboard.pdf");
  const fs::path clip_photo = scratch_.path() / "clip-photo.pdf";
  save_as(clip_photo);
  expect_clean_pdf(clip_photo);
  const std::string photo_info = testing::run_program({"/usr/bin/pdfinfo", clip_photo.string()}).output;
  EXPECT_NE(photo_info.find("96 x 64 pts"), std::string::npos) << photo_info;
}

// Every way the window makes a document gives one that exists only in memory: a new document
// counts as unsaved, and closing it asks first; an earlier state of an open file (a signed
// version, a revision) is that file's bytes as they were, so nothing of it is unsaved: its tab
// is not marked edited and it closes without asking.
TEST_F(WindowFiles, EveryDocumentTheWindowMakesAsksBeforeItClosesUnsaved) {
  use_direct_calls();
  const fs::path two_pages = scratch_.path() / "two pages.pdf";
  std::ofstream(two_pages, std::ios::binary) << testing_pages::blank_pages_pdf(2, 200, 300);
  const fs::path png = write_png("picture.png", 40, 30);
  const fs::path text = scratch_.path() / "words.txt";
  std::ofstream(text) << "Some words to keep";
  // A signed copy (two revisions) and a copy with a note, made by the command-line program.
  const fs::path id_file = scratch_.path() / "clerk.p12";
  const fs::path signed_file = scratch_.path() / "signed.pdf";
  const fs::path noted = scratch_.path() / "noted.pdf";
  fs::copy_file(two_pages, noted);
  run_cli_script(json::array(
      {{{"tool", "sign_id_create"},
        {"args", {{"name", "Clerk"}, {"password", "opensesame"}, {"key", "p256"}, {"path", id_file.string()}}}},
       {{"tool", "doc_open"}, {"args", {{"path", two_pages.string()}}}},
       {{"tool", "sign_document"},
        {"args", {{"doc", 1}, {"id", id_file.string()}, {"password", "opensesame"}, {"out", signed_file.string()}}}},
       {{"tool", "doc_open"}, {"args", {{"path", noted.string()}}}},
       {{"tool", "comment_add"},
        {"args", {{"doc", 2}, {"page", 1}, {"type", "note"}, {"at", {20, 20}}, {"contents", "Look"}}}},
       {{"tool", "doc_save"}, {"args", {{"doc", 2}}}}}));
  ASSERT_TRUE(fs::exists(signed_file));
  // The name of the document in the active tab, or null.
  const auto active_name = [](const json& state) {
    for (const json& document : state["documents"]) {
      if (document["active"] == true) return document["name"];
    }
    return json();
  };
  const auto open = [&](const fs::path& path) {
    ok({"open", "path=" + path.string()});
    state_when([&](const json& s) { return active_name(s) == path.filename().string(); },
               "the file never became the active tab");
  };
  const auto click = [&](const std::string& label) { ok({"click", "label=" + label}); };
  struct Case {
    const char* how;
    std::string name;
    std::function<void()> make;
    std::optional<fs::path> source = std::nullopt;  // the document it is made from, opened first
    bool unsaved = true;
  };
  const std::vector<Case> cases = {
      {"blank page", "Untitled.pdf", [&] { command("create.blank"); }},
      {"a picture opened", "picture.pdf",
       [&] {
         answer({png.string()});
         command("create.file");
       }},
      {"several files", "Combined.pdf",
       [&] {
         answer({two_pages.string() + "\t" + png.string() + "\t" + text.string()});
         command("create.multiple");
       }},
      {"chosen images", "picture.pdf",
       [&] {
         answer({png.string()});
         command("create.images");
         state_when([](const json& s) { return s["dialog"] == "CreateImages"; }, "the dialog never opened");
         click("Create");
       }},
      {"the clipboard", "Clipboard.pdf",
       [&] {
         const auto put = ui::testing::run_program("/usr/bin/xclip", {"-selection", "clipboard", "-i", text.string()},
                                                   {{"DISPLAY", server_->display()}}, {}, std::chrono::seconds(10));
         ASSERT_TRUE(put.has_value()) << put.error();
         command("create.clipboard");
       }},
      {"the combine screen", "Combined.pdf",
       [&] {
         command("page.combine");
         answer({two_pages.string() + "\t" + signed_file.string()});
         press("Add files\u2026");
         state_when([](const json& s) { return s["combine"]["rows"].size() == 2; }, "the files were never added");
         press("Combine");
       }},
      {"extracted pages", "two pages (extract).pdf",
       [&] {
         command("page.extract");
         click("Extract");
       },
       two_pages},
      {"a comment summary", "Summary of comments on noted.pdf",
       [&] {
         command("comment.summarize");
         click("Create PDF Comment Summary");
       },
       noted},
      {"a signed version", "signed (signed version).pdf",
       [&] {
         command("sign.panel");
         state_when([&](const json&) { return widget_rect("Rev. 2: Signed by Clerk").has_value(); },
                    "no signature row");
         press("Rev. 2: Signed by Clerk");
         const auto heading = [&] { return widget_rect("Signature validity is UNKNOWN:"); };
         state_when([&](const json&) { return heading().has_value(); }, "the row never opened");
         const json r = *heading();
         ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
             "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2), "button=secondary"});
         click("View signed version");
       },
       signed_file, false},
      {"an earlier revision", "signed (revision 1).pdf",
       [&] {
         ok({"key", "key=D", "modifiers=[\"ctrl\"]"});
         press("Advanced");
         state_when([](const json& s) { return s["dialog"] == "Properties(Advanced)"; }, "no Advanced tab");
         press("View revision 1");
       },
       signed_file, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.source) open(*c.source);
    const std::size_t before = ok({"state"})["documents"].size();
    c.make();
    if (HasFatalFailure()) return;
    const json made =
        state_when([&](const json& s) { return s["documents"].size() == before + 1 && active_name(s) == c.name; },
                   "the new document never came");
    const json& document = made["documents"].back();
    EXPECT_EQ(document["active"], true);
    EXPECT_EQ(document["path"], nullptr);
    EXPECT_EQ(document["dirty"], c.unsaved);
    if (!c.unsaved) {
      EXPECT_TRUE(widget_rect(c.name).has_value());
      EXPECT_FALSE(widget_rect(c.name + " (edited)").has_value());
    }
    command("file.close");
    if (c.unsaved) {
      state_when([](const json& s) { return s["close_prompt"] == true; }, "closing never asked");
      click("Don't save");
    }
    documents_when(before);
    EXPECT_EQ(ok({"state"})["close_prompt"], false);
  }
}

TEST_F(WindowFiles, ClosingANeverSavedDocumentAsksWhereToSaveItFirst) {
  QUIRELET_REQUIRE_QPDF();
  command("create.blank");
  command("file.close");
  EXPECT_EQ(ok({"state"})["close_prompt"], true);
  // Cancelling the save dialog keeps the document open.
  answer({""});
  ok({"click", "label=Save"});
  state_when([](const json& s) { return s["file_dialog_open"] == false; }, "the dialog slot stayed claimed");
  EXPECT_EQ(ok({"state"})["documents"].size(), 1u);
  const fs::path first = scratch_.path() / "first.pdf";
  command("file.close");
  answer({first.string()});
  ok({"click", "label=Save"});
  documents_when(0);
  expect_clean_pdf(first);

  // Closing the window waits for the save dialog's answer, then ends.
  command("create.blank");
  documents_when(1);
  ASSERT_TRUE(server_->close_windows().has_value());
  state_when([](const json& s) { return s["close_prompt"] == true; }, "the close question never came");
  const fs::path last = scratch_.path() / "last.pdf";
  answer({last.string()});
  (void)ui({"click", "label=Save"});
  const auto ended = window_->wait(std::chrono::seconds(20));
  ASSERT_TRUE(ended.has_value()) << ended.error();
  EXPECT_EQ(*ended, 0);
  expect_clean_pdf(last);
}

TEST_F(WindowFiles, DroppedFilesOpenInTabsOfTheirOwn) {
  const fs::path picture = write_png("dropped.png", 40, 40);
  const fs::path notes = scratch_.path() / "dropped.txt";
  std::ofstream(notes) << "dropped text\n";
  const fs::path missing = scratch_.path() / "missing.pdf";
  auto dropped = drop_files(server_->display(), {picture.string(), missing.string(), notes.string()});
  ASSERT_TRUE(dropped.has_value()) << dropped.error();
  const json docs = documents_when(2);
  EXPECT_EQ(docs[0]["name"], "dropped.pdf");
  EXPECT_EQ(docs[1]["name"], "dropped.pdf");
  EXPECT_EQ(docs[1]["active"], true);
  // The unreadable one is reported; the files after it still open.
  const json state = ok({"state"});
  EXPECT_EQ(state["notice"].get<std::string>().rfind("Couldn't read missing.pdf: ", 0), 0u) << state.dump();
  // A path written with its trailing slash is named by its last component, made text.
  const fs::path gone = scratch_.path() / "gone\xFF";
  ASSERT_TRUE(drop_files(server_->display(), {gone.string() + "/"}).has_value());
  state_when(
      [](const json& s) {
        return s["notice"].is_string() && s["notice"].get<std::string>().starts_with("Couldn't read gone\uFFFD: ");
      },
      "the unreadable folder was not reported under its last name");
}

TEST_F(WindowFiles, FilesDroppedOnTheOrganizerGoInWhereTheyFallAndOnCombineJoinTheList) {
  const auto pdf_of = [&](const std::string& name, const std::vector<std::string>& boxes) {
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < boxes.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
    pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(boxes.size()) + " >>");
    for (const std::string& box : boxes) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + "] >>");
    const fs::path file = scratch_.path() / name;
    std::ofstream(file, std::ios::binary) << pdf.build("/Root 1 0 R");
    return file;
  };
  const fs::path document = pdf_of("three.pdf", {"300 200", "200 300", "250 250"});
  const fs::path dropped = pdf_of("dropped.pdf", {"111 222"});
  ok({"open", "path=" + document.string()});
  ok({"set", "key=organize", "value=on"});
  json cells;
  for (int i = 0; i < 200 && cells.size() < 3; ++i) {
    cells = ok({"inspect", "role=ListBoxOption"})["widgets"];
    if (cells.size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(cells.size(), 3U) << cells.dump();
  // On the left half of the second page: the dropped page becomes the second. A file among
  // them that cannot be read is reported, under its name made text, and the others still go in.
  const json& second = cells[1]["rect"];
  const int x = static_cast<int>(second[0].get<double>()) + 5;
  const int y = static_cast<int>((second[1].get<double>() + second[3].get<double>()) / 2);
  const fs::path missing = scratch_.path() / "missing\xFF.pdf";
  ASSERT_TRUE(drop_files(server_->display(), {missing.string(), dropped.string()}, x, y).has_value());
  const json inserted =
      state_when([](const json& s) { return s["documents"][0]["pages"] == 4; }, "nothing was inserted");
  json docs = inserted["documents"];
  EXPECT_EQ(docs.size(), 1U);
  EXPECT_TRUE(inserted["notice"].is_string() &&
              inserted["notice"].get<std::string>().starts_with("Couldn't read missing\uFFFD.pdf: "))
      << inserted["notice"];
  command("file.save");
  state_when([](const json& s) { return s["documents"][0]["dirty"] == false; }, "the document was never saved");
  const auto info = testing::run_program({"/usr/bin/pdfinfo", "-f", "1", "-l", "4", document.string()});
  const auto size_of = [&](int page) {
    const std::string key = "Page    " + std::to_string(page) + " size:";
    const std::size_t at = info.output.find(key);
    if (at == std::string::npos) return std::string();
    const std::size_t start = info.output.find_first_not_of(' ', at + key.size());
    return info.output.substr(start, info.output.find(" pts", start) - start);
  };
  EXPECT_EQ(size_of(1), "300 x 200");
  EXPECT_EQ(size_of(2), "111 x 222");
  EXPECT_EQ(size_of(3), "200 x 300");

  // A folder dropped with its trailing slash is named by its last component; only a path that
  // names no component at all is reported as "dropped.pdf". Neither can be read as a file.
  fs::create_directory(scratch_.path() / "scans");
  const std::pair<std::string, std::string> unreadable[] = {{(scratch_.path() / "scans").string() + "/", "scans"},
                                                            {"/", "dropped.pdf"}};
  for (const auto& [path, name] : unreadable) {
    ASSERT_TRUE(drop_files(server_->display(), {path}, x, y).has_value());
    const std::string expected = "Couldn't read " + name + ": ";
    state_when(
        [&](const json& s) { return s["notice"].is_string() && s["notice"].get<std::string>().starts_with(expected); },
        "an unreadable drop was not reported under its name");
  }
  EXPECT_EQ(ok({"state"})["documents"][0]["pages"], 4);

  // With the combine screen shown and no tab active, dropped files join its list instead.
  command("file.close");
  documents_when(0);
  command("page.combine");
  ASSERT_TRUE(drop_files(server_->display(), {dropped.string(), document.string()}).has_value());
  const json rows = state_when([](const json& s) { return s["combine"]["rows"].size() == 2; },
                               "the dropped files never joined the list")["combine"]["rows"];
  EXPECT_EQ(rows[0]["name"], "dropped.pdf");
  EXPECT_EQ(rows[1]["name"], "three.pdf");
  EXPECT_EQ(ok({"state"})["documents"].size(), 0U);
}

TEST_F(WindowFiles, DamagedAndUnreadableFilesAreRefusedWithTheirReasonAndTheWindowGoesOn) {
  const fs::path damaged = scratch_.path() / "damaged.pdf";
  std::ofstream(damaged, std::ios::binary) << "%PDF-1.7\nthis is no document at all\n";
  const fs::path folder = scratch_.path() / "folder.pdf";
  fs::create_directories(folder);
  const fs::path missing = scratch_.path() / "missing.pdf";
  const std::pair<fs::path, std::string> cases[] = {
      {damaged, "Couldn't open damaged.pdf: "},
      {folder, "Couldn't "},
      {missing, "Couldn't read missing.pdf: "},
  };
  for (const auto& [file, notice] : cases) {
    const CliAnswer answer = ui({"open", "path=" + file.string()});
    EXPECT_NE(answer.exit_code, 0) << file;
    const json state = ok({"state"});
    EXPECT_EQ(state["documents"].size(), 0U) << file;
    ASSERT_TRUE(state["notice"].is_string()) << file;
    EXPECT_TRUE(state["notice"].get<std::string>().starts_with(notice)) << state["notice"];
  }
  // The window still opens a good file afterwards.
  const fs::path good = write_png("good.png", 20, 20);
  ok({"open", "path=" + good.string()});
  EXPECT_EQ(documents_when(1)[0]["name"], "good.pdf");
}

// One page and a stream of incompressible bytes, so that writing the document takes a while and
// can be cut off part of the way through.
std::string large_pdf(std::size_t stream_bytes) {
  std::string blob(stream_bytes, '\0');
  std::uint32_t x = 2463534242U;
  for (char& c : blob) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /PieceInfo << /Data 5 0 R >> >>");
  pdf.add_stream("", "0 0 1 rg 20 20 100 80 re f\n");
  pdf.add_stream("", blob);
  return pdf.build("/Root 1 0 R");
}

// The window started with this control file: the process whose arguments name it.
std::optional<pid_t> window_process(const fs::path& control) {
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string words = read_file(entry.path() / "cmdline");
    std::ranges::replace(words, '\0', ' ');
    if (words.find("--control " + control.string()) != std::string::npos && words.find(" ui ") == std::string::npos) {
      return static_cast<pid_t>(std::stol(name));
    }
  }
  return std::nullopt;
}

// A save cut off part of the way: the window may write no more than a third of the document to
// any file, so the system ends it (or refuses the write) in the middle of writing the copy. The
// file it was saving over keeps its old bytes and nothing else appears in its folder.
TEST_F(WindowFiles, ASaveCutOffMidWayLeavesTheOldFileAndNoPartialCopy) {
  const fs::path folder = scratch_.path() / "documents";
  fs::create_directories(folder);
  const fs::path document = folder / "large.pdf";
  const std::string original = large_pdf(3 << 20);
  std::ofstream(document, std::ios::binary) << original;
  ok({"open", "path=" + document.string()});
  documents_when(1);
  command("page.rotate");
  state_when([](const json& s) { return s["documents"][0]["dirty"] == true; }, "the rotation left no change");

  const rlimit size_limit{1 << 20, 1 << 20};
  const rlimit no_core{0, 0};
  const auto pid = window_process(control());
  ASSERT_TRUE(pid.has_value());
  ASSERT_EQ(::prlimit(*pid, RLIMIT_CORE, &no_core, nullptr), 0);
  ASSERT_EQ(::prlimit(*pid, RLIMIT_FSIZE, &size_limit, nullptr), 0);
  (void)ui({"command", "id=file.save"});
  const auto ended = window_->wait(std::chrono::seconds(20));
  if (ended.has_value() || ended.error() != "still running") {
    // The system ended the window for writing past the limit.
    EXPECT_EQ(ended.error(), "ended by signal " + std::to_string(SIGXFSZ));
  } else {
    const json s = ok({"state"});
    ASSERT_TRUE(s["notice"].is_string()) << s.dump();
    EXPECT_TRUE(s["notice"].get<std::string>().starts_with("Couldn't save large.pdf: ")) << s["notice"];
    EXPECT_EQ(s["documents"][0]["dirty"], true);
  }
  EXPECT_TRUE(read_file(document) == original) << "the saved-over file changed";
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"large.pdf"});
}

// A document of many pages opens whole and the window goes on answering: its last page can be
// shown and the document closed again.
TEST_F(WindowFiles, ADocumentOfTwentyThousandPagesOpensAndTheWindowKeepsAnswering) {
  constexpr int kPages = 20000;
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < kPages; ++i) kids += std::to_string(i + 4) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
  pdf.add_stream("", "0 0 1 rg 20 20 100 80 re f\n");
  for (int i = 0; i < kPages; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 3 0 R >>");
  const fs::path document = scratch_.path() / "many.pdf";
  std::ofstream(document, std::ios::binary) << pdf.build("/Root 1 0 R");
  ok({"open", "path=" + document.string()});
  EXPECT_EQ(documents_when(1)[0]["pages"], kPages);
  ok({"set", "key=page", "value=" + std::to_string(kPages)});
  EXPECT_EQ(ok({"state"})["active"]["page"], kPages);
  command("file.close");
  documents_when(0);
}

// The desktop's dialog program, played by a script: it notes its words, waits until the test
// releases it (twenty seconds at most, so none outlives a failed test), and prints the prepared
// answer.
// A desktop without any file dialog program: Open says so, in the interface's language, and
// the dialog slot is free again.
class WindowWithoutDialogs : public WindowSession {
 protected:
  void SetUp() override {
    const fs::path bin = scratch_.path() / "empty-bin";
    fs::create_directories(bin);
    start_window({{"PATH", bin.string()}, {"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}});
  }
};

TEST_F(WindowWithoutDialogs, OpenSaysInTheInterfacesLanguageThatNoFilePickerCanBeShown) {
  press("\u00d6ffnen", "title_bar");
  const json state = state_when([](const json& s) { return s["notice"].is_string(); }, "no notice came");
  EXPECT_TRUE(state["notice"].get<std::string>().starts_with("Die Dateiauswahl konnte nicht angezeigt werden: "))
      << state["notice"];
  EXPECT_EQ(state["file_dialog_open"], false);
}

class WindowNativeDialog : public WindowSession {
 protected:
  void SetUp() override {
    const fs::path bin = scratch_.path() / "bin";
    fs::create_directories(bin);
    {
      std::ofstream script(bin / "zenity");
      script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (scratch_.path() / "words").string() << "'\n"
             << "i=0; while [ ! -f '" << release().string()
             << "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
             << "cat '" << (scratch_.path() / "answer").string() << "'\n";
    }
    fs::permissions(bin / "zenity", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    start_window({{"PATH", bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")}});
  }
  fs::path release() const { return scratch_.path() / "release"; }
};

TEST_F(WindowNativeDialog, OneDialogAtATimeAndAnAnswerForAClosedDocumentChangesNothing) {
  const fs::path file = scratch_.path() / "page.pdf";
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  std::ofstream(file, std::ios::binary) << pdf.build("/Root 1 0 R");
  ok({"open", "path=" + file.string()});
  command("page.rotate");
  command("file.save_as");
  EXPECT_EQ(ok({"state"})["file_dialog_open"], true);
  command("file.open");
  EXPECT_EQ(ok({"state"})["notice"], "Another file dialog is still open. Finish with it first.");
  // The window keeps answering while the dialog is open; the document closes meanwhile.
  command("file.close");
  ok({"click", "label=Don't save"});
  EXPECT_EQ(ok({"state"})["documents"].size(), 0u);

  const fs::path target = scratch_.path() / "copy.pdf";
  std::ofstream(scratch_.path() / "answer") << target.string() << "\n";
  std::ofstream(release()) << "";
  const json state = state_when([](const json& s) { return s["file_dialog_open"] == false; }, "the answer never came");
  EXPECT_EQ(state["notice"], "The document was closed before it could be saved.");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(read_file(scratch_.path() / "words"),
            "--file-selection\n--save\n--confirm-overwrite\n--filename=page.pdf\n--file-filter=PDF | *.pdf *.PDF\n");
}

// Replace Pages is meant for the document as it was when the file was asked for: an edit made
// while the dialog is open keeps the chosen file from being used.
TEST_F(WindowNativeDialog, ReplacePagesWithAFileChosenAfterAnEditChangesNothing) {
  const fs::path file = scratch_.path() / "page.pdf";
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  const std::string bytes = pdf.build("/Root 1 0 R");
  std::ofstream(file, std::ios::binary) << bytes;
  const fs::path other = scratch_.path() / "other.pdf";
  std::ofstream(other, std::ios::binary) << bytes;
  ok({"open", "path=" + file.string()});
  command("page.replace");
  EXPECT_EQ(ok({"state"})["file_dialog_open"], true);
  command("page.rotate");
  std::ofstream(scratch_.path() / "answer") << other.string() << "\n";
  std::ofstream(release()) << "";
  const json state = state_when([](const json& s) { return s["file_dialog_open"] == false; }, "the answer never came");
  EXPECT_EQ(state["notice"], "The document changed while you were choosing a file, so nothing was changed.");
  EXPECT_TRUE(state["dialog"].is_null()) << state["dialog"].dump();
}

// A file chosen for Replace Pages that is no PDF is named once with the reason; a PDF's pages are
// counted for the dialog, which offers the current page for replacing.
TEST_F(WindowNativeDialog, ReplacePagesNamesAnUnusableFileOnceAndCountsThePagesOfAPdf) {
  const auto pdf_of_pages = [](int count) {
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < count; ++i) kids += std::to_string(3 + i) + " 0 R ";
    pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    for (int i = 0; i < count; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    return pdf.build("/Root 1 0 R");
  };
  const fs::path file = scratch_.path() / "page.pdf";
  std::ofstream(file, std::ios::binary) << pdf_of_pages(2);
  const fs::path junk = scratch_.path() / "junk.pdf";
  std::ofstream(junk, std::ios::binary) << "no document here\n";
  const fs::path three = scratch_.path() / "three.pdf";
  std::ofstream(three, std::ios::binary) << pdf_of_pages(3);
  ok({"open", "path=" + file.string()});

  std::ofstream(scratch_.path() / "answer") << junk.string() << "\n";
  std::ofstream(release()) << "";
  command("page.replace");
  json state = state_when(
      [](const json& s) { return s["notice"].is_string() && s["notice"].get<std::string>().starts_with("Couldn't"); },
      "the answer never came");
  const std::string notice = state["notice"].get<std::string>();
  EXPECT_TRUE(notice.starts_with("Couldn't use junk.pdf: ")) << notice;
  EXPECT_EQ(notice.find("junk.pdf", 20), std::string::npos) << notice;
  EXPECT_TRUE(state["dialog"].is_null()) << state["dialog"].dump();

  std::ofstream(scratch_.path() / "answer") << three.string() << "\n";
  command("page.replace");
  state = state_when([](const json& s) { return s["dialog"] == "ReplacePages"; }, "Replace Pages never opened");
  EXPECT_EQ(ok({"inspect", "query=Replacement: pages of three.pdf"})["widgets"].size(), 1u);
  EXPECT_EQ(ok({"inspect", "query=of 3"})["widgets"].size(), 1u);
}

// An export is written for the document it was asked for; a tab chosen while its dialog was
// open stays in front, since nothing was left typed on the exported one.
TEST_F(WindowNativeDialog, AnExportAnsweredAfterSwitchingTabsLeavesTheChosenTabInFront) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [20 20 40 40] /Contents (Check the total) >>");
  const fs::path noted = scratch_.path() / "noted.pdf";
  std::ofstream(noted, std::ios::binary) << pdf.build("/Root 1 0 R");
  const fs::path plain = scratch_.path() / "plain.pdf";
  std::ofstream(plain, std::ios::binary) << testing_pages::blank_pages_pdf(1, 200, 200);
  ok({"open", "path=" + plain.string()});
  ok({"open", "path=" + noted.string()});
  command("comment.export");
  EXPECT_EQ(ok({"state"})["file_dialog_open"], true);
  press("plain.pdf");
  const auto active_name = [](const json& s) {
    for (const json& d : s["documents"]) {
      if (d["active"] == true) return d["name"].get<std::string>();
    }
    return std::string();
  };
  state_when([&](const json& s) { return active_name(s) == "plain.pdf"; }, "the tab was never chosen");
  const fs::path target = scratch_.path() / "notes.xfdf";
  std::ofstream(scratch_.path() / "answer") << target.string() << "\n";
  std::ofstream(release()) << "";
  const json state = state_when([](const json& s) { return s["file_dialog_open"] == false; }, "the answer never came");
  EXPECT_EQ(state["notice"], "Exported to " + target.string());
  EXPECT_NE(read_file(target).find("Check the total"), std::string::npos);
  EXPECT_EQ(active_name(state), "plain.pdf");
}

class WindowStartUp : public WindowSession {};

TEST_F(WindowStartUp, CreateImagesOffersTheNamedFilesAndOptionsActOnTheOpenedTab) {
  const fs::path image = scratch_.path() / "one.png";
  {
    auto png = ui::shell::encode_png(quarters(30, 20));
    ASSERT_TRUE(png.has_value());
    std::ofstream(image, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }
  start_window({}, {"--create-images", image.string(), image.string(), "--select", "1"});
  json state = state_when([](const json& s) { return s["dialog"] == "CreateImages"; }, "the dialog never opened");
  EXPECT_EQ(ok({"inspect", "query=Selected image files: 2"})["widgets"].size(), 1u);
  // Dismissing the dialog drops the images.
  ok({"click", "label=Cancel"});
  state = state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog stayed");
  EXPECT_EQ(state["documents"].size(), 0u);
  // With no tab, --select could not act; ui.set says why.
  EXPECT_NE(ui({"set", "key=select", "value=1"}).error.find("`select` needs an open document"), std::string::npos);
  EXPECT_NE(ui({"set", "key=select", "value=1,,2"}).error.find("`select` needs an open document"), std::string::npos);
  command("create.blank");
  documents_when(1);
  EXPECT_NE(ui({"set", "key=select", "value=1,,2"}).error.find("select: comma-separated page numbers"),
            std::string::npos);
  ok({"set", "key=select", "value=1,9"});
  EXPECT_EQ(ok({"state"})["selected_pages"], json({1}));
}

// With the page canvas's log at debug level, bringing another tab forward logs that the
// document left behind no longer asks for renders, naming it by its id as DocId(n).
TEST_F(WindowStartUp, TheLogNamesADocumentLeftBehindByATabSwitchAsDocId) {
  start_window({{"QUIRELET_LOG", "warn,page_canvas=debug"}});
  const fs::path first = scratch_.path() / "first.pdf";
  const fs::path second = scratch_.path() / "second.pdf";
  std::ofstream(first, std::ios::binary) << testing_pages::blank_pages_pdf(2, 300, 200);
  std::ofstream(second, std::ios::binary) << testing_pages::blank_pages_pdf(3, 300, 200);
  ok({"open", "path=" + first.string()});
  state_with_page();
  ok({"open", "path=" + second.string()});
  const json documents = documents_when(2);
  state_with_page();
  const std::string left_behind = "DocId(" + documents[1]["doc"].dump() + ") is no longer shown";
  const json inspected = ok({"inspect", "query=first.pdf"});
  std::string tab;
  for (const json& widget : inspected["widgets"]) {
    if (widget.value("clickable", false) && widget.value("label", std::string()).starts_with("first.pdf")) {
      tab = widget["id"].get<std::string>();
    }
  }
  ASSERT_FALSE(tab.empty()) << inspected.dump();
  EXPECT_EQ(read_file(scratch_.path() / "window.err").find(left_behind), std::string::npos);
  ok({"click", "id=" + tab});
  state_when([](const json& s) { return s["documents"][0]["active"] == true; }, "the first tab never came forward");
  std::string logged;
  for (int i = 0; i < 100 && logged.find(left_behind) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    logged = read_file(scratch_.path() / "window.err");
  }
  EXPECT_NE(logged.find(left_behind), std::string::npos) << logged.substr(0, 4000);
}

}  // namespace
}  // namespace quirelet::gui
