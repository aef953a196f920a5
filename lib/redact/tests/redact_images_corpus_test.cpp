// Marks over the left half of the first image of real scanned and drawn pages: in the saved
// file pdfimages finds that half blank and the other half as it was. Where the image lies is
// taken from mutool's trace, not from our own content reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "image_oracle.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/redact/apply.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "redact_fixture.hpp"

namespace quirelet::redact {
namespace {

struct Placement {
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  std::uint64_t width = 0, height = 0;
};

// The first image mutool draws on page 1, in PDF page space: mutool's device space runs down
// from the top of the media box.
std::optional<Placement> first_image(const std::string& path) {
  const auto run = testing::run_program({"/usr/bin/mutool", "trace", path, "1"});
  static const std::regex kBox(R"re(<page number="1" mediabox="([^"]+)")re");
  static const std::regex kImage(R"re(<fill_image [^>]*transform="([^"]+)" width="(\d+)" height="(\d+)")re");
  std::smatch box;
  std::smatch match;
  if (!std::regex_search(run.output, box, kBox) || !std::regex_search(run.output, match, kImage)) return std::nullopt;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::istringstream(box[1].str()) >> x0 >> y0 >> x1 >> y1;
  Placement p;
  std::istringstream(match[1].str()) >> p.a >> p.b >> p.c >> p.d >> p.e >> p.f;
  p.e += x0;
  p.f = y1 - p.f - p.d;
  p.width = std::stoull(match[2].str());
  p.height = std::stoull(match[3].str());
  return p;
}

bool same_pixel(const test::Pnm& one, const test::Pnm& other, std::uint64_t x, std::uint64_t y) {
  const std::size_t at = (y * one.width + x) * one.channels;
  return std::equal(one.data.begin() + static_cast<std::ptrdiff_t>(at),
                    one.data.begin() + static_cast<std::ptrdiff_t>(at + one.channels),
                    other.data.begin() + static_cast<std::ptrdiff_t>(at));
}

void add_mark(cos::CosDocument& document, const Rect& rect) {
  cos::CosDictionary mark;
  mark.set("Type", cos::CosObject::new_name("Annot"));
  mark.set("Subtype", cos::CosObject::new_name("Redact"));
  mark.set("Rect", cos::CosObject(cos::CosArray{cos::CosObject(rect.x0), cos::CosObject(rect.y0),
                                                cos::CosObject(rect.x1), cos::CosObject(rect.y1)}));
  const cos::ObjectId id{document.add_object(cos::CosObject(std::move(mark))), 0};
  const auto pages = pagetree::flatten_page_tree(document);
  cos::CosObject page = *document.get_object(pages.at(0).id.number);
  cos::CosDictionary* dict = page.as_dictionary();
  ASSERT_NE(dict, nullptr);
  cos::CosArray annots = page_annotation_items(document, *dict);
  annots.push_back(cos::CosObject(id));
  dict->set("Annots", cos::CosObject(std::move(annots)));
  document.set_object(pages[0].id, std::move(page));
}

const test::Pnm* same_size(const std::vector<test::Pnm>& images, const Placement& p) {
  for (const test::Pnm& image : images) {
    if (image.width == p.width && image.height == p.height) return &image;
  }
  return nullptr;
}

TEST(RedactImagesCorpusTest, TheMarkedHalfOfAnImageIsBlankAndTheOtherHalfKept) {
  QUIRELET_REQUIRE_CORPUS();
  if (!test::pdfimages_available() || !std::filesystem::exists("/usr/bin/mutool")) GTEST_SKIP() << "no oracles";
  // A gray scan, a full-page palette scan and a palette image placed on a letter page.
  const char* files[] = {"images/ocrmypdf_2400dpi.pdf", "images/ocrmypdf_palette.pdf",
                         "images/pdfbox_PDFBOX-5811-362972.pdf"};
  for (const char* name : files) {
    const auto path = *testing::corpus_dir() / name;
    if (!std::filesystem::exists(path)) continue;
    const auto placement = first_image(path.string());
    ASSERT_TRUE(placement.has_value()) << name;
    ASSERT_TRUE(placement->b == 0 && placement->c == 0 && placement->a > 0 && placement->d > 0) << name;
    const std::vector<test::Pnm> before = test::page_images(path.string(), 1);
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    cos::CosDocument document = test::load(file);
    const Placement& p = *placement;
    add_mark(document, {p.e - 1, p.f - 1, p.e + p.a / 2, p.f + p.d + 1});
    const auto applied = apply_redactions(document, std::nullopt);
    ASSERT_TRUE(applied.has_value()) << name << ": " << applied.error().describe();
    const std::vector<std::uint8_t> saved = test::save(document);
    if (testing::qpdf_available()) {
      EXPECT_NE(testing::run_qpdf("--check", saved, testing::QpdfOutput::None).exit_code, 2) << name;
    }
    const std::string saved_path = test::write_temp(saved, "redact-images-corpus");
    const std::vector<test::Pnm> after = test::page_images(saved_path, 1);
    std::filesystem::remove(saved_path);
    const test::Pnm* old_image = same_size(before, p);
    const test::Pnm* new_image = same_size(after, p);
    ASSERT_TRUE(old_image != nullptr && new_image != nullptr) << name;
    // Columns near the middle are left out: the trace rounds the placement.
    const double margin = 2.0 / static_cast<double>(p.width);
    // Every blank pixel has the colour of the top-left one.
    test::Pnm blank = *new_image;
    for (std::size_t k = 0; k < blank.data.size(); ++k) blank.data[k] = new_image->data[k % new_image->channels];
    std::uint64_t differing_before = 0;
    for (std::uint64_t y = 0; y < p.height; ++y) {
      for (std::uint64_t x = 0; x < p.width; ++x) {
        const double u = (static_cast<double>(x) + 0.5) / static_cast<double>(p.width);
        if (u < 0.5 - margin) {
          ASSERT_TRUE(same_pixel(*new_image, blank, x, y)) << name << " " << x << "," << y;
          differing_before += same_pixel(*old_image, blank, x, y) ? 0 : 1;
        } else if (u > 0.5 + margin) {
          ASSERT_TRUE(same_pixel(*new_image, *old_image, x, y)) << name << " " << x << "," << y;
        }
      }
    }
    EXPECT_GT(differing_before, 0u) << name << ": the marked half was blank already";
  }
}

}  // namespace
}  // namespace quirelet::redact
