// Fill & Sign on the real program: marks, typed text, dates, typed and image signatures placed as
// one step each, the refusals, the date settings that later dates follow, and the saved file
// read back by qpdf and pdftotext.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// Writes an opaque RGBA PNG with Python's own zlib, independent of the program's encoders.
constexpr std::string_view kPngWriter = R"(import struct, sys, zlib
w, h = int(sys.argv[2]), int(sys.argv[3])
row = b"\x00" + b"\x20\x20\x80\xff" * w
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(row * h)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
)";

// One finished run of the program. An expectation about a failing run reads exit_code and err,
// since the message names the step that was refused.
struct Ran {
  // Indexed from 0 in script order, while the program's error messages count steps from 1:
  // steps[1] holds the result of what a message calls step 2. A call may print more than one
  // object, as the image previews do, which shifts the later indices.
  std::vector<Json> steps;
  int exit_code = 0;
  std::string err;
};

// Each test writes its input files into the fixture's folder, runs a JSON script of tool calls
// there and then checks the printed results and the saved files. The script names files relative
// to that folder, because run_steps passes it as the root.
class FillSignCommands : public ProgramFolder {
 protected:
  // Returns void because ASSERT_EQ leaves the function with a plain return. A fatal failure
  // therefore ends this helper only; the calling test goes on to its next line.
  void png(const std::string& name, int width, int height) const {
    const std::string script = write("png.py", kPngWriter);
    const auto run = quirelet::testing::run_program(
        {"/usr/bin/python3", script, path(name), std::to_string(width), std::to_string(height)});
    ASSERT_EQ(run.exit_code, 0);
  }
  // Writes the script under the same name on every call, so the calls in one test have to follow
  // one another. Nothing is asserted here: a refused script is an ordinary result, and the caller
  // decides which exit code it wants.
  Ran run_steps(const std::string& steps) const {
    const std::string script = write("steps.json", steps);
    // The qualification with this-> is required. The new variable run is already in scope inside
    // its own initializer and would hide the inherited method.
    const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
    return {printed_steps(run.out), run.exit_code, run.err};
  }
};

// Gives left, top, right, bottom in points, with y growing downwards. A comment without a rect, or
// with one that is not a list of numbers, throws and so fails the test.
std::vector<double> rect_of(const Json& comment) {
  return comment.at("rect").get<std::vector<double>>();
}

