// The added-content tools on the real program: a text box and a picture added, listed, changed
// and deleted, the saved file read back by outside tools, and the refusals.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "quirelet/fonts/arabic_face.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using AddedItemCommands = ProgramFolder;

// The text pdftotext finds inside a box given in points from the top-left of page 1.
std::string text_in(const std::string& path, int x, int y, int w, int h) {
  // At 72 dots per inch one pixel is one point, so the box can be passed on in points unchanged.
  // The final "-" sends the text to standard output, where it is captured.
  const auto run = quirelet::testing::run_program({"/usr/bin/pdftotext", "-f", "1", "-l", "1", "-r", "72", "-x",
                                                   std::to_string(x), "-y", std::to_string(y), "-W", std::to_string(w),
                                                   "-H", std::to_string(h), path, "-"});
  return run.output;
}

TEST_F(AddedItemCommands, AddListUpdateDeleteAndSave) {
  write("plain.pdf", text_document({"Original line"}));
  make_jpeg(folder_, "photo.jpg");
  // The third item's rectangle is given with its corners the wrong way round (400 before 380) to
  // show that it is put in order. Items are numbered from 1 in the order they were added, and the
  // two updates leave the numbers alone, so index 3 still means "Remove me" when it is deleted.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "plain.pdf"}},
    {"tool": "page_add_text", "args": {"doc": 1, "page": 1, "at": [72, 72], "text": "Quarterly figures", "size": 14,
                                       "font": "times", "bold": true, "color": "#ff0000"}},
    {"tool": "page_add_image", "args": {"doc": 1, "page": 1, "path": "photo.jpg"}},
    {"tool": "page_add_text", "args": {"doc": 1, "page": 1, "rect": [300, 400, 500, 380], "text": "Remove me"}},
    {"tool": "content_list", "args": {"doc": 1}},
    {"tool": "content_update", "args": {"doc": 1, "page": 1, "index": 1, "rect": [72, 500, 372, 520],
                                        "text": "Moved figures", "align": "right"}},
    {"tool": "content_update", "args": {"doc": 1, "page": 1, "index": 2, "rotate": 90, "flip_h": true,
                                        "rect": [100, 100, 200, 164]}},
    {"tool": "content_delete", "args": {"doc": 1, "page": 1, "index": 3}},
    {"tool": "content_list", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "edited.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 10u) << run.out;

  EXPECT_EQ(steps[1].at("undo"), "Add text");
  EXPECT_EQ(steps[1].at("index"), 1);
  EXPECT_EQ(steps[2].at("undo"), "Add image");
  EXPECT_EQ(steps[2].at("index"), 2);
  // On a page of 612 by 792 points the left edge is (612 - 32) / 2 = 290 and the top is (792 - 20)
  // / 2 = 386.
  EXPECT_EQ(steps[2].at("rect"), Json::array({290, 386, 322, 406})) << steps[2];  // 32 x 20, centred
  EXPECT_EQ(steps[3].at("index"), 3);

  const Json& listed = steps[4];
  EXPECT_EQ(listed.at("count"), 3);
  // A box placed by a point gets a width of 200, from 72 to 272. Its height follows the text: one
  // line at size 14 takes 14 x 1.2 = 16.8 points, so it ends at 88.8.
  EXPECT_EQ(listed.at("items")[0],
            Json::parse(R"({"bold": true, "font": "Times", "index": 1, "italic": false, "page": 1,
                           "rect": [72, 72, 272, 88.8], "size": 14.0, "text": "Quarterly figures", "type": "text"})"));
  EXPECT_EQ(listed.at("items")[1].at("type"), "image");
  // The corners come back in order, and the height asked for is replaced by that of one line: with
  // no size given the text is 12 points, so 380 + 12 x 1.2 = 394.4.
  EXPECT_EQ(listed.at("items")[2].at("rect"), Json::array({300, 380, 500, 394.4}));

  EXPECT_EQ(steps[5].at("undo"), "Edit content");
  EXPECT_EQ(steps[6].at("undo"), "Edit content");
  EXPECT_EQ(steps[7].at("undo"), "Delete content");
  const Json& after = steps[8];
  // Deleting the last item leaves the other two at their places in the list.
  EXPECT_EQ(after.at("count"), 2);
  EXPECT_EQ(after.at("items")[0].at("text"), "Moved figures");
  // The box was asked to reach 520 but is again fitted to its line, 500 + 16.8. The update gave no
  // size, so the 14 points set at the start still hold.
  EXPECT_EQ(after.at("items")[0].at("rect"), Json::array({72, 500, 372, 516.8}));
  // The picture fills exactly the rectangle given, even though the same update turned it by a
  // quarter.
  EXPECT_EQ(after.at("items")[1].at("rect"), Json::array({100, 100, 200, 164}));

  const std::string saved = (folder_ / "edited.pdf").string();
  EXPECT_TRUE(qpdf_checks(saved));
  // The strip from 495 to 525 takes in the box's new place at 500 to 516.8.
  EXPECT_NE(text_in(saved, 72, 495, 310, 30).find("Moved figures"), std::string::npos);
  // The strip from 60 to 100 covers the first place, 72 to 88.8. Text found here would mean that
  // the update drew a second copy and left the old one.
  EXPECT_EQ(text_in(saved, 0, 60, 612, 40).find("figures"), std::string::npos) << "the old place is empty";
  const std::string everything = text_in(saved, 0, 0, 612, 792);
  EXPECT_EQ(everything.find("Remove me"), std::string::npos);
  EXPECT_NE(everything.find("Original line"), std::string::npos);
  // This tool is optional: without it the picture check is left out and the test can still pass.
  if (std::filesystem::exists("/usr/bin/pdfimages")) {
    const auto images = quirelet::testing::run_program({"/usr/bin/pdfimages", "-list", saved});
    // The listing names each image's encoding, so "jpeg" means the photo is stored as JPEG data
    // and was not decoded and packed another way.
    EXPECT_NE(images.output.find("jpeg"), std::string::npos) << images.output;
  }
}

TEST_F(AddedItemCommands, ArabicTextBoxesAreShapedAndReadBackInTheirOwnWords) {
  if (!fonts::has_arabic_face()) GTEST_SKIP() << "this build has no Arabic face (fonts-hosny-amiri)";
  write("plain.pdf", text_document({"Original line"}));
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "plain.pdf"}},
    {"tool": "page_add_text", "args": {"doc": 1, "page": 1, "rect": [72, 400, 400, 460], "size": 20,
                                       "text": "\u0645\u0631\u062d\u0628\u0627 2024", "align": "right"}},
    {"tool": "content_list", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "arabic.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 4u) << run.out;
  EXPECT_EQ(steps[2].at("items")[0].at("text"), "\u0645\u0631\u062d\u0628\u0627 2024");
  const std::string saved = (folder_ / "arabic.pdf").string();
  EXPECT_TRUE(qpdf_checks(saved));
  const std::string found = text_in(saved, 60, 390, 360, 40);
  EXPECT_NE(found.find("2024"), std::string::npos) << found;
  // Only the number and one letter are looked for, so the order in which pdftotext prints a line
  // of mixed direction does not matter. U+0645 is the plain letter, so finding it means the shaped
  // glyph maps back to what was typed.
  EXPECT_NE(found.find("\u0645"), std::string::npos) << found;
}

