// The picture tools on the real program: listing a page's pictures, moving, turning, flipping,
// replacing and removing one, and the refusals.
#include <algorithm>
#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using PageImageCommands = ProgramFolder;

// A Letter page drawing a 2 x 2 grey image at 100, 592 (100 x 100 points) and a form at 300, 592.
std::string pictured_page() {
  // Objects are numbered in the order they are added, starting at 1, and the references rely on
  // that: 4 is the page's content, 5 the image, 6 the form. Adding one in between shifts the
  // numbers after it.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /XObject << /Im0 5 0 R /Fm0 6 0 R >> >> >>");
  // An image fills the unit square, so the matrix alone gives its size; the form brings its size
  // in its BBox. PDF counts from the bottom and the tools from the top: the form covers 592 to 642
  // on a page 792 high, which is listed as 150 to 200.
  pdf.add_stream("", "q 100 0 0 100 100 592 cm /Im0 Do Q q 1 0 0 1 300 592 cm /Fm0 Do Q");
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 std::string("\x20\x80\xc0\xff", 4));
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "0 0 50 50 re f");
  return pdf.build("/Root 1 0 R");
}

TEST_F(PageImageCommands, ListEditAndUndo) {
  write("pictures.pdf", pictured_page());
  make_jpeg(folder_, "photo.jpg");
  // Paths in the script are taken relative to the folder given as --root. The move gives its
  // corners in reverse, right and bottom before left and top, and the listing after it must show
  // them sorted. The save stands before the undo, so edited.pdf has one picture while the open
  // document ends with two.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "pictures.pdf"}},
    {"tool": "page_images", "args": {"doc": 1, "page": 1}},
    {"tool": "image_edit", "args": {"doc": 1, "page": 1, "image": 1, "action": "move", "rect": [250, 300, 50, 100]}},
    {"tool": "page_images", "args": {"doc": 1, "page": 1}},
    {"tool": "image_edit", "args": {"doc": 1, "page": 1, "image": 2, "action": "rotate"}},
    {"tool": "image_edit", "args": {"doc": 1, "page": 1, "image": 2, "action": "flip_vertical"}},
    {"tool": "image_edit", "args": {"doc": 1, "page": 1, "image": 1, "action": "replace", "path": "photo.jpg"}},
    {"tool": "page_images", "args": {"doc": 1, "page": 1}},
    {"tool": "image_edit", "args": {"doc": 1, "page": 1, "image": 2, "action": "delete"}},
    {"tool": "page_images", "args": {"doc": 1, "page": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "edited.pdf"}},
    {"tool": "edit_undo", "args": {"doc": 1}},
    {"tool": "page_images", "args": {"doc": 1, "page": 1}}])");
  // this-> is needed because the variable is already in scope in its own initialiser and hides the
  // member function of the same name.
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  // The checks below pick steps by position from 0, so steps[1] is the first listing; a step added
  // to the script moves them.
  ASSERT_EQ(steps.size(), 13u) << run.out;

  const Json& listed = steps[1];
  EXPECT_EQ(listed.at("count"), 2);
  EXPECT_EQ(listed.at("page"), 1);
  EXPECT_EQ(
      listed.at("images")[0],
      Json::parse(R"({"image": 1, "kind": "image", "name": "Im0", "pixels": [2, 2], "rect": [100, 100, 200, 200]})"));
  EXPECT_EQ(listed.at("images")[1].at("kind"), "form");
  EXPECT_EQ(listed.at("images")[1].at("rect"), Json::array({300, 150, 350, 200}));

  EXPECT_EQ(steps[2].at("undo"), "Move image");
  EXPECT_EQ(steps[3].at("images")[0].at("rect"), Json::array({50, 100, 250, 300}));
  EXPECT_EQ(steps[4].at("undo"), "Rotate image");
  EXPECT_EQ(steps[5].at("undo"), "Flip image");
  EXPECT_EQ(steps[6].at("undo"), "Replace image");
  const Json& replaced = steps[7].at("images")[0];
  // The replacement brings its own pixel size and a new resource name, yet keeps the box the old
  // picture had after the move.
  EXPECT_EQ(replaced.at("pixels"), Json::array({32, 20}));
  EXPECT_TRUE(replaced.at("name").get<std::string>().starts_with("QZImg")) << replaced;
  EXPECT_EQ(replaced.at("rect"), Json::array({50, 100, 250, 300}));
  EXPECT_EQ(steps[8].at("undo"), "Delete image");
  EXPECT_EQ(steps[9].at("count"), 1);
  EXPECT_EQ(steps[12].at("count"), 2);  // the deletion undone

  const std::string saved = (folder_ / "edited.pdf").string();
  EXPECT_TRUE(qpdf_checks(saved));
  if (std::filesystem::exists("/usr/bin/pdfimages")) {
    const auto images = quirelet::testing::run_program({"/usr/bin/pdfimages", "-list", saved});
    // The list has a column for each image's encoding; `jpeg` there shows that the photo was
    // embedded as JPEG data and not unpacked into plain samples.
    EXPECT_NE(images.output.find("jpeg"), std::string::npos) << images.output;
  }
}

