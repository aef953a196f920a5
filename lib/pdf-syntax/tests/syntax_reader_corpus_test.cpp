#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/pdf-syntax/chars.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

// qpdf serves as the independent judge of which files are well-formed: its check passes
// without a single warning only when every object is where it belongs, every stream's /Length
// is right and every object ends with "endobj".
bool qpdf_available() {
  return std::system("qpdf --version > /dev/null 2>&1") == 0;
}

bool qpdf_finds_no_fault(const std::filesystem::path& path) {
  std::string quoted = "'";
  for (const char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  return std::system(("timeout 20 qpdf --check " + quoted + " > /dev/null 2>&1").c_str()) == 0;
}

struct WalkResult {
  std::size_t objects = 0;
  std::vector<std::string> faults;
};

// The next position at or after `from` where a line starts with an object header.
std::optional<std::size_t> next_header(std::span<const std::uint8_t> data, std::size_t from) {
  for (std::size_t pos = from; pos < data.size(); ++pos) {
    if (!is_digit(data[pos]) || (pos > 0 && !is_line_end(data[pos - 1]))) continue;
    SyntaxReader probe(data, pos);
    if (probe.skip_object_header()) return pos;
  }
  return std::nullopt;
}

// Reads every uncompressed indirect object of a file in order. A well-formed object must read
// as one value that ends right before "endobj", and a stream with a direct /Length must get
// exactly that many bytes.
WalkResult walk_objects(std::span<const std::uint8_t> data) {
  WalkResult result;
  const SyntaxContext context;
  std::size_t pos = 0;
  while (const std::optional<std::size_t> header = next_header(data, pos)) {
    SyntaxReader reader(data, *header);
    const std::optional<SyntaxObjectId> id = reader.read_object_header();
    reader.skip_white_space_and_comments();
    const std::size_t object_start = reader.position();
    const std::optional<SyntaxObject> object = reader.read_object(context);
    const std::string where = "object at offset " + std::to_string(*header);
    pos = *header + 1;
    if (!id || !object) {
      // Streams whose data live in another file are refused on purpose.
      SyntaxReader dict_reader(data, object_start);
      const std::optional<SyntaxDict> dict = dict_reader.read_dict(context);
      if (!dict || !dict->lookup_offset("F")) result.faults.push_back(where + " unreadable");
      continue;
    }
    ++result.objects;
    pos = reader.position();
    reader.skip_white_space_and_comments();
    if (!reader.starts_with("endobj")) result.faults.push_back(where + " does not end before endobj");
    if (const SyntaxStream* stream = object->as_stream()) {
      std::optional<SyntaxReader> length = stream->dict.value_reader("Length");
      SyntaxReader probe = length.value_or(SyntaxReader());
      if (length && !probe.read_reference()) {
        if (length->read_u32() != stream->data.size()) result.faults.push_back(where + " has data of another length");
      }
    }
  }
  return result;
}

TEST(SyntaxReaderCorpus, ReadsEveryIndirectObjectOfWellFormedFiles) {
  QUIRELET_REQUIRE_CORPUS();
  if (!qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  const std::filesystem::path root = *testing::corpus_dir();
  std::size_t files = 0;
  std::size_t objects = 0;
  for (const std::filesystem::path& path : testing::corpus_pdfs()) {
    const std::string folder = std::filesystem::relative(path, root).begin()->string();
    // Damaged files are allowed to break these rules; the long documents only cost time here.
    if (folder == "damaged" || folder == "large" || !qpdf_finds_no_fault(path)) continue;
    SCOPED_TRACE(path.string());
    const std::vector<std::uint8_t> data = testing::read_file(path);
    const WalkResult result = walk_objects(data);
    EXPECT_TRUE(result.faults.empty()) << result.faults.size() << " faults, first: " << result.faults.front();
    ++files;
    objects += result.objects;
  }
  EXPECT_GT(files, 400u);
  EXPECT_GT(objects, 10000u);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
