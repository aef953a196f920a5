// Every image of real files written by doc_export_all_images: the images and refusals together
// are exactly the image objects pdfimages lists, with its sizes, and every file written passes
// pngcheck or djpeg.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using quirelet::testing::run_program;

// JPEG with a soft mask, a CCITT stencil mask, JPEG 2000, palettes, a soft mask with Matte. (A
// file whose colour-key mask is also a page resource is left out: pdfimages lists such a mask
// under its image's number.)
constexpr const char* kSamples[] = {

    "images/deb-tl-latex-extra_colorspace.pdf", "images/pdfbox_PDFBOX-5811-362972.pdf",
    "images/ocrmypdf_lichtenstein.pdf",         "images/ocrmypdf_palette.pdf",
    "images/opf_embeds_embedded-png.pdf",       "images/deb-tl-latex-extra_palm.pdf",
};

// Object number to width × height of the images and stencil masks pdfimages lists (soft masks
// and colour-key masks are parts of their images, not images of their own).
std::map<int, std::pair<int, int>> listed_images(const fs::path& file) {
  std::map<int, std::pair<int, int>> images;
  std::istringstream lines(run_program({"/usr/bin/pdfimages", "-list", file.string()}).output);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int page = 0, num = 0, width = 0, height = 0, comp = 0, bpc = 0, object = 0;
    std::string type, color, enc, interp;
    if (!(fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object))
      continue;
    if (type == "image" || type == "stencil") images[object] = {width, height};
  }
  return images;
}

// The IHDR width and height of a PNG file.
std::pair<int, int> png_size(const std::string& file) {
  const auto out = run_program({"/usr/bin/python3", "-c",
                                "import struct, sys\n"
                                "d = open(sys.argv[1], 'rb').read(24)\n"
                                "print(*struct.unpack('>II', d[16:24]))\n",
                                file})
                       .output;
  std::istringstream in(out);
  int width = 0, height = 0;
  in >> width >> height;
  return {width, height};
}

using ImageCorpus = ProgramFolder;

TEST_F(ImageCorpus, EveryImageObjectIsWrittenOrRefused) {
  const auto corpus = quirelet::testing::corpus_dir();
  if (!corpus) GTEST_SKIP() << "the corpus is not available";
  for (const char* sample : kSamples) {
    const fs::path source = *corpus / sample;
    if (!fs::exists(source)) continue;
    fs::copy_file(source, folder_ / "in.pdf", fs::copy_options::overwrite_existing);
    fs::remove_all(folder_ / "images");
    const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
        {"tool": "doc_export_all_images", "args": {"doc": 1, "folder": "images"}}])");
    const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
    ASSERT_EQ(run.exit_code, 0) << sample << ": " << run.err;
    const auto steps = printed_steps(run.out);
    ASSERT_EQ(steps.size(), 2U) << sample;

    const auto listed = listed_images(source);
    // The files carry no object numbers: the refusals are matched by number, and the sizes of
    // the written files must be those of the other listed images.
    std::multiset<std::pair<int, int>> expected_sizes;
    std::set<int> refused;
    for (const Json& skipped : steps[1]["skipped"]) refused.insert(skipped["object"].get<int>());
    for (const int object : refused) EXPECT_TRUE(listed.contains(object)) << sample << " refused " << object;
    for (const auto& [object, size] : listed) {
      if (!refused.contains(object)) expected_sizes.insert(size);
    }
    std::multiset<std::pair<int, int>> written_sizes;
    for (const Json& file : steps[1]["files"]) {
      const std::string path = file["path"];
      const std::pair<int, int> size{file["width"], file["height"]};
      written_sizes.insert(size);
      if (path.ends_with(".png")) {
        EXPECT_EQ(run_program({"/usr/bin/pngcheck", "-q", path}).exit_code, 0) << sample << " " << path;
        EXPECT_EQ(png_size(path), size) << sample << " " << path;
      } else {
        EXPECT_TRUE(path.ends_with(".jpg")) << path;
        EXPECT_EQ(run_program({"/usr/bin/djpeg", "-outfile", "/dev/null", path}).exit_code, 0) << sample << " " << path;
      }
    }
    EXPECT_EQ(written_sizes, expected_sizes) << sample;
    EXPECT_EQ(steps[1]["count"], steps[1]["files"].size());
  }
}

}  // namespace
}  // namespace quirelet::cli