TEST_F(PageImageCommands, Refusals) {
  write("pictures.pdf", pictured_page());
  write("blank.pdf", text_document({""}));
  // Leaves the JSON array open; each failing step below ends with the bracket that closes it. With
  // the opening in front, the failing step is the second, and the messages count steps from 1.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "pictures.pdf"}}, )";
  // The last row names a replacement file that is no bitmap either, yet the message expected is
  // the one about the form, so that check comes first.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "image_edit", "args": {"doc": 1, "page": 1, "image": 3, "action": "delete"}}])",
       "step 2 (image_edit): image 3 is out of range: page 1 has 2 images"},
      {R"({"tool": "image_edit", "args": {"doc": 1, "page": 1, "image": 1, "action": "move", "rect": [10, 20, 110]}}])",
       "step 2 (image_edit): move needs rect: 4 numbers"},
      {R"({"tool": "image_edit", "args": {"doc": 1, "page": 1, "image": 1, "action": "flip"}}])",
       "step 2 (image_edit): unknown action flip"},
      {R"({"tool": "image_edit", "args": {"doc": 1, "page": 1, "image": 2, "action": "replace", "path": "pictures.pdf"}}])",
       "step 2 (image_edit): grouped Form artwork can be moved, resized, rotated, flipped or deleted; replacing it "
       "with a bitmap is not supported"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
  const std::string script = write("empty.json", R"([{"tool": "doc_open", "args": {"path": "blank.pdf"}},
    {"tool": "page_images", "args": {"doc": 1, "page": 1}}])");
  const auto empty = run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(empty.exit_code, 0) << empty.err;
  EXPECT_EQ(printed_steps(empty.out).at(1), Json::parse(R"({"count": 0, "images": [], "page": 1})"));
}

// The page drawn by pdftoppm at 72 dpi, so that a pixel is a point counted from the top left.
struct Drawn {
  // Zero sizes stand for a page whose picture could not be read; inked then counts nothing.
  int width = 0;
  int height = 0;
  std::string rgb;

  // Pixels inside x0..x1, y0..y1 (points from the top left) that are not near white.
  int inked(double x0, double y0, double x1, double y1) const {
    // Bounds are cut to whole pixels, the upper ones left out, and clamped to the page, so a box
    // that hangs over the edge stays inside rgb and a reversed one gives 0. For x0 = 330.8 and x1
    // = 481.3 the columns are 330 to 480, 151 in all.
    int count = 0;
    for (int y = std::max(0, static_cast<int>(y0)); y < std::min(height, static_cast<int>(y1)); ++y) {
      for (int x = std::max(0, static_cast<int>(x0)); x < std::min(width, static_cast<int>(x1)); ++x) {
        const auto at =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        // White sums to 765, so grey 233 (699) counts as ink and grey 234 (702) does not.
        if (static_cast<unsigned char>(rgb[at]) + static_cast<unsigned char>(rgb[at + 1]) +
                static_cast<unsigned char>(rgb[at + 2]) <
            700) {
          ++count;
        }
      }
    }
    return count;
  }
};

Drawn draw_page(const std::string& pdf, const std::string& prefix) {
  quirelet::testing::run_program({"/usr/bin/pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-singlefile", pdf, prefix});
  const std::vector<std::uint8_t> bytes = quirelet::testing::read_file(prefix + ".ppm");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  Drawn drawn;
  std::string magic;
  int depth = 0;
  in >> magic >> drawn.width >> drawn.height >> depth;
  // One whitespace byte separates the header from the samples. Exactly one is dropped, and the
  // rest is read without skipping, because a sample may have the value of a space or a newline.
  in.get();
  drawn.rgb.assign(std::istreambuf_iterator<char>(in), {});
  if (magic != "P6" || drawn.rgb.size() != static_cast<std::size_t>(drawn.width) * drawn.height * 3) return {};
  return drawn;
}