// A text box's text is kept in its record as a literal string: plain ASCII as it is, any other
// text as UTF-16BE with its byte-order mark, escaped; qpdf reads both back as the text typed.
TEST_F(AddedItemCommands, RecordTextIsALiteralString) {
  write("plain.pdf", text_document({"Original line"}));
  // One text goes beyond ASCII and the other holds parentheses, which delimit a literal string in
  // PDF and so need escaping.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "plain.pdf"}},
    {"tool": "page_add_text", "args": {"doc": 1, "page": 1, "at": [72, 72], "text": "h\u00e9llo"}},
    {"tool": "page_add_text", "args": {"doc": 1, "page": 1, "at": [72, 200], "text": "a(b)c"}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "saved.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string saved = (folder_ / "saved.pdf").string();
  ASSERT_TRUE(qpdf_checks(saved));

  // The file is searched as raw bytes because qpdf would decode the string and hide which form it
  // was written in.
  const std::vector<std::uint8_t> bytes = quirelet::testing::read_file(saved);
  const std::string file(bytes.begin(), bytes.end());
  // \376\377 is the byte-order mark FE FF. Each character then takes two bytes, the high one
  // first: "h" is \000h, and the accented letter, E9 in hexadecimal, is \000\351.
  EXPECT_NE(file.find("/Text (\\376\\377\\000h\\000\\351\\000l\\000l\\000o)"), std::string::npos);
  EXPECT_NE(file.find("/Text (a\\(b\\)c)"), std::string::npos);
  // A hexadecimal string would start with an angle bracket, so neither record may use that form.
  EXPECT_EQ(file.find("/Text <"), std::string::npos);

  const auto described = quirelet::testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", saved});
  const Json objects = Json::parse(described.output).at("qpdf").at(1);
  std::vector<std::string> texts;
  for (const auto& [key, object] : objects.items()) {
    // Entries that are not streams have no "stream" key, and looking it up with at() would throw.
    if (!object.contains("stream")) continue;
    const Json& dict = object.at("stream").at("dict");
    // The record sits in the dictionary of the item's own stream under /QZAdded, which also tells
    // these streams from the page's original content.
    if (dict.contains("/QZAdded")) texts.push_back(dict.at("/QZAdded").at("/Text").get<std::string>());
  }
  // The objects are visited in the order of their keys, which need not be the order the boxes were
  // added in, so the texts are sorted before they are compared.
  std::ranges::sort(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"u:a(b)c", "u:h\u00e9llo"}));
}

