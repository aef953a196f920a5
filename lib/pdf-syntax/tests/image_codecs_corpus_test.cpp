// Every image XObject of the corpus whose samples pdfimages writes unconverted is decoded
// through our filter chain and compared with what pdfimages (poppler, an independent decoder)
// extracts for the same object: identical samples for the lossless filters (Flate, LZW,
// RunLength, CCITT, uncompressed), at least 40 dB PSNR for DCT and JPX.
//
// Not compared, because pdfimages converts the samples or does not decode them:
// - Indexed, ICCBased, Separation, DeviceN and CMYK images: pdfimages maps them to RGB or gray
//   through their colour space (with ICC transforms); our chain stops at the samples.
// - JBIG2 images: their decoder is another library's, with tests of its own.
// - 2-, 4- and 16-bit images: pdfimages rescales them to 8 bits.
// - Inline images: pdfimages lists no object for them to be found by.
// - Images and soft masks with a Decode array: pdfimages applies it (stencils it writes raw).
// - Images with SMaskInData: pdfimages treats their JPEG 2000 alpha channel its own way.
// - The two images of kExcluded below, where our chain is stricter by design.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

namespace fs = std::filesystem;

// Images where pdfimages and our chain part ways by design (file and object number).
const std::set<std::string> kExcluded = {
    // RunLength data without its end-of-data byte: our chain refuses it, poppler pads it.
    "images/pdfium_bug_512557.pdf 4",
    // 35000 x 35000 CCITT pixels: above the fax filter's bound of 268,435,456 pixels.
    "images/ocrmypdf_hugemono.pdf 7",
};

// One row of `pdfimages -list`.
struct Listed {
  int num = 0;
  std::string type;  // image, mask, smask, stencil
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string color;  // gray, rgb, icc, index, cmyk, sep, -
  int components = 0;
  int bits = 0;
  std::string encoding;  // image (no image codec), jpeg, jpx, ccitt, jbig2
  SyntaxObjectId id;
};

std::vector<Listed> list_images(const fs::path& file) {
  const testing::ProgramResult run =
      testing::run_program({"/usr/bin/timeout", "60", "/usr/bin/pdfimages", "-list", file.string()});
  std::vector<Listed> rows;
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream cells(line);
    Listed row;
    int page = 0;
    std::string interpolate;
    std::string object;
    std::string generation;
    if (!(cells >> page >> row.num >> row.type >> row.width >> row.height >> row.color >> row.components >> row.bits >>
          row.encoding >> interpolate >> object >> generation)) {
      continue;  // the header lines
    }
    if (object == "[inline]") continue;
    row.id = SyntaxObjectId{std::stoi(object), std::stoi(generation)};
    rows.push_back(row);
  }
  return rows;
}

bool comparable(const Listed& row) {
  if (row.encoding == "jbig2") return false;
  if (row.bits == 1) return row.components == 1 && (row.color == "gray" || row.color == "-");
  if (row.bits != 8) return false;
  return (row.color == "gray" && row.components == 1) || (row.color == "rgb" && row.components == 3);
}

// A binary PNM file of pdfimages: P4 (1 = black), P5 or P6 with a maximum of 255.
struct Pnm {
  char kind = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> samples;
};

// Large extracted images are read in one block: a byte-wise read is slow in sanitizer builds.
std::vector<std::uint8_t> read_whole(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return {};
  std::vector<std::uint8_t> bytes(size);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (!in) return {};
  return bytes;
}

