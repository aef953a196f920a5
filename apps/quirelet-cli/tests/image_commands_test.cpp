// Images of a document written as files by the real program: image_save and
// doc_export_all_images checked with pngcheck, djpeg and a PNG reader written here in Python
// over zlib, and DOCX and HTML exports that now hold the pictures.
#include <fstream>
#include <nlohmann/json.hpp>

#include "printed_steps.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using quirelet::testing::run_program;

// Reads in binary so image bytes compare exactly. A path that cannot be opened gives an empty
// string and no error, so a comparison of two results means something only when at least one file
// is known to exist.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Decodes a PNG with zlib and prints its colour type and the unfiltered rows as hex; only
// filter type 0 and 1 rows are expected from small pictures, anything else is reported.
constexpr const char* kPngReader = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
at, idat, ihdr = 8, b'', None
while at < len(data):
    length, kind = struct.unpack('>I4s', data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', body)
    if kind == b'IDAT': idat += body
    at += 12 + length
width, height, depth, colour = ihdr[:4]
channels = {2: 3, 6: 4}[colour]
raw = zlib.decompress(idat)
stride = width * channels
rows, previous = [], bytearray(stride)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        left = line[i - channels] if i >= channels else 0
        up = previous[i]
        upleft = previous[i - channels] if i >= channels else 0
        if kind == 1: line[i] = (line[i] + left) & 255
        elif kind == 2: line[i] = (line[i] + up) & 255
        elif kind == 3: line[i] = (line[i] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - upleft
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - upleft)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else upleft)) & 255
    rows.append(line.hex())
    previous = line
print(width, height, depth, colour, ' '.join(rows))
)";

// Gives one line: width, height, depth and colour type, then each row as hex after a space, ending
// in a newline. A failed assert in the script shows as a non-zero exit code. The check is EXPECT
// because a gtest ASSERT cannot be used in a function that returns a value.
std::string png_summary(const std::string& file) {
  const auto result = run_program({"/usr/bin/python3", "-c", kPngReader, file});
  EXPECT_EQ(result.exit_code, 0) << result.output;
  return result.output;
}

// The pictures document is built by hand, so its object numbers, sizes and drawing order are what
// the tests below expect in file names, refusals and counts. Changing one of them means changing
// those expectations too.
class ImageCommands : public ProgramFolder {
 protected:
  // A real JPEG from cjpeg, of a 4 × 2 picture.
  std::string make_jpeg() {
    std::string ppm = "P6\n4 2\n255\n";
    // Eight pixels of three bytes fill the 4 × 2 picture the header declares. Pixel i is (30i, 200
    // - 20i, 64), so the last, i = 7, is (210, 60, 64); no value leaves 0 to 255.
    for (int i = 0; i < 8; ++i) ppm += {static_cast<char>(30 * i), static_cast<char>(200 - 20 * i), '\x40'};
    write("picture.ppm", ppm);
    const auto made = run_program({"/usr/bin/cjpeg", "-outfile", path("picture.jpg"), path("picture.ppm")});
    EXPECT_EQ(made.exit_code, 0);
    // picture.jpg stays in the test's folder, and the export test later compares the written JPEG
    // with it.
    return read_file(path("picture.jpg"));
  }