TEST_F(FillSignCommands, EveryTypePlacesOneCommentAsOneStep) {
  write("in.pdf", text_document({"Alpha"}));
  png("sig.png", 300, 60);
  // The order of the steps fixes the indices used below: the two image signatures are steps 10 and
  // 11, and the list is step 12. The list and out.pdf must come before doc_flatten, so that they
  // still see separate comments.
  const Ran ran = run_steps(R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "check", "at": [100, 100]}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "cross", "at": [130, 100]}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "dot", "at": [160, 100]}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "line", "at": [200, 100], "author": "Ann"}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "text", "at": [72, 200], "text": "Filled by hand"}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "text", "at": [72, 230], "text": "x"}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "date", "at": [72, 260],
                                       "format": "yyyy-mm-dd", "language": "FR"}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "signature", "at": [72, 320], "text": "Jane Doe"}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "initials", "at": [72, 360], "text": "JD"}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "signature", "at": [72, 420], "path": "sig.png"}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "initials", "at": [72, 470], "path": "sig.png"}},
    {"tool": "comment_list", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}},
    {"tool": "doc_flatten", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "flat.pdf"}}])");
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  ASSERT_EQ(ran.steps.size(), 16u);
  EXPECT_EQ(ran.steps[10].at("undo"), "Add signature");
  EXPECT_EQ(ran.steps[11].at("undo"), "Add initials");
  const Json& comments = ran.steps[12].at("comments");
  // Four marks, two typed texts, one date, two typed signatures and two image signatures make
  // eleven, so each call added exactly one comment.
  ASSERT_EQ(comments.size(), 11u) << comments.dump();
  std::map<std::string, Json> by_contents;
  std::vector<Json> stamps;
  for (const Json& comment : comments) {
    // Only the image signatures carry these generic contents; the count of two below would fail if
    // the typed ones did too. The list order is kept, so the signature comes first and the
    // initials second.
    if (comment.at("contents") == "Signature" || comment.at("contents") == "Initials") stamps.push_back(comment);
    // Contents need not be a string, and get would throw on any other type. Comments with equal
    // contents overwrite each other here, so only texts that occur once, such as "x" and the date,
    // are looked up.
    if (comment.at("contents").is_string()) by_contents[comment.at("contents").get<std::string>()] = comment;
  }
  // Marks: 12 × 12 around the point, the line 36 × 4; the author given or "Vellumor".
  std::map<std::vector<double>, std::string> marks;
  // The rectangle serves as the key, because the marks have no text to tell them apart. Keys
  // compare exactly, without a tolerance, and a mark that is off by a fraction makes at() throw
  // below.
  for (const Json& comment : comments) marks[rect_of(comment)] = comment.at("author");
  EXPECT_EQ(marks.at({94, 94, 106, 106}), "Vellumor");
  EXPECT_EQ(marks.at({124, 94, 136, 106}), "Vellumor");
  EXPECT_EQ(marks.at({154, 94, 166, 106}), "Vellumor");
  // The point is the centre: 200 ± 18 across and 100 ± 2 down. This is also the only mark that was
  // given an author.
  EXPECT_EQ(marks.at({182, 98, 218, 102}), "Ann");
  // Typed text hangs below the point, 18 high; one letter gets the smallest box.
  const std::vector<double> one_letter = rect_of(by_contents.at("x"));
  // Placed at (72, 230), the box starts at the point itself and is 20 wide and 18 high, unlike the
  // marks, which are centred on their point.
  EXPECT_EQ(one_letter, (std::vector<double>{72, 230, 92, 248}));
  // The pattern is purely numeric, so the French setting must not alter the result. The script
  // writes the language code in capitals, which has to be accepted as well.
  const std::string today = quirelet::testing::fixed_now_in("%Y-%m-%d");
  ASSERT_TRUE(by_contents.contains(today)) << comments.dump();
  // Image signatures fit 150 × 32 or 150 × 24 points with the point in the middle of the left edge.
  ASSERT_EQ(stamps.size(), 2u) << comments.dump();
  // The picture is 300 × 60, five times as wide as high. The width limit of 150 binds and gives a
  // height of 30, so y runs from 420 - 15 to 420 + 15.
  EXPECT_EQ(rect_of(stamps[0]), (std::vector<double>{72, 405, 222, 435}));
  // With the lower limit of 24 the height binds for the same picture: the width becomes 24 × 5 =
  // 120, so x ends at 192 and y runs 12 either side of 470.
  EXPECT_EQ(rect_of(stamps[1]), (std::vector<double>{72, 458, 192, 482}));

  EXPECT_TRUE(qpdf_checks(path("out.pdf")));
  EXPECT_TRUE(qpdf_checks(path("flat.pdf")));
  // Read from the flattened file, where the typed text and the date have to come back as text
  // beside the page's own word.
  const auto pages = pdftotext_pages(path("flat.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Filled by hand"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find(today), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Alpha"), std::string::npos) << pages[0];
}

TEST_F(FillSignCommands, AnImageSignatureOnATurnedPageExtendsToTheRightAsSeen) {
  write("in.pdf", text_document({"Alpha"}));
  png("sig.png", 600, 200);
  // The page is turned before anything is placed, so both the points given and the rectangles
  // listed refer to the page as it is seen after the turn.
  const Ran ran = run_steps(R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "page_rotate", "args": {"doc": 1, "pages": [1], "degrees": 90}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "signature", "at": [100, 100], "path": "sig.png"}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "signature", "at": [100, 300], "text": "Jane"}},
    {"tool": "comment_list", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  const Json& comments = ran.steps[4].at("comments");
  ASSERT_EQ(comments.size(), 2u) << comments.dump();
  for (const Json& comment : comments) {
    const std::vector<double> rect = rect_of(comment);
    // Both kinds of signature start at the x of their point. A box laid out along the unturned
    // page would extend in another direction and be taller than wide.
    EXPECT_NEAR(rect[0], 100, 0.01) << comment.dump();
    EXPECT_GT(rect[2] - rect[0], rect[3] - rect[1]) << comment.dump();  // wider than tall as seen
  }
  // 600 × 200 is three to one, so the height limit of 32 binds: the width is 96, x runs from 100
  // to 196 and y 16 either side of 100.
  EXPECT_EQ(rect_of(comments[0]), (std::vector<double>{100, 84, 196, 116})) << comments.dump();
  EXPECT_NEAR(rect_of(comments[1])[3] - rect_of(comments[1])[1], 32, 0.02) << comments.dump();
  EXPECT_TRUE(qpdf_checks(path("out.pdf")));
}