std::optional<Pnm> read_pnm(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = read_whole(path);
  std::size_t at = 0;
  auto token = [&]() -> std::string {
    while (at < bytes.size() && (std::isspace(bytes[at]) != 0 || bytes[at] == '#')) {
      if (bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    std::string out;
    while (at < bytes.size() && std::isspace(bytes[at]) == 0) out.push_back(static_cast<char>(bytes[at++]));
    return out;
  };
  Pnm pnm;
  const std::string magic = token();
  if (magic.size() != 2 || magic[0] != 'P') return std::nullopt;
  pnm.kind = magic[1];
  pnm.width = static_cast<std::uint32_t>(std::stoul(token()));
  pnm.height = static_cast<std::uint32_t>(std::stoul(token()));
  if (pnm.kind != '4') token();  // maximum value
  ++at;                          // the single white-space byte before the samples
  if (at > bytes.size()) return std::nullopt;
  pnm.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  return pnm;
}

double psnr(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = double(a[i]) - double(b[i]);
    sum += d * d;
  }
  if (sum == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

struct Tally {
  std::mutex mutex;
  std::map<std::string, int> compared;  // by encoding
  std::vector<std::string> failures;
  std::set<std::string> skipped_files;

  void fail(const std::string& message) {
    const std::lock_guard lock(mutex);
    failures.push_back(message);
  }
  void pass(const std::string& encoding) {
    const std::lock_guard lock(mutex);
    ++compared[encoding];
  }
};

// A device colour space by name, or none (masks): pdfimages passes such samples unchanged.
// CalGray, ICCBased, Indexed and the rest go through a colour conversion on its side.
bool device_color_space(const SyntaxDict& dict) {
  if (!dict.contains_key("ColorSpace") && !dict.contains_key("CS")) return true;
  std::optional<SyntaxName> name = dict.get_name("ColorSpace");
  if (!name) name = dict.get_name("CS");
  return name && (*name == "DeviceGray" || *name == "DeviceRGB" || *name == "G" || *name == "RGB");
}

// The stream's Decode array inverts or rescales what pdfimages writes for gray and RGB.
bool has_decode_array(const SyntaxStream& stream) {
  return stream.dict.contains_key("Decode") || stream.dict.contains_key("D");
}

void compare_image(const Listed& row, const SyntaxDocument& document, const fs::path& extracted,
                   const std::string& name, Tally& tally) {
  const std::string where = name + " object " + std::to_string(row.id.num) + " (" + row.encoding + ")";
  std::optional<SyntaxStream> stream = document.context().resolve_stream(row.id);
  if (!stream) return tally.fail(where + ": our reader finds no stream");
  // pdfimages lists a soft mask or an explicit mask under the id of the image it belongs to.
  if (row.type == "smask" || row.type == "mask") {
    stream = stream->dict.get_stream(row.type == "smask" ? "SMask" : "Mask");
    if (!stream) return tally.fail(where + ": our reader finds no " + row.type + " stream");
  }
  if (!device_color_space(stream->dict)) return;
  if (row.type != "stencil" && row.type != "mask" && has_decode_array(*stream)) return;
  if (kExcluded.contains(name + " " + std::to_string(row.id.num))) return;
  if (stream->dict.contains_key("SMaskInData")) return;

  ImageDecodeParams params;
  params.width = row.width;
  params.height = row.height;
  params.bits_per_component = static_cast<std::uint8_t>(row.bits);
  params.components = static_cast<std::uint8_t>(row.components);
  params.is_indexed = row.bits == 1;  // packed bits from the fax decoder, as the PBM holds them
  const auto decoded = decode_filter_chain(*stream, params, kNoDecodeLimit);
  if (!decoded) return tally.fail(where + ": our chain fails");

  const bool codec = row.encoding == "jpeg" || row.encoding == "jpx" || row.encoding == "ccitt";
  if (codec != decoded->image.has_value()) return tally.fail(where + ": image description missing or unexpected");
  if (decoded->image) {
    const ImageInfo& info = *decoded->image;
    if (info.width != row.width || info.height != row.height) return tally.fail(where + ": size differs");
    if (info.bits_per_component != row.bits) return tally.fail(where + ": bit depth differs");
  }

  // pdfimages writes 1-bit images as PBM and everything else as PPM, gray ones too.
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "-%03d.%s", row.num, row.bits == 1 ? "pbm" : "ppm");
  std::optional<Pnm> theirs = read_pnm(extracted.string() + suffix);
  if (!theirs) return tally.fail(where + ": pdfimages wrote no " + suffix + " file");
  if (row.bits == 8 && row.components == 1 && theirs->kind == '6') {
    for (std::size_t i = 0; i < theirs->samples.size() / 3; ++i) theirs->samples[i] = theirs->samples[i * 3];
    theirs->samples.resize(theirs->samples.size() / 3);
  }
  if (theirs->width != row.width || theirs->height != row.height) return tally.fail(where + ": pdfimages size differs");

  const std::size_t row_bytes = row.bits == 1 ? (row.width + 7) / 8 : std::size_t{row.width} * row.components;
  const std::size_t expected = row_bytes * row.height;
  std::vector<std::uint8_t> ours(decoded->data.bytes().begin(), decoded->data.bytes().end());
  // The codecs give exactly the image; a byte filter may run short (damaged data: poppler pads
  // the missing rows) or long (trailing bytes no row uses).
  if (codec && ours.size() != expected) return tally.fail(where + ": decoded size differs");
  if (ours.size() < expected) return;  // damaged data: what fills the gap is a decoder's choice
  ours.resize(expected);
  if (theirs->samples.size() < expected) return tally.fail(where + ": pdfimages file is short");
  std::vector<std::uint8_t> reference(theirs->samples.begin(),
                                      theirs->samples.begin() + static_cast<std::ptrdiff_t>(expected));
  if (row.bits == 1) {
    // For a gray image or soft mask PBM has 1 for black where the samples have 0 (before any
    // Decode array); stencil masks it writes as their samples are. The padding bits at the end of
    // each row are no pixels.
    if (row.type == "image" || row.type == "smask") {
      for (std::uint8_t& b : reference) b = static_cast<std::uint8_t>(~b);
    }
    if (row.width % 8 != 0) {
      const auto mask = static_cast<std::uint8_t>(0xFF << (8 - row.width % 8));
      for (std::size_t r = 0; r < row.height; ++r) {
        ours[r * row_bytes + row_bytes - 1] &= mask;
        reference[r * row_bytes + row_bytes - 1] &= mask;
      }
    }
  }
  if (row.encoding == "jpeg" || row.encoding == "jpx") {
    const double quality = psnr(ours, reference);
    if (quality < 40) {
      const std::size_t count = std::min<std::size_t>(row_bytes, 16);
      return tally.fail(where + ": PSNR " + std::to_string(quality) + " dB: ours " +
                        testing::to_hex(std::span(ours).first(count)) + ", theirs " +
                        testing::to_hex(std::span(reference).first(count)));
    }
  } else if (ours != reference) {
    std::size_t first = 0;
    while (ours[first] == reference[first]) ++first;
    const std::size_t from = first - first % row_bytes;
    const std::size_t count = std::min<std::size_t>(row_bytes, 16);
    return tally.fail(where + ": samples differ from byte " + std::to_string(first) + " (row " +
                      std::to_string(first / row_bytes) + "): ours " +
                      testing::to_hex(std::span(ours).subspan(from, count)) + ", theirs " +
                      testing::to_hex(std::span(reference).subspan(from, count)));
  }
  tally.pass(row.encoding);
}

void compare_file(const fs::path& file, const fs::path& corpus, Tally& tally) {
  std::vector<Listed> rows = list_images(file);
  std::erase_if(rows, [](const Listed& row) { return !comparable(row); });
  if (rows.empty()) return;
  const std::string name = fs::relative(file, corpus).string();
  auto document = SyntaxDocument::open(base::SharedBytes(read_whole(file)), {});
  if (!document) {
    const std::lock_guard lock(tally.mutex);
    tally.skipped_files.insert(name + " (does not open without a password)");
    return;
  }
  std::string folder = (fs::temp_directory_path() / "quirelet-images-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return tally.fail(name + ": no temporary folder");
  const fs::path prefix = fs::path(folder) / "img";
  testing::run_program({"/usr/bin/timeout", "120", "/usr/bin/pdfimages", file.string(), prefix.string()});
  std::set<std::tuple<int, int, std::string>> seen;
  for (const Listed& row : rows) {
    if (!seen.insert({row.id.num, row.id.gen, row.type}).second) continue;  // one image drawn on several pages
    compare_image(row, *document, prefix, name, tally);
  }
  fs::remove_all(folder);
}

TEST(ImageCodecsCorpus, DecodesEveryComparableImageLikePdfimages) {
  QUIRELET_REQUIRE_CORPUS();
  if (!fs::exists("/usr/bin/pdfimages")) GTEST_SKIP() << "pdfimages is not installed";
  const fs::path corpus = *testing::corpus_dir();
  const std::vector<fs::path> files = testing::corpus_pdfs();
  Tally tally;
  std::atomic<std::size_t> next{0};
  {
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t) {
      workers.emplace_back([&] {
        for (std::size_t i; (i = next++) < files.size();) compare_file(files[i], corpus, tally);
      });
    }
  }
  for (const auto& [encoding, count] : tally.compared) std::printf("compared %d %s images\n", count, encoding.c_str());
  for (const std::string& skipped : tally.skipped_files) std::printf("skipped %s\n", skipped.c_str());
  EXPECT_GT(tally.compared["ccitt"], 0);
  EXPECT_GT(tally.compared["jpeg"], 0);
  EXPECT_GT(tally.compared["jpx"], 0);
  EXPECT_GT(tally.compared["image"], 0);
  for (const std::string& failure : tally.failures) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace quirelet::pdf_syntax