// A blank page holds only the program's own streams. Once one of two added items is deleted the
// page's /Contents is the one stream left, not an array holding it.
TEST_F(AddedItemCommands, DeletingDownToOneStreamLeavesThatStreamAsTheContents) {
  // The page has no /Contents at all, so every stream found on it later was put there by the
  // program.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  write("blank.pdf", pdf.build("/Root 1 0 R"));
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "blank.pdf"}},
    {"tool": "page_add_text", "args": {"doc": 1, "page": 1, "at": [72, 72], "text": "Stays"}},
    {"tool": "page_add_text", "args": {"doc": 1, "page": 1, "at": [72, 300], "text": "Goes"}},
    {"tool": "content_delete", "args": {"doc": 1, "page": 1, "index": 2}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "edited.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string saved = (folder_ / "edited.pdf").string();
  const auto pages = quirelet::testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=pages", saved});
  ASSERT_EQ(pages.exit_code, 0) << pages.output;
  // qpdf gives the contents as a list here whether the page holds one reference or an array. This
  // proves there is one stream; the form it is written in has to be read from the file's text.
  const Json contents = Json::parse(pages.output).at("pages").at(0).at("contents");
  ASSERT_EQ(contents.size(), 1u) << contents;
  // This rewrites the file to standard output with its objects as plain text, so the page
  // dictionary can be searched.
  const auto shown = quirelet::testing::run_program({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", saved, "-"});
  EXPECT_NE(shown.output.find("/Contents " + contents.at(0).get<std::string>()), std::string::npos);
  // An array holding a single reference would draw the same page, so only this search tells the
  // two forms apart.
  EXPECT_EQ(shown.output.find("/Contents ["), std::string::npos);
  EXPECT_NE(text_in(saved, 60, 60, 200, 40).find("Stays"), std::string::npos);
  EXPECT_EQ(text_in(saved, 0, 0, 612, 792).find("Goes"), std::string::npos);
}

TEST_F(AddedItemCommands, Refusals) {
  write("plain.pdf", text_document({"Original line"}));
  make_jpeg(folder_, "photo.jpg");
  // The three steps succeed and leave a text box as item 1 and a picture as item 2, so the case
  // under test is step 4 in each message. The array stays open for the case to close.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "plain.pdf"}},
    {"tool": "page_add_text", "args": {"doc": 1, "page": 1, "at": [72, 72], "text": "Box"}},
    {"tool": "page_add_image", "args": {"doc": 1, "page": 1, "path": "photo.jpg", "rect": [10, 10, 60, 60]}}, )";
  // Font names are lowered before the lookup, so "Comic" is reported as "comic", while align is
  // matched as written and "Center" is refused. A crop of 0.5 is already too much, since half from
  // each of two opposite sides would leave nothing. Items 1 and 2 are each given a change meant
  // for the other kind, and index 3 is one past the last item.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "page_add_text", "args": {"doc": 1, "page": 1, "text": "x"}}])",
       "step 4 (page_add_text): pass at [x, y] (the text's top-left) or rect"},
      {R"({"tool": "page_add_text", "args": {"doc": 1, "page": 1, "at": [1, 2, 3], "text": "x"}}])",
       "step 4 (page_add_text): at must be [x, y]"},
      {R"({"tool": "page_add_text", "args": {"doc": 1, "page": 1, "at": [1, 2], "text": "x", "font": "Comic"}}])",
       "step 4 (page_add_text): unknown font comic (helvetica, times, courier)"},
      {R"({"tool": "page_add_text", "args": {"doc": 1, "page": 1, "at": [1, 2], "text": "x", "align": "Center"}}])",
       "step 4 (page_add_text): unknown align Center"},
      {R"({"tool": "page_add_text", "args": {"doc": 1, "page": 1, "at": [1, 2], "text": "x", "size": 600}}])",
       "step 4 (page_add_text): the font size must be between 1 and 500 points"},
      // No-break spaces are white space too: they would make an invisible box.
      {R"({"tool": "page_add_text", "args": {"doc": 1, "page": 1, "at": [1, 2], "text": "\u00a0\u202f "}}])",
       "step 4 (page_add_text): type some text first"},
      {R"({"tool": "content_update", "args": {"doc": 1, "page": 1, "index": 2, "rotate": 45}}])",
       "step 4 (content_update): rotate must be a multiple of 90"},
      {R"({"tool": "content_update", "args": {"doc": 1, "page": 1, "index": 2, "text": "x"}}])",
       "step 4 (content_update): images have no text"},
      {R"({"tool": "content_update", "args": {"doc": 1, "page": 1, "index": 2, "crop": [0, 0, 0.5, 0]}}])",
       "step 4 (content_update): crop takes fractions from 0 to under 0.5 (left, bottom, right, top)"},
      {R"({"tool": "content_update", "args": {"doc": 1, "page": 1, "index": 1, "rotate": 90}}])",
       "step 4 (content_update): rotate, flip, crop and image apply to images"},
      {R"({"tool": "content_delete", "args": {"doc": 1, "page": 1, "index": 3}}])",
       "step 4 (content_delete): page 1 has no added item 3 (see content_list)"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    // The whole output is compared, so each refusal must print this one line and nothing more.
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
}

}  // namespace
}  // namespace quirelet::cli
