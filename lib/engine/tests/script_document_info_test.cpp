// What scripts read about a document: the file name, the string entries of /Info however /Info
// is written, the page count, the document-level scripts and a copy of the document.
#include <gtest/gtest.h>

#include "quirelet/engine/script_host.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A two-page document with one document-level script, `extra` objects from number 6 on and
// `info` as the trailer's /Info (none when empty).
cos::CosDocument document_with(const std::vector<std::string>& extra, const std::string& info) {
  // The five fixed objects come first, with the script as object 5, which is what makes `extra`
  // start at 6.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /Names << /JavaScript << /Names [(start) 5 0 R] >> >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add("<< /S /JavaScript /JS (var opened = 1;) >>");
  for (const std::string& object : extra) pdf.add(object);
  // An empty `info` leaves the key out of the trailer altogether, which is a different case from a
  // reference that leads nowhere.
  const std::string file = pdf.build(info.empty() ? "/Root 1 0 R" : "/Root 1 0 R /Info " + info);
  auto loaded = cos::load_document(base::SharedBytes(quirelet::testing::byte_vector(file)), std::nullopt,
                                   cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(loaded);
  return std::move(*loaded);
}

// Whether /Info is a dictionary, a reference to one or a stream, the entries must come out alike
// and in the order written. Anything else gives an empty list, while the page count and scripts
// are still gathered.
TEST(ScriptDocumentInfo, GathersTheStringEntriesOfInfoHoweverItIsWritten) {
  // The title is UTF-16BE after its FEFF mark: 0048 0069 is "Hi". The octal escape \351 is byte
  // E9, é, which is C3 A9 in UTF-8. The author is reached through object 6; the number and the
  // name are not strings and drop out.
  const std::string entries = "/Title <FEFF00480069> /Pages 5 /Kw /Name /Author 6 0 R /Subject (S\\351)";
  const Entries strings{{"Title", "Hi"}, {"Author", "Ann"}, {"Subject", "S\xC3\xA9"}};
  struct Case {
    std::string name;
    std::vector<std::string> extra;
    std::string info;
    Entries want;
  };
  // Where "(Ann)" is object 6, the dictionary or stream added after it becomes object 7, hence "7
  // 0 R".
  const std::vector<Case> cases{
      {"a direct dictionary", {"(Ann)"}, "<< " + entries + " >>", strings},
      {"an indirect dictionary", {"(Ann)", "<< " + entries + " >>"}, "7 0 R", strings},
      {"an indirect stream", {"(Ann)", "<< " + entries + " /Length 0 >>\nstream\n\nendstream"}, "7 0 R", strings},
      {"absent", {}, "", {}},
      {"a reference to nothing", {}, "9 0 R", {}},
      {"a number", {}, "12", {}},
  };
  for (const Case& c : cases) {
    const cos::CosDocument document = document_with(c.extra, c.info);
    const ScriptDocumentInfo gathered = gather_script_document_info(document, "info.pdf");
    EXPECT_EQ(gathered.info.info, c.want) << c.name;
    EXPECT_EQ(gathered.info.file_name, "info.pdf") << c.name;
    EXPECT_EQ(gathered.info.page_count, 2U) << c.name;
    EXPECT_EQ(gathered.info.current_page, 0U) << c.name;
    EXPECT_EQ(gathered.document_scripts, std::vector<std::string>{"var opened = 1;"}) << c.name;
  }
}

// The live document's /Info is replaced by a name after the first gathering. Gathering again from
// the live document finds no entries, while the copy held in the first result still gives the
// title, so later edits do not reach it.
TEST(ScriptDocumentInfo, KeepsACopyOfTheDocumentOfItsOwn) {
  cos::CosDocument document = document_with({}, "<< /Title (A) >>");
  const ScriptDocumentInfo gathered = gather_script_document_info(document, "copy.pdf");
  document.set_trailer_entry("Info", cos::CosObject::new_name("Gone"));
  EXPECT_EQ(gather_script_document_info(document, "copy.pdf").info.info, Entries{});
  EXPECT_EQ(gather_script_document_info(gathered.document, "copy.pdf").info.info, (Entries{{"Title", "A"}}));
}

}  // namespace
}  // namespace quirelet::engine