  // Page 1: a 2 × 2 RGB image with a soft mask (object 5), the JPEG (7) inside a form (8), and
  // a JPEG 2000 image (9). Page 2: the RGB image again and a 1 × 1 gray image (10).
  std::string pictures_document() {
    const std::string jpeg = make_jpeg();
    // References such as "5 0 R" are typed by hand and rely on objects being numbered from 1 in
    // the order they are added: the catalog is 1, the pages 3 and 4, the images and form 5 to 10,
    // the contents 11 and 12. An object inserted in the middle would shift every reference after
    // it.
    quirelet::testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.add(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 11 0 R "
        "/Resources << /XObject << /Im 5 0 R /Fm 8 0 R /Jx 9 0 R >> >> >>");
    pdf.add(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 12 0 R "
        "/Resources << /XObject << /Im 5 0 R /Dot 10 0 R >> >> >>");
    // The length of 12 is given because the pixels contain zero bytes, at which a plain C string
    // would end. They are red and green in the first row, blue and grey in the second.
    pdf.add_stream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
        "/SMask 6 0 R",
        std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\x80\x80\x80", 12));
    // One alpha byte for each pixel of the image above: ff for red, 80 for green, 40 for blue and
    // 00 for grey. Four different values show up a mask applied in the wrong order.
    pdf.add_stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                   std::string("\xff\x80\x40\x00", 4));
    pdf.add_stream(
        "/Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
        "/Filter /DCTDecode",
        jpeg);
    // Neither page names the JPEG in its own resources, so it can be found only by looking inside
    // this form. The form draws into a unit square, which the page's matrix enlarges to 200 × 100
    // points.
    pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Jp 7 0 R >> >>", "/Jp Do");
    // The stream is not JPEG 2000 data; the tests need only the filter name, since they expect
    // this image to be refused.
    pdf.add_stream(
        "/Type /XObject /Subtype /Image /Width 3 /Height 3 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
        "/Filter /JPXDecode",
        "not decoded");
    pdf.add_stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                   std::string("\x7f", 1));
    // Drawing order is Im, Fm, Jx, the same as in the resources, and image_save is expected to
    // number them 1, 2 and 3.
    pdf.add_stream("",
                   "q 144 0 0 144 72 576 cm /Im Do Q q 200 0 0 100 300 500 cm /Fm Do Q q 50 0 0 50 72 72 cm /Jx Do Q");
    // Drawing object 5 again on page 2 is what lets the tests tell an export that writes a shared
    // image once from one that writes it for each page.
    pdf.add_stream("", "q 100 0 0 100 72 600 cm /Im Do Q q 10 0 0 10 300 300 cm /Dot Do Q");
    return pdf.build("/Root 1 0 R");
  }

  // Takes one or more steps as JSON objects separated by commas, without the outer brackets. The
  // document must already be written as Pictures.pdf. Opening it is the first step, so it is
  // document 1 and the caller's own results start at index 1.
  std::vector<Json> run_steps(const std::string& steps) {
    const std::string script =
        write("steps.json", R"([{"tool": "doc_open", "args": {"path": "Pictures.pdf"}}, )" + steps + "]");
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return printed_steps(result.out);
  }
};

TEST_F(ImageCommands, ImageSaveWritesThePictureWithItsSoftMask) {
  write("Pictures.pdf", pictures_document());
  // The path has no extension; the result is expected to be saved.png, inside the folder given as
  // the root.
  const auto steps = run_steps(R"({"tool": "image_save", "args": {"doc": 1, "page": 1, "image": 1, "path": "saved"}})");
  ASSERT_EQ(steps.size(), 2U);
  EXPECT_EQ(steps[1]["format"], "png");
  EXPECT_EQ(steps[1]["path"], path("saved.png"));
  EXPECT_EQ(steps[1]["bytes"], std::filesystem::file_size(path("saved.png")));
  // pngcheck judges the structure of the file, the reader below its pixels: the first row is
  // ff0000 with alpha ff and 00ff00 with alpha 80, the second 0000ff with 40 and 808080 with 00.
  EXPECT_EQ(run_program({"/usr/bin/pngcheck", "-q", path("saved.png")}).exit_code, 0);
  // RGBA, colour type 6: red, green / blue, grey with the mask's alpha.
  EXPECT_EQ(png_summary(path("saved.png")), "2 2 8 6 ff0000ff00ff0080 0000ff4080808000\n");
}

