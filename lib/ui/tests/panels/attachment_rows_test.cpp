// What a row of the Attachments panel says of an attached file and which buttons it offers.
#include "panels/attachment_rows.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

TEST(AttachmentRows, SizesAreBytesThenKilobytesThenMegabytes) {
  const std::pair<std::optional<std::int64_t>, const char*> cases[] = {
      {std::nullopt, ""},
      {-5, ""},
      {0, "0 bytes"},
      {1023, "1023 bytes"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},
      {5 * 1048576 + 104858, "5.1 MB"},
  };
  for (const auto& [size, text] : cases) EXPECT_EQ(attachment_size_text(size), text) << size.value_or(-1);
}

TEST(AttachmentRows, TheDetailLineNamesThePageLabelAndTheDescription) {
  std::vector<render::PageInfo> pages(5);
  const char* labels[] = {"i", "ii", "iii", "1", "2"};
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i].label = labels[i];
  render::AttachmentSummary embedded;
  embedded.name = "data.csv";
  embedded.size = 2048;
  embedded.origin = render::EmbeddedFileOrigin{"data.csv", {}};
  EXPECT_EQ(attachment_detail_line(embedded, pages), "2.0 KB");
  embedded.description = "Figures";
  EXPECT_EQ(attachment_detail_line(embedded, pages), "2.0 KB  \u00b7  Figures");

  // A comment's file on the fifth page shows that page's label; the separator comes even when
  // the size is unknown.
  render::AttachmentSummary comment;
  comment.name = "attachment";
  comment.origin = render::AnnotationOrigin{4, 0};
  EXPECT_EQ(attachment_detail_line(comment, pages), "  \u00b7  on page 2");
  comment.origin = render::AnnotationOrigin{9, 0};
  comment.size = 12;
  comment.description = "note";
  EXPECT_EQ(attachment_detail_line(comment, pages), "12 bytes  \u00b7  on page ?  \u00b7  note");
}

TEST(AttachmentRows, OnlyNamesEndingInPdfOpenInATab) {
  const std::pair<const char*, bool> cases[] = {
      {"report.pdf", true}, {"SCAN.PDF", true}, {"Mixed.Pdf", true},  {"report.pdf.txt", false},
      {"pdf", false},       {".pdf", true},     {"notes.txt", false}, {"", false},
  };
  for (const auto& [name, opens] : cases) EXPECT_EQ(attachment_opens_in_tab(name), opens) << name;
}

}  // namespace
}  // namespace quirelet::gui
