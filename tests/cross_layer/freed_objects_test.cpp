// Every reader follows the newest cross-reference section about an object it frees: the object
// layer (which saves write from), the renderer's syntax layer, the tolerant reader and
// `Vellumor-cli text` run as a real program all read the same content, or none, for the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/pdf-reader/load.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/pdf_writer.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet {
namespace {

// The number is also written out in the page's /Contents and in the rows of kFreesContent, so it
// cannot be changed here alone.
constexpr std::uint32_t kContent = 4;

std::string content_stream(std::string_view word) {
  // /Length counts this string without the newline before endstream: 39 bytes for "Original", and
  // the same for "Replaced", which has eight letters too.
  const std::string data = "BT /F1 12 Tf 20 100 Td (" + std::string(word) + ") Tj ET";
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One page whose content is object 4, drawing "Original".
struct Original {
  testing::PdfWriter pdf;
  // Offset of the first cross-reference table, which an update needs for its /Prev.
  std::size_t table = 0;
};
Original original() {
  Original first;
  testing::PdfWriter& pdf = first.pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 5 0 R >> >> "
             "/Contents 4 0 R >>");
  pdf.object(kContent, content_stream("Original"));
  pdf.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  first.table = pdf.table({1, 2, 3, 4, 5}, "/Size 6 /Root 1 0 R");
  return first;
}

// An update lists little more than object 4, so the catalog, the page and the font are found just
// through this link to the first table.
std::string prev_of(const Original& first) {
  return "/Prev " + std::to_string(first.table);
}

// The free rows of a classic update: the list head and object 4 freed, its generation raised.
constexpr std::string_view kFreesContent = "xref\n0 1\n0000000004 65535 f \n4 1\n0000000000 00001 f \n";

std::string table_update_frees() {
  Original first = original();
  // The update adds no object, just a newer section, so the old content is still in the file's
  // bytes. A reader that scans for objects, or stops at the older table, would still find
  // "Original".
  const std::size_t at =
      first.pdf.raw(std::string(kFreesContent) + "trailer\n<< /Size 6 /Root 1 0 R " + prev_of(first) + " >>\n");
  return first.pdf.finish(at);
}

std::string stream_update_frees() {
  Original first = original();
  // The row reads object 4, type 0 for free, next free object 0, generation 1: the same facts as
  // the classic row for object 4. The stream is itself object 6, which makes /Size 7.
  first.pdf.xref_stream(6, {{kContent, 0, 0, 1}}, "/Size 7 /Root 1 0 R " + prev_of(first));
  return first.pdf.text;
}

// A hybrid update: its table frees object 4 for readers that know no streams, its stream lists
// the new version.
std::string hybrid_update_replaces() {
  Original first = original();
  // The order of writing matters: the stream's row needs the offset of the new object, and the
  // trailer needs the offset of the stream.
  const std::size_t replaced = first.pdf.object(kContent, content_stream("Replaced"));
  const std::size_t stream =
      first.pdf.xref_stream(7, {{kContent, 1, static_cast<std::uint32_t>(replaced), 0}}, "/Size 8", false);
  // The file ends by pointing at the table, and /XRefStm leads from there to the stream. A reader
  // that stops at the table's free row finds no content, and one that falls through to /Prev finds
  // "Original"; "Replaced" comes from looking in the stream between the two.
  const std::size_t at = first.pdf.raw(std::string(kFreesContent) + "trailer\n<< /Size 8 /Root 1 0 R " +
                                       prev_of(first) + " /XRefStm " + std::to_string(stream) + " >>\n");
  return first.pdf.finish(at);
}

// Copies the bytes, so the result stays valid after the layer's document is gone.
std::string as_text(std::span<const std::uint8_t> data) {
  return {data.begin(), data.end()};
}

// The content stream's data as the reader sees it; none when the object is not there.
struct Layer {
  const char* name;
  // The command-line layer gives back just the word it found, the others the whole stream, so a
  // result is searched for its word and not compared as a whole.
  std::function<std::optional<std::string>(const std::string&)> content;
};

std::optional<std::string> command_line_text(const std::string& file) {
  // The process id keeps test processes running side by side from sharing a file. Within one
  // process the calls follow each other, and the file is removed before the next.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("freed-objects-" + std::to_string(::getpid()) + ".pdf");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program opens it.
  std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
  const auto run = testing::run_program_streams({QUIRELET_CLI_PATH, "text", path.string()});
  std::filesystem::remove(path);
  // The program must succeed even when the page draws nothing, so a freed content stream is no
  // error for it.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // "Original" is looked for first, so output holding both words counts as the old content and
  // fails the hybrid case.
  for (const std::string_view word : {"Original", "Replaced"}) {
    if (run.out.find(word) != std::string::npos) return std::string(word);
  }
  return std::nullopt;
}

const std::vector<Layer>& layers() {
  static const std::vector<Layer> all = {
      {"object layer",
       [](const std::string& file) -> std::optional<std::string> {
         const auto doc = cos::load_document(base::SharedBytes(testing::byte_vector(file)), std::nullopt,
                                             cos::kMaxDocumentDecodeLimit);
         if (!doc) return std::nullopt;
         // A freed object shows here as one that is no stream, which counts as no content.
         const cos::CosStream* stream = doc->get_object(kContent)->as_stream();
         if (stream == nullptr) return std::nullopt;
         const auto decoded = stream->decode(cos::kMaxDocumentDecodeLimit);
         return decoded ? std::optional(as_text(*decoded)) : std::nullopt;
       }},
      {"renderer syntax layer",
       [](const std::string& file) -> std::optional<std::string> {
         const auto doc = pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::byte_vector(file)), {});
         if (!doc) return std::nullopt;
         // Generation 0 is the one the page's /Contents asks for, and the replaced version keeps
         // it; the free rows raise it to 1.
         const auto stream = doc->context().resolve_stream({static_cast<std::int32_t>(kContent), 0});
         if (!stream) return std::nullopt;
         return as_text(stream->data);
       }},
      {"tolerant reader",
       [](const std::string& file) -> std::optional<std::string> {
         const auto doc = pdf_reader::load_tolerant_document(testing::bytes(file), {});
         if (!doc) return std::nullopt;
         // Objects are keyed by number and generation together, so a freed object 4 is expected to
         // be absent from the map.
         const auto found = doc->objects.find(pdf_reader::ObjectId{kContent, 0});
         if (found == doc->objects.end()) return std::nullopt;
         const auto stream = found->second.as_stream();
         if (!stream) return std::nullopt;
         // The stream is written without a /Filter, so its stored bytes can be searched as they
         // are.
         return as_text((*stream)->content);
       }},
      {"Vellumor-cli text", command_line_text},
  };
  return all;
}

TEST(FreedObjectsAcrossLayers, EveryLayerFollowsTheNewestSection) {
  struct Case {
    std::string_view name;
    std::string file;
    std::optional<std::string_view> word;  // what the page's content draws, if anything
  };
  // The first case is the control: it shows that all four layers find the word when nothing is
  // freed.
  const Case cases[] = {
      {"the first revision alone", original().pdf.text, "Original"},
      {"a table update frees the content", table_update_frees(), std::nullopt},
      {"a stream update frees the content", stream_update_frees(), std::nullopt},
      {"a hybrid update frees it in its table and lists it in its stream", hybrid_update_replaces(), "Replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Layer& layer : layers()) {
      const std::optional<std::string> content = layer.content(c.file);
      if (!c.word) {
        // This check lets the remaining layers run after a failure, and its message shows which
        // revision was still read.
        EXPECT_FALSE(content.has_value()) << layer.name << " still reads " << content.value_or("");
      } else {
        // Ends the test when there is no content, because the next line dereferences it.
        ASSERT_TRUE(content.has_value()) << layer.name;
        EXPECT_NE(content->find(*c.word), std::string::npos) << layer.name << " reads " << *content;
      }
    }
  }
}

}  // namespace
}  // namespace quirelet
