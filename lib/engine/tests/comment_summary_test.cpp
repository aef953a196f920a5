// The summary of comments as text: numbering per page, the sort orders, replies and status
// entries, and the kind names.
#include "quirelet/engine/comment_summary.hpp"

#include <gtest/gtest.h>

namespace quirelet::engine {
namespace {

// Checks the text summary built from a list of comments, without opening a document. Each test
// fills CommentSummary records by hand, links replies to a comment by putting its name in
// in_reply_to, and compares the text or the positions of its parts. The lookups that turn names
// into sort orders and subtypes or intents into displayed kinds are checked last.
render::CommentSummary comment(std::uint64_t page, std::string subtype, std::optional<std::string> author,
                               std::optional<std::string> contents) {
  render::CommentSummary c;
  c.page_index = page;
  c.subtype = std::move(subtype);
  c.author = std::move(author);
  c.contents = std::move(contents);
  return c;
}

TEST(CommentsSummary, NumbersCommentsWithinTheirPagesAndWritesReplies) {
  std::vector<render::CommentSummary> list = {comment(0, "Text", "Ann", "first"), comment(0, "Square", "Bob", "second"),
                                              comment(2, "FreeText", std::nullopt, "third")};
  list[0].name = "n1";
  list[0].modified = "D:2024";
  render::CommentSummary reply = comment(0, "Text", "Cy", "a\r\nb\n");
  reply.in_reply_to = "n1";
  render::CommentSummary status = comment(0, "Text", "Cy", "Accepted set by Cy");
  status.in_reply_to = "n1";
  status.state = "Accepted";
  list.push_back(reply);
  list.push_back(status);
  // The intent wins over the subtype: this FreeText comment is listed as Callout.
  list[2].intent = "FreeTextCallout";

  // Page index 0 prints as Page: 1, and page 2 has no comments and so no heading. Numbers start
  // again at 1 on page 3. The reply's "a\r\nb\n" becomes two indented lines, with no empty line
  // for the final break, and the status entry is not written at all.
  EXPECT_EQ(comments_summary("t.pdf", list, SummaryOrder::Page),
            "Summary of Comments on t.pdf\n\n"
            "Page: 1\n"
            "Number: 1  Author: Ann  Subject: Sticky Note  Date: D:2024\nfirst\n"
            "    Author: Cy  Subject: Reply  Date: \n    a\n    b\n\n"
            "Number: 2  Author: Bob  Subject: Rectangle  Date: \nsecond\n\n"
            "Page: 3\n"
            "Number: 1  Author:   Subject: Callout  Date: \nthird\n\n");
  // Without page headings each entry carries its own page number. The comment with no author sorts
  // first: its line starts exactly where the title and blank line end.
  const std::string by_author = comments_summary("t.pdf", list, SummaryOrder::Author);
  EXPECT_EQ(by_author.find("Number: 1  Author:   Subject: Callout  Page: 3  Date: \n"),
            std::string("Summary of Comments on t.pdf\n\n").size());
  EXPECT_LT(by_author.find("Author: Ann"), by_author.find("Author: Bob"));
  // Kinds are ordered by their displayed names, Callout before Rectangle before Sticky Note.
  const std::string by_kind = comments_summary("t.pdf", list, SummaryOrder::Kind);
  EXPECT_LT(by_kind.find("Callout"), by_kind.find("Rectangle"));
  EXPECT_LT(by_kind.find("Rectangle"), by_kind.find("Sticky Note"));
}

// The reply names a comment that is not in the list, so nothing is left to number and the summary
// says there are no comments.
TEST(CommentsSummary, OnlyRepliesMeansNoComments) {
  render::CommentSummary reply = comment(0, "Text", "Ann", "r");
  reply.in_reply_to = "x";
  EXPECT_EQ(comments_summary("d", {reply}, SummaryOrder::Page),
            "Summary of Comments on d\n\nThis document has no comments.\n");
}

TEST(CommentsSummary, SortOrderNamesAndKindNames) {
  EXPECT_EQ(comment_sort_order_from_name("AUTHOR"), SummaryOrder::Author);
  EXPECT_EQ(comment_sort_order_from_name("type"), SummaryOrder::Kind);
  // The Kind order is called "type" by name; the enumerator's own name is not accepted.
  EXPECT_EQ(comment_sort_order_from_name("kind"), std::nullopt);
  EXPECT_EQ(annotation_kind_name("StrikeOut"), "Strikethrough");
  // A subtype with no friendlier name comes back unchanged.
  EXPECT_EQ(annotation_kind_name("Widget"), "Widget");
  render::CommentSummary cloud = comment(0, "Polygon", std::nullopt, std::nullopt);
  cloud.intent = "PolygonCloud";
  EXPECT_EQ(comment_display_kind(cloud), "Cloud");
  // Other programs write the typewriter intent with a small w; the case does not matter, the
  // letters do.
  cloud.intent = "FreeTextTypewriter";
  // The subtype is still Polygon here, so the intent alone decides the name.
  EXPECT_EQ(comment_display_kind(cloud), "Typewriter");
  // One letter too many is an unknown intent, and the kind falls back to the subtype.
  cloud.intent = "FreeTextTypewriters";
  EXPECT_EQ(comment_display_kind(cloud), "Polygon");
}

}  // namespace
}  // namespace quirelet::engine
