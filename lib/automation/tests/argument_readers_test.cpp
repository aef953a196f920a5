// The argument readers: one table of argument texts and what each reader makes of them.
#include "quirelet/automation/arguments/argument_readers.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace quirelet::automation {
namespace {

// Runs the argument readers over small JSON texts and checks which are accepted, which sentence
// refuses the rest, and what values come out. Table rows name a reader by text; read_with calls it
// and this helper reduces the result to "ok" or its error, so all rows compare as strings. A
// second test looks at the values themselves. The last two open generated documents in a session
// and resolve pages against them, relying on ids being given out from 1 in the order of opening.
std::string outcome_text(const auto& result) {
  if (!result) return "error: " + result.error().text();
  return "ok";
}

// One row of the table. The reader must be one of the names read_with knows.
struct ReaderCase {
  const char* args;
  const char* reader;
  const char* expected;  // "ok" or "error: {text}"
};

// Most readers are asked for the key "n". The bookmark reader looks for "path" and the rectangle
// readers for "rect", so rows for those must use these keys.
std::string read_with(std::string_view reader, const Json& args) {
  if (reader == "require_int") return outcome_text(require_int_arg(args, "n"));
  if (reader == "require_str") return outcome_text(require_str_arg(args, "n"));
  if (reader == "require_str_list") return outcome_text(require_str_list_arg(args, "n"));
  if (reader == "get_int") return outcome_text(get_int_arg(args, "n"));
  if (reader == "get_number") return outcome_text(get_number_arg(args, "n"));
  if (reader == "get_bool") return outcome_text(get_bool_arg(args, "n"));
  if (reader == "get_int_list") return outcome_text(get_int_list_arg(args, "n"));
  if (reader == "get_position_list") return outcome_text(get_position_list_arg(args, "n"));
  if (reader == "bookmark_path") return outcome_text(require_bookmark_path_arg(args));
  if (reader == "get_point") return outcome_text(get_point_arg(args, "n"));
  // The last argument is the noun that opens the error sentence, as in "a line needs `n`".
  if (reader == "require_point") return outcome_text(require_point_arg(args, "n", "a line"));
  if (reader == "get_rect") return outcome_text(get_rect_arg(args));
  if (reader == "require_rect") return outcome_text(require_rect_arg(args, "a box"));
  if (reader == "four_numbers") return outcome_text(get_four_numbers_arg(args, "n"));
  // No row expects this text, so a mistyped reader name fails its row.
  return "no such reader";
}

TEST(ArgumentReaders, AcceptAndRefuseWithTheSharedSentences) {
  // Integers are judged by how they are written: 3.0 and 1e2 parse as floating point and are
  // refused though their values are whole. A null counts as absent, and so does any key when the
  // arguments are an array. 9223372036854775807 is the largest signed 64-bit value and passes;
  // 18446744073709551615 no longer fits an integer but is accepted as a number. A missing required
  // point or rectangle gets its own sentence, which differs from that of a wrong one.
  const ReaderCase cases[] = {
      {R"({"n": 3})", "require_int", "ok"},
      {R"({"n": -2})", "require_int", "ok"},
      {R"({"n": 3.0})", "require_int", "error: n must be an integer"},
      {R"({"n": 1e2})", "require_int", "error: n must be an integer"},
      {R"({"n": "3"})", "require_int", "error: n must be an integer"},
      {R"({"n": null})", "require_int", "error: missing argument n"},
      {R"({})", "require_int", "error: missing argument n"},
      {R"([1])", "require_int", "error: missing argument n"},
      {R"({"n": 9223372036854775807})", "require_int", "ok"},
      {R"({"n": 18446744073709551615})", "require_int", "error: n must be an integer"},
      {R"({"n": 18446744073709551615})", "get_number", "ok"},
      {R"({"n": 1})", "get_bool", "error: n must be true or false"},
      {R"({"n": "true"})", "get_bool", "error: n must be true or false"},
      {R"({"n": ""})", "require_str", "ok"},
      {R"({"n": 5})", "require_str", "error: n must be a string"},
      {R"({"n": []})", "require_str_list", "ok"},
      {R"({"n": ["a", 1]})", "require_str_list", "error: n must be an array of strings"},
      {R"({"n": [1, 2.5]})", "get_int_list", "error: n must be an array of integers"},
      {R"({"n": [2, 0]})", "get_position_list", "error: n must be 1-based positions"},
      {R"({"n": [2, 5]})", "get_position_list", "ok"},
      {R"({"path": []})", "bookmark_path", "error: path must not be empty"},
      {R"({"path": null})", "bookmark_path", "error: missing argument path"},
      {R"({"n": [10, 20]})", "get_point", "ok"},
      {R"({"n": [1, 2, 3]})", "get_point", "error: n must be an array of 2 numbers"},
      {R"({"n": [1, "2"]})", "get_point", "error: n must be an array of 2 numbers"},
      {R"({"n": {"x": 1}})", "get_point", "error: n must be an array of 2 numbers"},
      {R"({})", "require_point", "error: a line needs `n`"},
      {R"({"rect": [1, 2, 3]})", "get_rect", "error: rect must be an array of 4 numbers"},
      {R"({})", "require_rect", "error: a box needs `rect`"},
      {R"({"n": [1, "a", 2, 3, 4]})", "four_numbers", "ok"},
      {R"({"n": [1, 2, 3]})", "four_numbers", "error: n must be 4 numbers"},
      {R"({"n": 4})", "four_numbers", "error: n must be 4 numbers"},
  };
  for (const ReaderCase& c : cases) {
    // The reader and its arguments are printed with a failure, since the compared texts alone
    // would not tell which row failed.
    EXPECT_EQ(read_with(c.reader, Json::parse(c.args)), c.expected) << c.reader << " " << c.args;
  }
}

TEST(ArgumentReaders, ValuesComeBackAsWritten) {
  // The input is one less than 2 to the power 64, which a double cannot hold, so it comes back
  // rounded. The star reaches into the optional that value() returns.
  EXPECT_EQ(*get_number_arg(Json::parse(R"({"n": 18446744073709551615})"), "n").value(), 1.8446744073709552e19);
  // Positions are moved from counting from 1 to counting from 0; their order and the repeated 2
  // are kept.
  EXPECT_EQ(*get_position_list_arg(Json::parse(R"({"n": [2, 5, 2]})"), "n").value(),
            (std::vector<std::size_t>{1, 4, 1}));
  // The corners come back in the order given, even though the first pair is larger than the
  // second.
  EXPECT_EQ(*get_rect_arg(Json::parse(R"({"rect": [300, 400, 100, 200]})")).value(), (Rect{300, 400, 100, 200}));
  // This reader passes over entries that are not numbers: without "a", four remain. The table
  // shows the other side, where three numbers are refused.
  EXPECT_EQ(*get_four_numbers_arg(Json::parse(R"({"n": [1, "a", 2, 3, 4]})"), "n").value(), (Rect{1, 2, 3, 4}));
  const std::int64_t numbers[] = {2, 0, -1};
  // Both 0 and -1 are wrong; the message names the first one met.
  EXPECT_EQ(convert_page_numbers_to_indices(numbers).error().text(), "page numbers start at 1 (got 0)");
}

struct DocumentCase {
  const char* args;
  const char* expected;  // what resolve_page_list (or the named reader) answers
};

TEST(ArgumentReaders, DocumentsAndPagesOfAFivePageDocument) {
  ToolSession session;
  const std::uint64_t id = fixtures::open_in(session, fixtures::letter_pages(5));
  // The rows below have document 1 written into their texts, so going on with another id would
  // make every later failure misleading.
  ASSERT_EQ(id, 1u);
  const auto& docs = session.engine.sessions;
  // A successful row expects the page indices counted from 0 and joined by blanks: pages 3, 1, 3
  // give "2 0 2", with order and repeats kept. Of the two pages beyond the end, 9 and 12, the
  // first is reported. A negative id is refused as an argument, while 0 and 7 are well formed and
  // simply match no open document.
  const DocumentCase page_lists[] = {
      {R"({"doc": 1, "pages": [3, 1, 3]})", "2 0 2"},
      {R"({"doc": 1, "pages": []})", "error: pages must list at least one page"},
      {R"({"doc": 1, "pages": [0]})", "error: page numbers start at 1 (got 0)"},
      {R"({"doc": 1, "pages": [2, 9, 12]})", "error: page 9 is out of range: the document has 5 pages"},
      {R"({"doc": 1})", "error: missing argument pages"},
      {R"({"doc": 1, "pages": "1-3"})", "error: pages must be an array of integers"},
      {R"({"doc": -1, "pages": [1]})", "error: doc must be positive"},
      {R"({"doc": 0, "pages": [1]})", "error: no open document with id 0 (see doc_list)"},
      {R"({"doc": 7, "pages": [1]})", "error: no open document with id 7 (see doc_list)"},
      {R"({"doc": "1", "pages": [1]})", "error: doc must be an integer"},
      {R"({"doc": 1.5, "pages": [1]})", "error: doc must be an integer"},
  };
  for (const DocumentCase& c : page_lists) {
    const auto pages = resolve_page_list(docs, Json::parse(c.args));
    std::string shown;
    if (pages) {
      // The blank goes in front of each index but the first, so the joined text has none at its
      // ends.
      for (const std::size_t index : *pages) shown += (shown.empty() ? "" : " ") + std::to_string(index);
    } else {
      shown = "error: " + pages.error().text();
    }
    EXPECT_EQ(shown, c.expected) << c.args;
  }
  // For a single page, 0 is reported as out of range; in a page list the same number gets the
  // sentence that numbers start at 1.
  EXPECT_EQ(resolve_page(docs, Json::parse(R"({"doc": 1, "page": 0})")).error().text(),
            "page 0 is out of range: the document has 5 pages");
  EXPECT_EQ(resolve_page(docs, Json::parse(R"({"doc": 1, "page": 6})")).error().text(),
            "page 6 is out of range: the document has 5 pages");
  EXPECT_EQ(resolve_page(docs, Json::parse(R"({"doc": 1, "page": 5})")).value(), 4u);
  // The kind of error matters as well as its text: an id that is not open is a failed call, and a
  // negative id is an invalid argument.
  EXPECT_TRUE(
      std::holds_alternative<ToolError::Failed>(resolve_document(docs, Json::parse(R"({"doc": 7})")).error().kind()));
  EXPECT_TRUE(std::holds_alternative<ToolError::InvalidArgument>(
      resolve_document(docs, Json::parse(R"({"doc": -7})")).error().kind()));
}

TEST(ArgumentReaders, InsertPositionsRunFromTheFirstPageToAfterTheLast) {
  ToolSession session;
  // Opened first, this document gets id 1 and the next one id 2, as the rows expect.
  fixtures::open_in(session, fixtures::letter_pages(3));
  fixtures::open_in(session, fixtures::letter_pages(1));
  const auto& docs = session.engine.sessions;
  // An insert position may lie one past the last page, which means appending. With 3 pages the
  // range is 1 to 4, and 4 becomes index 3; with one page it ends at 2. Too small and too large
  // share one sentence, and the limits in it follow the document named.
  const DocumentCase positions[] = {
      {R"({"doc": 1, "at": 1})", "0"},
      {R"({"doc": 1, "at": 4})", "3"},
      {R"({"doc": 1, "at": 5})", "error: at must be between 1 and 4 (the document has 3 pages)"},
      {R"({"doc": 1, "at": 0})", "error: at must be between 1 and 4 (the document has 3 pages)"},
      {R"({"doc": 1, "at": -1})", "error: at must be between 1 and 4 (the document has 3 pages)"},
      {R"({"doc": 2, "at": 3})", "error: at must be between 1 and 2 (the document has 1 pages)"},
      {R"({"doc": 1})", "error: missing argument at"},
      {R"({"doc": 1, "at": 1.5})", "error: at must be an integer"},
      {R"({"doc": 9, "at": 1})", "error: no open document with id 9 (see doc_list)"},
  };
  for (const DocumentCase& c : positions) {
    const auto index = read_insert_position(docs, Json::parse(c.args), "at");
    EXPECT_EQ(index ? std::to_string(*index) : "error: " + index.error().text(), c.expected) << c.args;
  }
  // The key is the caller's choice, so the message has to name "to" and not a fixed "at".
  EXPECT_EQ(read_insert_position(docs, Json::parse(R"({"doc": 1})"), "to").error().text(), "missing argument to");
}

}  // namespace
}  // namespace quirelet::automation