TEST_F(ImageCommands, ImageSaveRefusals) {
  write("Pictures.pdf", pictures_document());
  std::filesystem::create_directories(path("a_folder"));
  // Opens the JSON array that each case below closes with its own bracket.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "Pictures.pdf"}}, )";
  // Image numbers start at 1 and the form counts as one image, so page 1 has three: 0 and 4 lie
  // just outside the range on either side.
  const std::vector<std::pair<std::string, std::string>> failures = {
      {R"({"tool": "image_save", "args": {"doc": 1, "page": 1, "image": 2, "path": "form.png"}}])",
       "step 2 (image_save): grouped Form artwork is not a bitmap; Save Image As is only available for raster images"},
      {R"({"tool": "image_save", "args": {"doc": 1, "page": 1, "image": 4, "path": "none.png"}}])",
       "step 2 (image_save): image 4 is out of range: page 1 has 3 images"},
      {R"({"tool": "image_save", "args": {"doc": 1, "page": 1, "image": 0, "path": "none.png"}}])",
       "step 2 (image_save): image 0 is out of range: page 1 has 3 images"},
      {R"({"tool": "image_save", "args": {"doc": 1, "page": 1, "image": 3, "path": "none.png"}}])",
       "step 2 (image_save): JPEG 2000 images can't be exported yet"},
      {R"({"tool": "image_save", "args": {"doc": 1, "page": 1, "image": 1, "path": "a_folder"}}])",
       "step 2 (image_save): " + path("a_folder") + ": is a folder, not a file"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  }
  // A refused save must not leave a file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(path("none.png")));
  EXPECT_FALSE(std::filesystem::exists(path("form.png")));
}

// A JPEG image whose stream holds no bytes is refused and counted as skipped: no empty .jpg file
// reported as exported.
TEST_F(ImageCommands, AJpegImageWithoutDataIsNotExported) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R "
      "/Resources << /XObject << /Im 4 0 R >> >> >>");
  pdf.add_stream(
      "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
      "/Filter /DCTDecode",
      "");
  pdf.add_stream("", "q 100 0 0 100 50 50 cm /Im Do Q");
  write("Pictures.pdf", pdf.build("/Root 1 0 R"));
  const std::string script = write("save.json", R"([{"tool": "doc_open", "args": {"path": "Pictures.pdf"}},
      {"tool": "image_save", "args": {"doc": 1, "page": 1, "image": 1, "path": "empty.jpg"}}])");
  const auto refused = run({"run", "--script", script, "--root", folder_.string()});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("step 2 (image_save): the JPEG image has no data"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(path("empty.jpg")));

  // The same image that ends image_save with exit code 1 is only listed as skipped here, and the
  // run still succeeds, as run_steps checks.
  const auto steps = run_steps(R"({"tool": "doc_export_all_images", "args": {"doc": 1, "folder": "all"}})");
  ASSERT_EQ(steps.size(), 2U);
  EXPECT_EQ(steps[1]["count"], 0);
  EXPECT_EQ(steps[1]["files"], Json::array());
  EXPECT_EQ(steps[1]["skipped"], Json::parse(R"([{"object": 4, "page": 1, "reason": "the JPEG image has no data"}])"));
  // The folder is expected to exist though nothing was written to it; is_empty throws on a missing
  // path.
  EXPECT_TRUE(std::filesystem::is_empty(path("all")));
}

