// Combining, extracting and splitting files through the page-organisation library, for the
// benchmark against qpdf and mutool and for trying the operations by hand:
//   quirelet-organize combine OUT IN...        every page of each input, in turn
//   quirelet-organize extract OUT IN FIRST LAST pages FIRST..LAST (one-based, inclusive)
//   quirelet-organize split OUTDIR IN N         parts of N pages, OUTDIR/part-K.pdf
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/organize/combine.hpp"
#include "quirelet/organize/extract.hpp"
#include "quirelet/organize/page_list.hpp"

namespace {

using namespace quirelet;

// Gives back the exit status, so that main can report and leave in one statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "quirelet-organize: %s\n", message.c_str());
  return 1;
}

// Loads without a password. The reason for a failed load is dropped here, so main can name only
// the path.
std::optional<cos::CosDocument> open(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses round the first iterator keep this line from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto doc = cos::load_document(base::SharedBytes(std::move(bytes)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

// False covers both a document that cannot be serialised and a file that cannot be written. The
// bytes are complete before the path is opened, so a failed save leaves an existing file as it
// was.
bool write(const cos::CosDocument& doc, const std::string& path) {
  const auto bytes = cos::save_document(doc, cos::SaveOptions{});
  if (!bytes) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  // A stream that failed to open ignores the write and stays failed, so one test covers both
  // steps.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The program name is already left out of args, so this minimum is what makes args[1] and
  // args[2] valid below.
  if (args.size() < 3) return fail("usage: combine OUT IN... | extract OUT IN FIRST LAST | split OUTDIR IN N");
  const std::string& command = args[0];
  if (command == "combine") {
    std::vector<organize::CombineSource> sources;
    for (std::size_t i = 2; i < args.size(); ++i) {
      auto doc = open(args[i]);
      if (!doc) return fail(args[i] + ": not a readable PDF");
      // The stem drops folder and extension: "dir/a.pdf" is passed on as "a".
      sources.push_back({std::filesystem::path(args[i]).stem().string(), std::move(*doc), std::nullopt});
    }
    const auto combined = organize::combine_files(sources);
    if (!combined) return fail(combined.error().describe());
    return write(*combined, args[1]) ? 0 : fail(args[1] + ": cannot write");
  }
  // Extract and split both take their input here, so it is loaded before the command word is
  // compared with either.
  auto doc = open(args[2]);
  if (!doc) return fail(args[2] + ": not a readable PDF");
  if (command == "extract" && args.size() == 5) {
    std::vector<std::uint64_t> pages;
    // Turns one-based arguments into zero-based indices: 3 and 5 give 2, 3, 4.
    for (std::uint64_t p = std::stoull(args[3]); p <= std::stoull(args[4]); ++p) pages.push_back(p - 1);
    const auto subset = organize::write_page_subset(*doc, pages);
    if (!subset) return fail(subset.error().describe());
    return write(*subset, args[1]) ? 0 : fail(args[1] + ": cannot write");
  }
  if (command == "split" && args.size() == 4) {
    const auto count = organize::page_count(*doc);
    if (!count) return fail(count.error().describe());
    std::size_t part = 0;
    // The ranges are zero-based with an exclusive end, so 4 and 8 give pages 4, 5, 6, 7.
    for (const auto& [start, end] : organize::plan_split_points(*count, organize::EveryN{std::stoull(args[3])})) {
      std::vector<std::uint64_t> pages;
      for (std::uint64_t p = start; p < end; ++p) pages.push_back(p);
      const auto subset = organize::write_page_subset(*doc, pages);
      if (!subset) return fail(subset.error().describe());
      // Part numbers start at 1. OUTDIR must already exist, since opening a stream creates no
      // folder.
      const std::string path = args[1] + "/part-" + std::to_string(++part) + ".pdf";
      // Stops at the first failure; parts written before it stay on disk.
      if (!write(*subset, path)) return fail(path + ": cannot write");
    }
    return 0;
  }
  return fail("unknown command " + command);
}