TEST_F(FillSignCommands, RefusalsChangeNothingAndSayWhy) {
  write("in.pdf", text_document({"Alpha"}));
  png("sig.png", 30, 10);
  // Each side is within the limit of 4096, but 4096 × 1025 is 4,198,400 pixels, just over
  // 4,194,304. Only the pixel count can cause this refusal.
  png("huge.png", 4096, 1025);
  write("anim.gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;");
  // The first bytes are those of a JPEG, so the file gets past the check of the image type and
  // fails in the decoder. The space after \xe0 is needed: a "b" directly behind it would be read
  // as one more hex digit of the escape.
  write("bad.jpg", "\xff\xd8\xff\xe0 broken");
  // One byte more than 4 MiB. The content is no image at all, so the expected message about size
  // also shows that the size is checked before the type or the decoding.
  write("big.png", std::string(4'194'305, '\0'));
  std::filesystem::create_directory(path("folder.png"));
  // Left open on purpose: each case appends its own step and the closing bracket. The document is
  // opened in step 1, so the refused call is always step 2 in the messages.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "in.pdf"}}, )";
  const std::pair<std::string, std::string> failures[] = {
      // The missing point is reported, in the tool's own words, before the unknown type.
      {R"({"doc": 1, "page": 1, "type": "nonsense", "at": null})", "Fill & Sign needs `at`"},
      {R"({"doc": 1, "page": 1, "type": "nonsense"})", "Fill & Sign needs `at`"},
      {R"({"doc": 1, "page": 1, "type": "check", "at": [1, 1], "author": 3})", "author must be a string"},
      {R"({"doc": 1, "page": 1, "type": "stamp", "at": [1, 1]})", "unknown type \"stamp\""},
      {R"({"doc": 1, "page": 1, "type": "signature", "at": [1, 1], "path": "sig.png", "text": "Jane"})",
       "path is only for an image signature or initials; pass either path or text"},
      {R"({"doc": 1, "page": 1, "type": "check", "at": [1, 1], "path": "sig.png"})",
       "path is only for an image signature or initials; pass either path or text"},
      {R"({"doc": 1, "page": 1, "type": "signature", "at": [1, 1], "path": "anim.gif"})",
       "Choose a PNG or JPEG image."},
      {R"({"doc": 1, "page": 1, "type": "signature", "at": [1, 1], "path": "huge.png"})",
       "Choose an image smaller than 4 MiB and 4 megapixels (at most 4096 pixels per side)."},
      {R"({"doc": 1, "page": 1, "type": "initials", "at": [1, 1], "path": "big.png"})",
       "Choose an image smaller than 4 MiB and 4 megapixels (at most 4096 pixels per side)."},
      {R"({"doc": 1, "page": 1, "type": "signature", "at": [1, 1], "path": "folder.png"})",
       "Couldn't read the signature image: Is a directory"},
      {R"({"doc": 1, "page": 1, "type": "signature", "at": [1, 1], "text": "   "})", "text has nothing to draw"},
      {R"({"doc": 1, "page": 1, "type": "text", "at": [1, 1]})", "missing argument text"},
      {R"({"doc": 1, "page": 1, "type": "date", "at": [1, 1], "language": "xx"})",
       "unknown date language \"xx\" (see fill_sign_date_format)"},
  };
  // Every case starts the program anew, so no case can depend on what an earlier one did.
  for (const auto& [args, message] : failures) {
    const Ran ran = run_steps(prefix + R"({"tool": "fill_sign_add", "args": )" + args + "}]");
    EXPECT_EQ(ran.exit_code, 1) << args;
    // The whole error output is compared, line end included, so an extra warning or a second
    // message fails the case too.
    EXPECT_EQ(ran.err, "Vellumor-cli: step 2 (fill_sign_add): " + message + "\n") << args;
  }
  const Ran broken =
      run_steps(prefix + R"({"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "initials", "at": [1, 1],
                                                     "path": "bad.jpg"}}])");
  EXPECT_EQ(broken.exit_code, 1);
  // Only the start is compared, because the rest of the message is the decoder's own reason.
  EXPECT_TRUE(broken.err.starts_with("Vellumor-cli: step 2 (fill_sign_add): Couldn't decode the signature image: "))
      << broken.err;
  const Ran missing =
      run_steps(prefix + R"({"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "signature", "at": [1, 1],
                                                     "path": "none.png"}}])");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("none.png: No such file or directory"), std::string::npos) << missing.err;
  // A month name Western European text cannot hold.
  const Ran russian =
      run_steps(prefix + R"({"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "date", "at": [1, 1],
                                                     "format": "d mmmm yyyy", "language": "ru"}}])");
  EXPECT_EQ(russian.exit_code, 1);
  EXPECT_NE(russian.err.find("can't be written into the PDF yet: Fill & Sign text is Western European only"),
            std::string::npos)
      << russian.err;
  // The same language with a numeric pattern works, and nothing was placed before.
  const Ran numeric =
      run_steps(prefix + R"({"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "date", "at": [1, 1],
                                                     "format": "dd.mm.yyyy", "language": "ru"}},
      {"tool": "comment_list", "args": {"doc": 1}}])");
  // The language itself is accepted: only patterns that spell out a month or weekday need letters
  // that cannot be written, and dd.mm.yyyy has none.
  ASSERT_EQ(numeric.exit_code, 0) << numeric.err;
  EXPECT_EQ(numeric.steps.back().at("count"), 1);
  EXPECT_EQ(numeric.steps.back().at("comments")[0].at("contents"), quirelet::testing::fixed_now_in("%d.%m.%Y"));
}

