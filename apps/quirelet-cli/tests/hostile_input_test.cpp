// Small hostile inputs that once made the program take gigabytes: a device that never ends, a
// page whose content inflates twice over to more than a gigabyte, and pictures that declare far
// more pixels than their few bytes hold. Each is run by the real program under a memory ceiling
// and must end with a clear message or a result, never with the system or the sanitizer ending it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Writes the inputs with Python's zlib: two pages drawing one content stream that is Flate inside
// Flate and inflates to 1.25 GiB of zeros (a few kilobytes in the file), a BMP of 30 bytes whose header
// names 2050 x 63232 pixels and ends before its pixels, and a GIF of 35 bytes whose single frame
// names 7000 x 7000 pixels with two bytes of data.
constexpr const char* kWriter = R"(
import struct, sys, zlib
folder = sys.argv[1]
inner = zlib.compressobj(1)
parts = [inner.compress(bytes(1 << 24)) for _ in range(80)]
parts.append(inner.flush())
bomb = zlib.compress(b''.join(parts), 9)
objects = [b'<< /Type /Catalog /Pages 2 0 R >>', b'<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>',
           b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>',
           b'<< /Filter [/FlateDecode /FlateDecode] /Length %d >>\nstream\n' % len(bomb) + bomb + b'\nendstream',
           b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>']
pdf = b'%PDF-1.7\n'
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(pdf))
    pdf += b'%d 0 obj\n' % number + body + b'\nendobj\n'
xref = len(pdf)
pdf += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
pdf += b''.join(b'%010d 00000 n \n' % offset for offset in offsets)
pdf += b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(objects) + 1, xref)
open(folder + '/bomb.pdf', 'wb').write(pdf)
bmp = b'BM' + struct.pack('<IHHI', 30, 0, 0, 54) + struct.pack('<IiiHH', 40, 2050, 63232, 1, 24)
open(folder + '/huge.bmp', 'wb').write(bmp)
gif = b'GIF89a' + struct.pack('<HH', 7000, 7000) + bytes([0x80, 0, 0, 10, 20, 30, 0, 0, 0])
gif += b',' + struct.pack('<HHHH', 0, 0, 7000, 7000) + bytes([0, 2, 2, 0x44, 0x01, 0]) + b';'
open(folder + '/huge.gif', 'wb').write(gif)
)";

class HostileInputs : public ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    const auto written = quirelet::testing::run_program({"/usr/bin/python3", "-c", kWriter, folder_.string()}, true);
    ASSERT_EQ(written.exit_code, 0) << written.output;
  }

  // What the program may take: bytes of address space (the reservations of its threads included)
  // or, for a program under the address sanitizer, which reserves far more address space than
  // that before main, megabytes of memory it really uses, the sanitizer's own share included.
  struct Ceiling {
    std::uint64_t address_space;
    int resident_mb;
  };
  // Far below the gigabytes these inputs once took.
  static constexpr Ceiling kLoose{std::uint64_t{3} << 30, 2048};

  static quirelet::testing::ProgramStreams run_limited(std::vector<std::string> words, Ceiling ceiling = kLoose) {
    words.insert(words.begin(), QUIRELET_CLI_PATH);
    if (!kAddressSanitizer) {
      words.insert(words.begin(), {"/usr/bin/prlimit", "--as=" + std::to_string(ceiling.address_space), "--"});
      return quirelet::testing::run_program_streams(words);
    }
    const char* inherited = std::getenv("ASAN_OPTIONS");
    const std::string before = inherited != nullptr ? inherited : "";
    const std::string limited =
        before + (before.empty() ? "" : ":") + "hard_rss_limit_mb=" + std::to_string(ceiling.resident_mb);
    ::setenv("ASAN_OPTIONS", limited.c_str(), 1);
    auto result = quirelet::testing::run_program_streams(words);
    if (inherited != nullptr) {
      ::setenv("ASAN_OPTIONS", before.c_str(), 1);
    } else {
      ::unsetenv("ASAN_OPTIONS");
    }
    return result;
  }

  std::string script(const std::string& step) const {
    return write("steps.json", R"([{"tool": "doc_open", "args": {"path": "bomb.pdf"}}, )" + step + "]");
  }
};

TEST_F(HostileInputs, ADeviceThatNeverEndsIsRefused) {
  const auto result = run_limited({"info", "/dev/zero"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "Vellumor-cli: /dev/zero: is a device, not a file\n");
}

// The content does not decode within what the renderer decodes of one stream, so these features
// see the page as the renderer does, and hold no more of it than drawing one page does: one
// page's decoded content at a time, none kept beside a second decoding of the same stream. Under
// the address sanitizer the ceiling is what drawing one page of this file takes and a third more.
TEST_F(HostileInputs, ADoubleFlateBombStaysWithinTheRenderersMemory) {
  constexpr Ceiling kOnePage{kLoose.address_space, 1400};
  {
    SCOPED_TRACE("text");
    const auto result = run_limited({"text", path("bomb.pdf")}, kOnePage);
    EXPECT_EQ(result.exit_code, 0) << result.err.substr(0, 2000);
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err.substr(0, 2000);
  }
  const std::vector<std::string> steps = {
      R"({"tool": "doc_optimize", "args": {"doc": 1, "path": "optimized.pdf"}})",
      R"({"tool": "doc_reduce", "args": {"doc": 1, "path": "reduced.pdf"}})",
      R"({"tool": "accessibility_check", "args": {"doc": 1}})",
      R"({"tool": "doc_export_office", "args": {"doc": 1, "path": "out.docx"}})",
  };
  for (const std::string& step : steps) {
    SCOPED_TRACE(step);
    const auto result = run_limited({"run", "--script", script(step), "--root", folder_.string()}, kOnePage);
    EXPECT_EQ(result.exit_code, 0) << result.err.substr(0, 2000);
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err.substr(0, 2000);
  }
}

TEST_F(HostileInputs, PicturesThatDeclareMorePixelsThanTheyHoldAreRefused) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"huge.bmp", "not a readable BMP image (its pixel data is cut short)"},
      {"huge.gif", "not a readable GIF image (its pixel data is cut short)"},
  };
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(file);
    const auto result =
        run_limited({"run", "doc_create", "from=images", "paths=[\"" + path(file) + "\"]", "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err.substr(0, 2000);
  }
}

}  // namespace
}  // namespace quirelet::cli