// A 200 x 200 page drawing a black 2 x 2 image at 20, 120 .. 80, 180 from the top left, under a
// clip of exactly its own box, as many writers draw pictures.
std::string clipped_picture_page() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
      "/Resources << /XObject << /Im0 5 0 R >> >> >>");
  // W with n makes the rectangle a clip without painting it. If a move changed only the cm matrix,
  // the picture would land outside this clip and vanish.
  pdf.add_stream("", "q 20 20 60 60 re W n q 60 0 0 60 20 20 cm /Im0 Do Q Q");
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 std::string(4, '\0'));
  return pdf.build("/Root 1 0 R");
}

// A picture drawn under its own clip shows whole at its new place after a move or a resize, and
// nothing of it stays at the old one.
TEST_F(PageImageCommands, MovedPictureCarriesItsClip) {
  if (!std::filesystem::exists("/usr/bin/pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
  struct Case {
    std::string file;
    std::array<double, 4> rect;  // where the picture goes, points from the top left
  };
  // The second row only names the file that the first one writes, so the writing row must stay.
  std::vector<Case> cases = {{write("clipped.pdf", clipped_picture_page()), {110, 10, 170, 70}},
                             {path("clipped.pdf"), {100, 20, 190, 110}}};  // resized to 90 x 90
  const auto corpus = quirelet::testing::corpus_dir();
  const auto logo = corpus ? *corpus / "images/opf_embeds_embedded-png.pdf" : std::filesystem::path();
  if (corpus && std::filesystem::exists(logo)) {
    std::filesystem::copy_file(logo, folder_ / "logo.pdf");
    cases.push_back({path("logo.pdf"), {328.8, 134.3, 483.3, 201.1}});
  }
  for (const auto& [file, rect] : cases) {
    // The file path goes into the JSON as it is, so it must hold no quotes or backslashes.
    const std::string script = write("move.json", R"([{"tool": "doc_open", "args": {"path": ")" + file + R"("}},
      {"tool": "page_images", "args": {"doc": 1, "page": 1}},
      {"tool": "image_edit", "args": {"doc": 1, "page": 1, "image": 1, "action": "move", "rect": )" +
                                                      Json(rect).dump() + R"(}},
      {"tool": "doc_save", "args": {"doc": 1, "path": "moved.pdf"}}])");
    const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Taken from the listing that runs before the move, so this is the box the picture leaves.
    const auto old_rect = printed_steps(run.out).at(1).at("images")[0].at("rect").get<std::array<double, 4>>();
    const Drawn before = draw_page(file, path("before"));
    const Drawn after = draw_page(path("moved.pdf"), path("after"));
    ASSERT_GT(after.width, 0) << file;
    // Two points in from each edge, clear of the anti-aliased border.
    const int was = before.inked(old_rect[0] + 2, old_rect[1] + 2, old_rect[2] - 2, old_rect[3] - 2);
    const double area = (rect[2] - rect[0] - 4) * (rect[3] - rect[1] - 4);
    const double old_area = (old_rect[2] - old_rect[0] - 4) * (old_rect[3] - old_rect[1] - 4);
    // Shares are compared because a resize changes the count: the black picture fills 56 x 56 =
    // 3136 points inside its old margins and 86 x 86 = 7396 when enlarged, a share of 1 both
    // times. Fractional boxes are cut to whole pixels, 151 x 63 against an area of 150.5 x 62.8
    // for the logo, hence the tolerance.
    const int now = after.inked(rect[0] + 2, rect[1] + 2, rect[2] - 2, rect[3] - 2);
    // The same share of the box is inked at the new place as was at the old.
    EXPECT_NEAR(now / area, was / old_area, 0.05) << file << ": " << now << " of " << area;
    // Without ink at the old place, two blank boxes would agree and prove nothing.
    EXPECT_GT(was, 0) << file;
    // Where the old box lies outside the new one, nothing is left.
    int left = 0;
    // Goes through the old box one row at a time. A row more than a point above or below the new
    // box is counted over the old box's inner width. Other rows are counted only up to one point
    // left of the new box, as ink further right may belong to the moved picture: an old box from
    // 20 to 80 and a new left edge at 60 would stop at 59.
    for (int y = static_cast<int>(old_rect[1]) + 2; y < static_cast<int>(old_rect[3]) - 2; ++y) {
      const bool beside = y < rect[1] - 1 || y > rect[3] + 1;
      left += beside ? after.inked(old_rect[0] + 2, y, old_rect[2] - 2, y + 1)
                     : after.inked(old_rect[0] + 2, y, std::min(old_rect[2] - 2, rect[0] - 1), y + 1);
    }
    EXPECT_EQ(left, 0) << file;
    EXPECT_TRUE(qpdf_checks(path("moved.pdf"))) << file;
  }
}

}  // namespace
}  // namespace quirelet::cli