TEST_F(FillSignCommands, DateSettingsAreReportedStoredAndFollowedByLaterDates) {
  write("in.pdf", text_document({"Alpha"}));
  // The first call has no arguments and only reports, so it must stay ahead of the calls that
  // store something. The date in the fourth step names neither format nor language and so has to
  // take both from the second.
  const Ran ran = run_steps(R"([{"tool": "fill_sign_date_format", "args": {}},
    {"tool": "fill_sign_date_format", "args": {"format": "\tdd.mm.yyyy  ", "language": "de"}},
    {"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "date", "at": [72, 72]}},
    {"tool": "comment_list", "args": {"doc": 1}},
    {"tool": "fill_sign_date_format", "args": {"format": " m/d/yyyy ", "language": " Auto "}},
    {"tool": "fill_sign_date_format", "args": {"format": "dddd, mmmm d, yyyy", "language": "ru"}}])");
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  ASSERT_EQ(ran.steps.size(), 7u);
  const Json& first = ran.steps[0];
  EXPECT_EQ(first.at("format"), "m/d/yyyy");
  EXPECT_EQ(first.at("language"), "auto");
  EXPECT_EQ(first.at("unwritable"), "");
  ASSERT_EQ(first.at("presets").size(), 12u);
  EXPECT_EQ(first.at("presets")[11], "dddd, mmmm d, yyyy");
  ASSERT_EQ(first.at("languages").size(), 14u);
  EXPECT_EQ(first.at("languages")[1], (Json{{"code", "ja"}, {"name", "日本語"}}));
  // The minus in %-m and %-d drops the leading zero, as m and d do in the pattern; a plain %m
  // would give 03 where the program writes 3.
  EXPECT_EQ(first.at("today"), quirelet::testing::fixed_now_in("%-m/%-d/%Y"));
  EXPECT_EQ(ran.steps[1].at("format"), "dd.mm.yyyy");
  EXPECT_EQ(ran.steps[1].at("language"), "de");
  EXPECT_EQ(ran.steps[1].at("today"), quirelet::testing::fixed_now_in("%d.%m.%Y"));
  // The date was added without a pattern of its own, so this text can only come from the setting
  // stored two steps earlier.
  EXPECT_EQ(ran.steps[4].at("comments")[0].at("contents"), quirelet::testing::fixed_now_in("%d.%m.%Y"));
  // The blanks around a pattern are not kept: neither in the setting nor around today's date.
  EXPECT_EQ(ran.steps[5].at("format"), "m/d/yyyy");
  EXPECT_EQ(ran.steps[5].at("today"), quirelet::testing::fixed_now_in("%-m/%-d/%Y"));
  EXPECT_EQ(ran.steps[5].at("language"), "auto");
  // Russian weekday and month names cannot be written: every such letter is listed once.
  const std::string unwritable = ran.steps[6].at("unwritable");
  EXPECT_FALSE(unwritable.empty());
  // The pattern itself contains commas. They can be written, so they must not turn up among the
  // letters reported.
  EXPECT_EQ(unwritable.find(','), std::string::npos);

  // A valid setting comes first, which makes the bad call step 2, the number expected in the
  // messages below.
  const std::string prefix = R"([{"tool": "fill_sign_date_format", "args": {"format": "yyyy-mm-dd"}}, )";
  const std::pair<std::string, std::string> failures[] = {
      {R"({"format": 5})", "format must be a string"},
      {R"({"language": true})", "language must be a string"},
      {R"({"format": "yyy", "language": "de"})", ""},
      {R"({"format": "dd.mm.yyyy", "language": "xx"})",
       "unknown date language \"xx\" (use one of en, ja, zh-hans, zh-hant, cs, pt-br, de, es, fr, ru, bg, te, hu, uk)"},
  };
  for (const auto& [args, message] : failures) {
    const Ran bad = run_steps(prefix + R"({"tool": "fill_sign_date_format", "args": )" + args +
                              R"(}, {"tool": "fill_sign_date_format", "args": {}}])");
    EXPECT_EQ(bad.exit_code, 1) << args;
    // A case without a message of its own is held only to the step prefix checked below, which
    // applies to every case.
    if (!message.empty()) {
      EXPECT_EQ(bad.err, "Vellumor-cli: step 2 (fill_sign_date_format): " + message + "\n");
    }
    EXPECT_TRUE(bad.err.starts_with("Vellumor-cli: step 2 (fill_sign_date_format): ")) << bad.err;
  }
}