TEST_F(ImageCommands, AllImagesOnceEachWithJpegAsStored) {
  write("Pictures.pdf", pictures_document());
  // The second export lists page 2 before page 1 and sets a minimum size, so its numbering and its
  // choice of images differ from the first.
  const auto steps = run_steps(R"({"tool": "doc_export_all_images", "args": {"doc": 1, "folder": "out/all"}},
      {"tool": "doc_export_all_images", "args": {"doc": 1, "folder": "small", "pages": [2, 1], "min_size": 2}})");
  ASSERT_EQ(steps.size(), 3U);
  const Json& all = steps[1];
  // Page 1 gives objects 5 and 7, page 2 only object 10, because object 5 is already written. The
  // refused object 9 uses up no number, so the gray image is 0003.
  EXPECT_EQ(all["count"], 3);
  ASSERT_EQ(all["files"].size(), 3U);
  const std::string folder = path("out/all");
  EXPECT_EQ(all["files"][0]["path"], folder + "/Pictures_Page_1_Image_0001.png");
  EXPECT_EQ(all["files"][1]["path"], folder + "/Pictures_Page_1_Image_0002.jpg");
  EXPECT_EQ(all["files"][1]["width"], 4);
  EXPECT_EQ(all["files"][1]["height"], 2);
  EXPECT_EQ(all["files"][2]["path"], folder + "/Pictures_Page_2_Image_0003.png");
  EXPECT_EQ(all["files"][2]["page"], 2);
  EXPECT_EQ(all["skipped"],
            Json::parse(R"([{"object": 9, "page": 1, "reason": "JPEG 2000 images can't be exported yet"}])"));
  // The JPEG is the stored stream, byte for byte, and decodes.
  EXPECT_EQ(read_file(folder + "/Pictures_Page_1_Image_0002.jpg"), read_file(path("picture.jpg")));
  const auto decoded =
      run_program({"/usr/bin/djpeg", "-outfile", path("back.ppm"), folder + "/Pictures_Page_1_Image_0002.jpg"});
  EXPECT_EQ(decoded.exit_code, 0);
  EXPECT_EQ(run_program({"/usr/bin/pngcheck", "-q", folder + "/Pictures_Page_1_Image_0001.png",
                         folder + "/Pictures_Page_2_Image_0003.png"})
                .exit_code,
            0);
  // The single gray sample 7f comes out as RGB, colour type 2, with the value repeated in each
  // channel.
  EXPECT_EQ(png_summary(folder + "/Pictures_Page_2_Image_0003.png"), "1 1 8 2 7f7f7f\n");

  // Page 2 first: the shared image is found there; the 1 × 1 image is below the minimum.
  const Json& small = steps[2];
  // The shared image and the JPEG remain. The JPEG is 4 × 2, so a side equal to the minimum of 2
  // is still accepted.
  EXPECT_EQ(small["count"], 2);
  EXPECT_EQ(small["files"][0]["page"], 2);
  EXPECT_EQ(small["files"][0]["path"], path("small") + "/Pictures_Page_2_Image_0001.png");
  EXPECT_EQ(small["files"][1]["path"], path("small") + "/Pictures_Page_1_Image_0002.jpg");
  // Two images go unwritten, the 1 × 1 one and the JPEG 2000 one, yet a single entry is expected:
  // being below the minimum is not reported as a refusal.
  EXPECT_EQ(small["skipped"].size(), 1U);
}

TEST_F(ImageCommands, OfficeExportsHoldThePictures) {
  write("Pictures.pdf", pictures_document());
  const auto steps = run_steps(R"({"tool": "doc_export_office", "args": {"doc": 1, "path": "out.docx"}},
      {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.html"}})");
  ASSERT_EQ(steps.size(), 3U);
  // Prints the name and first four bytes of each media file in the archive, sorted because the
  // order inside the zip is not fixed. Unlike the image export, the shared picture is expected
  // once for each page, as image1 and image3.
  const auto listed = run_program({"/usr/bin/python3", "-c",
                                   "import sys, zipfile\n"
                                   "z = zipfile.ZipFile(sys.argv[1])\n"
                                   "for n in sorted(z.namelist()):\n"
                                   "    if n.startswith('word/media/'): print(n, z.read(n)[:4].hex())\n",
                                   path("out.docx")});
  ASSERT_EQ(listed.exit_code, 0);
  // Page 1's picture and JPEG, page 2's two pictures; PNG and JPEG signatures.
  EXPECT_EQ(listed.output,
            "word/media/image1.png 89504e47\nword/media/image2.jpg ffd8ffe0\nword/media/image3.png 89504e47\n"
            "word/media/image4.png 89504e47\n");
  const std::string html = read_file(path("out.html"));
  EXPECT_NE(html.find("data:image/jpeg;base64,"), std::string::npos);
  std::size_t pngs = 0;
  // Each search starts one character past the last match, so every embedded PNG is counted once.
  // The three are the shared picture on both pages and the gray one.
  for (std::size_t at = html.find("data:image/png;base64,"); at != std::string::npos;
       at = html.find("data:image/png;base64,", at + 1)) {
    ++pngs;
  }
  EXPECT_EQ(pngs, 3U);
}

}  // namespace
}  // namespace quirelet::cli