// Keeps the bytes unchanged, zeros included, so that whole image files can be compared with == and
// their headers read by offset.
std::string file_text(const std::string& name) {
  const std::vector<std::uint8_t> bytes = quirelet::testing::read_file(name);
  return {bytes.begin(), bytes.end()};
}

// The cast to unsigned char matters where char is signed: a byte such as 0x80 would otherwise
// become negative and set all the higher bits. The bytes 00 00 02 64 give 2 × 256 + 100 = 612.
// Reading past the end throws through at().
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

TEST_F(FillSignCommands, APlacedPictureIsPreviewedAsItsImageOrThePageWithoutIt) {
  write("in.pdf", text_document({"Alpha"}));
  png("sig.png", 300, 60);
  // before.png has to be rendered ahead of the signature, since it is the reference for the
  // background layer. All the page images use 72 dpi, as images of different sizes could not be
  // compared byte for byte.
  const Ran ran = run_steps(R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "page_render", "args": {"doc": 1, "page": 1, "dpi": 72}, "out": "before.png"},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "signature", "at": [72, 100], "path": "sig.png"}},
    {"tool": "page_render", "args": {"doc": 1, "page": 1, "dpi": 72}, "out": "signed.png"},
    {"tool": "comment_image_preview", "args": {"doc": 1, "page": 1, "index": 1, "dpi": 72}, "out": "bg.png"},
    {"tool": "comment_image_preview", "args": {"doc": 1, "page": 1, "index": 1, "layer": "image", "dpi": 600},
     "out": "image.png"}])");
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  // Six calls print eight objects: each preview prints two, first the facts about the picture and
  // then those about the image written. The background is therefore at 4 and 5, the image layer at
  // 6 and 7.
  ASSERT_EQ(ran.steps.size(), 8u);
  const Json& background = ran.steps[4];
  // The whole object is compared, so a field added to the tool's answer has to be added here too.
  // The picture is 150 × 30 with its left edge centred on (72, 100), hence 85 to 115.
  EXPECT_EQ(background, (Json{{"dpi", 72.0},
                              {"image_rotation", 0},
                              {"index", 1},
                              {"layer", "background"},
                              {"opacity", 1.0},
                              {"page", 1},
                              {"rect", {72, 85, 222, 115}},
                              {"rotation", 0}}))
      << background.dump();
  EXPECT_EQ(ran.steps[5].at("width"), 612);
  const std::string drawn = file_text(path("bg.png"));
  // Guards the header reads below. In a PNG the width occupies bytes 16 to 19 and the height bytes
  // 20 to 23.
  ASSERT_GT(drawn.size(), 24u);
  EXPECT_EQ(drawn.substr(1, 3), "PNG");
  EXPECT_EQ(big_endian(drawn, 16), 612u);  // one pixel per point at 72 dpi
  EXPECT_EQ(big_endian(drawn, 20), 792u);
  // The background is the page as it was before the picture was placed.
  EXPECT_EQ(drawn, file_text(path("before.png")));
  // Shows that the picture really changes the page; without this, the equality above would also
  // hold if nothing had been drawn.
  EXPECT_NE(drawn, file_text(path("signed.png")));
  EXPECT_EQ(ran.steps[6].at("layer"), "image");
  const std::string picture = file_text(path("image.png"));
  // The image layer keeps the picture's own pixels whatever dpi is asked for: 150 points at 600
  // dpi would be 1250 pixels wide, not 300.
  EXPECT_EQ(big_endian(picture, 16), 300u);
  EXPECT_EQ(big_endian(picture, 20), 60u);

  // The picture becomes comment 1 and the check mark comment 2, so index 2 tests a comment that is
  // not a picture and index 5 one that does not exist. The preview is step 4 here.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "signature", "at": [72, 100], "path": "sig.png"}},
    {"tool": "fill_sign_add", "args": {"doc": 1, "page": 1, "type": "check", "at": [300, 300]}}, )";
  // The dpi values lie half a unit outside the range of 1 to 600, whose upper end was accepted
  // above. Layer names are matched with their case, so "Image" is refused although "image" works.
  const std::pair<std::string, std::string> failures[] = {
      {R"({"doc": 1, "page": 1, "index": 1, "dpi": 600.5})", "dpi must be between 1 and 600"},
      {R"({"doc": 1, "page": 1, "index": 1, "dpi": 0.5})", "dpi must be between 1 and 600"},
      {R"({"doc": 1, "page": 1, "index": 1, "dpi": "72"})", "dpi must be a number"},
      {R"({"doc": 1, "page": 1, "index": 1, "layer": "Image"})", "layer must be background or image"},
      {R"({"doc": 1, "page": 1, "index": 2})", "choose an image signature or initials"},
      {R"({"doc": 1, "page": 1, "index": 5})", "there is no comment 5 on page 1 (see comment_list)"},
      {R"({"doc": 1, "page": 1})", "pass the comment's id, or page and index"},
  };
  for (const auto& [args, message] : failures) {
    const Ran bad = run_steps(prefix + R"({"tool": "comment_image_preview", "args": )" + args + "}]");
    EXPECT_EQ(bad.exit_code, 1) << args;
    EXPECT_EQ(bad.err, "Vellumor-cli: step 4 (comment_image_preview): " + message + "\n") << args;
  }
}

}  // namespace
}  // namespace quirelet::cli
