// The side panels' and the find bar's logic without a window: page drops, the bookmark search
// and the edits of the bookmark menu, the find steps and texts, result snippets, and the order
// and texts of signature and field rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "panels/bookmark_tree.hpp"
#include "panels/find_state.hpp"
#include "panels/page_drag.hpp"
#include "panels/panel_rows.hpp"

namespace quirelet::gui {
namespace {

using engine::EditOperation;

// A page text of one line per entry; words are split at spaces, which become word spaces.
render::PageText page_text(std::initializer_list<std::string_view> lines) {
  // Spaces add no entry to `chars`, so the match ranges below count only visible characters. In
  // "the cat sat" the "cat" is 3 to 6, not 4 to 7.
  render::PageText text;
  std::uint32_t line_id = 0;
  for (const std::string_view line : lines) {
    // Reset for each line, so a line's first character never has a word space before it. A line
    // break shows only as a change of `line_ids`.
    bool space = false;
    bool first = true;
    float x = 0;
    for (const char c : line) {
      if (c == ' ') {
        // A space before the line's first character is dropped, and several spaces in a row leave
        // one flag on the next character.
        space = !first;
        continue;
      }
      // Each character box is 6 wide and 10 high, with 7 from one to the next and 20 from line to
      // line.
      const float y = static_cast<float>(line_id) * 20;
      text.chars.push_back({std::string(1, c), x, y, x + 6, y + 10});
      text.line_ids.push_back(line_id);
      text.space_before.push_back(space);
      space = false;
      first = false;
      x += 7;
    }
    ++line_id;
  }
  return text;
}

// The insertion index counts the gaps between all pages, but the destination counts among the
// pages left once the dragged ones are taken out. Dragging page 0 to gap 5 of five pages leaves
// four, so the destination is 4 and the old page 4 becomes page 3. With {1, 3, 3} at gap 1 the
// order becomes 0, 1, 3, 2, 4, so current page 2 ends at 3 and the repeated 3 counts once. A
// consecutive run dropped at either of its own ends or inside itself gives no plan.
TEST(PageDrop, MovesTheDraggedPagesAndFollowsTheCurrentPage) {
  struct Case {
    std::vector<std::uint64_t> dragged;
    std::uint64_t insertion;
    std::uint64_t current;
    std::optional<std::uint64_t> destination;  // none: nothing moves
    std::uint64_t new_current;
    std::vector<std::uint64_t> selection;
  };
  const Case cases[] = {
      {{2, 3}, 1, 3, 1, 2, {1, 2}},
      {{3, 2}, 1, 1, 1, 3, {1, 2}},
      {{2, 3}, 2, 0, std::nullopt, 0, {}},
      {{2, 3}, 3, 0, std::nullopt, 0, {}},
      {{2, 3}, 4, 0, std::nullopt, 0, {}},
      // Below the last thumbnail: to the end.
      {{0}, 5, 4, 4, 3, {4}},
      // Pages that are not consecutive are gathered even where the first already stands.
      {{1, 3, 3}, 1, 2, 1, 3, {1, 2}},
      {{0, 4}, 0, 2, 0, 3, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "insertion " << c.insertion << " current " << c.current);
    const auto drop = plan_page_drop(c.dragged, c.insertion, c.current);
    ASSERT_EQ(drop.has_value(), c.destination.has_value());
    // Rows that move nothing stop here; their `new_current` and `selection` are not compared.
    if (!drop) continue;
    EXPECT_EQ(drop->destination, *c.destination);
    EXPECT_EQ(drop->current_page, c.new_current);
    EXPECT_EQ(drop->selection, c.selection);
    // The pages come out in document order even when they were picked in another, as in the row
    // that drags {3, 2}.
    EXPECT_TRUE(std::ranges::is_sorted(drop->pages));
  }
  EXPECT_FALSE(plan_page_drop({}, 0, 0).has_value());
}

// A pointer exactly on a centre counts that thumbnail, so 50 gives 1 while 10 gives 0. Below every
// centre the index equals the number of thumbnails, which is the gap after the last one.
TEST(PageDrop, TheInsertionIndexCountsCentresAtOrAboveThePointer) {
  const std::vector<float> centres = {50, 150, 250};
  EXPECT_EQ(drop_insertion_index(centres, 10), 0u);
  EXPECT_EQ(drop_insertion_index(centres, 50), 1u);
  EXPECT_EQ(drop_insertion_index(centres, 149), 1u);
  EXPECT_EQ(drop_insertion_index(centres, 900), 3u);
}

// A path holds child indexes from the top level down: {0} is Introduction, {1} Methods, {1, 0}
// Sampling, {1, 1} Deep and {1, 1, 0} Error MODEL. Changing the order here changes the paths
// expected in the search test.
std::vector<render::OutlineItem> outline() {
  render::OutlineItem a{.destination = std::nullopt, .title = "Introduction", .children = {}, .open = false};
  render::OutlineItem b{.destination = std::nullopt, .title = "Methods", .children = {}, .open = false};
  b.children = {{.destination = std::nullopt, .title = "Sampling", .children = {}, .open = false},
                {.destination = std::nullopt, .title = "Deep", .children = {}, .open = false}};
  b.children[1].children = {{.destination = std::nullopt, .title = "Error MODEL", .children = {}, .open = false}};
  return {a, b};
}

// A hit brings in its ancestors but not its siblings or children. Searching "o" hits Introduction,
// Methods and Error MODEL; Deep joins only as the parent of the last, and Sampling stays out. The
// blanks around the search text are ignored, so a search of blanks alone matches nothing.
TEST(BookmarkSearch, FindsTitlesInAnyCaseWithTheirAncestors) {
  const auto items = outline();
  struct Case {
    std::string search;
    std::optional<BookmarkPath> selected;
    BookmarkMatchSet expected;
  };
  const Case cases[] = {
      {"  model ", std::nullopt, {{1}, {1, 1}, {1, 1, 0}}},
      {"INTRO", std::nullopt, {{0}}},
      {"o", std::nullopt, {{0}, {1}, {1, 1}, {1, 1, 0}}},
      {"nothing here", std::nullopt, {}},
      {"   ", std::nullopt, {}},
      // The selected item and its ancestors are always in the set.
      {"", BookmarkPath{1, 0}, {{1}, {1, 0}}},
      {"intro", BookmarkPath{1, 1, 0}, {{0}, {1}, {1, 1}, {1, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    EXPECT_EQ(bookmark_matches(items, bookmark_query(c.search), c.selected), c.expected);
  }
  EXPECT_EQ(outline_item(items, {1, 1, 0})->title, "Error MODEL");
  // An index past the last child and the empty path both give null instead of an item.
  EXPECT_EQ(outline_item(items, {1, 2}), nullptr);
  EXPECT_EQ(outline_item(items, {}), nullptr);
}

TEST(BookmarkRows, PageLabelsAreCutToFitWithAnEllipsis) {
  // Six points a character, the ellipsis too.
  const auto width = [](std::string_view text) {
    float n = 0;
    // UTF-8 continuation bytes have the top bits 10 and add no width, so a letter of two bytes
    // counts once, as does the three-byte ellipsis.
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 6.0F : 0.0F;
    return n;
  };
  // The returned function refers to `width` and must not outlive it.
  const auto within = [&width](float most) { return [&width, most](std::string_view t) { return width(t) <= most; }; };
  EXPECT_EQ(fit_page_label("iv", within(72)), "iv");
  EXPECT_EQ(fit_page_label("123456789012", within(72)), "123456789012");
  // 72 points hold 12 characters. The thirteenth forces a cut, and the ellipsis takes one of the
  // 12 places, leaving 11 digits.
  EXPECT_EQ(fit_page_label("1234567890123", within(72)), "12345678901…");
  // The label is also cut at 64 characters when the width would allow more: all 70 would take only
  // 420 of the 1000 points.
  EXPECT_EQ(fit_page_label(std::string(70, 'a'), within(1000)), std::string(64, 'a') + "…");
  EXPECT_EQ(fit_page_label("éééééééééééééé", within(72)), "ééééééééééé…");
  // The ellipsis stays even where it is itself too wide, so a label never becomes empty here.
  EXPECT_EQ(fit_page_label("wide", within(3)), "…");
}

// The second argument of `bookmark_edit` becomes the position of a new top-level bookmark, and the
// third the page that a new or redirected bookmark points to.
TEST(BookmarkMenu, EachActionBecomesTheEngineEditItNames) {
  constexpr auto kLast = std::numeric_limits<std::uint64_t>::max();
  using namespace bookmark_action;
  {
    const auto edit = bookmark_edit(New{}, 3, 7);
    const auto* add = edit->get_if<EditOperation::AddBookmark>();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->parent, BookmarkPath{});
    EXPECT_EQ(add->title, "Untitled");
    EXPECT_EQ(add->position, 3u);
    EXPECT_EQ(add->page, 7u);
  }
  // Starting a rename changes nothing in the document; only `Rename`, which carries the new title,
  // gives an edit.
  EXPECT_FALSE(bookmark_edit(StartRename{{0}}, 3, 0).has_value());
  EXPECT_EQ(bookmark_edit(Rename{{1, 2}, "New"}, 3, 0)->get_if<EditOperation::RenameBookmark>()->title, "New");
  EXPECT_EQ(bookmark_edit(SetToCurrentPage{{1}}, 3, 9)->get_if<EditOperation::SetBookmarkDestination>()->page, 9u);
  EXPECT_EQ(bookmark_edit(Delete{{2}}, 3, 0)->get_if<EditOperation::DeleteBookmark>()->path, BookmarkPath{2});
  struct Move {
    BookmarkAction action;
    BookmarkPath parent;
    std::uint64_t position;
  };
  // Indent makes the preceding sibling the new parent, so {1, 2} goes under {1, 1}, with the
  // largest 64-bit value as its position. Outdent places the item just after its old parent: {0,
  // 4, 1} leaves {0, 4} and lands in {0} at 4 + 1 = 5. Moving the first item up keeps position 0,
  // since the unsigned index cannot go below it.
  const Move moves[] = {
      {MoveUp{{1, 2}}, {1}, 1},
      {MoveUp{{0}}, {}, 0},
      {MoveDown{{1, 2}}, {1}, 3},
      {Indent{{1, 2}}, {1, 1}, kLast},
      {Outdent{{1, 2}}, {}, 2},
      {Outdent{{0, 4, 1}}, {0}, 5},
      // A first child names itself, for the engine to refuse.
      {Indent{{0}}, {0}, kLast},
      {Indent{{1, 0}}, {1, 0}, kLast},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.action.index());
    const auto edit = bookmark_edit(m.action, 3, 0);
    ASSERT_TRUE(edit.has_value());
    const auto* move = edit->get_if<EditOperation::MoveBookmark>();
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->new_parent, m.parent);
    EXPECT_EQ(move->position, m.position);
  }
  // What the menu offers no edit for.
  EXPECT_FALSE(bookmark_edit(Outdent{{2}}, 3, 0).has_value());

  struct Rule {
    std::uint64_t index, siblings;
    std::size_t depth;
    bool up, down, indent, outdent;
  };
  // Depth 1 is the top level, which has nothing to outdent to. Moving up and indenting both need a
  // preceding sibling, and moving down a following one: the last of three at depth 2 can do all
  // but move down, and an only child at depth 3 can only outdent.
  const Rule rules[] = {
      {0, 3, 1, false, true, false, false}, {2, 3, 2, true, false, true, true}, {0, 1, 3, false, false, false, true}};
  for (const Rule& r : rules) {
    const BookmarkMenuRules got = bookmark_menu_rules(r.index, r.siblings, r.depth);
    EXPECT_EQ(std::tuple(got.move_up, got.move_down, got.indent, got.outdent),
              std::tuple(r.up, r.down, r.indent, r.outdent));
  }
}

TEST(FindState, StepsWrapAroundAndTheStatusTellsHowFarTheSearchIs) {
  FindState find;
  find.matches = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}};
  // Each direction steps its own copy, so both start from the same state. No current match has
  // been set, and the steps count from the first match: Next gives 1 and Previous wraps to 2.
  FindState next = find;
  ASSERT_TRUE(step_find(next, FindStep::Next));
  EXPECT_EQ(next.current, 1u);
  FindState previous = find;
  ASSERT_TRUE(step_find(previous, FindStep::Previous));
  EXPECT_EQ(previous.current, 2u);
  FindState none;
  EXPECT_FALSE(step_find(none, FindStep::Next));
  EXPECT_FALSE(none.current.has_value());

  struct Status {
    std::string query;
    std::size_t matches;
    std::optional<std::uint64_t> current;
    std::uint64_t searched;
    std::string expected;
  };
  // The position shown counts from 1, so current 0 reads "1 of 4". The plus sign marks a count
  // that may still grow, with 30 of 100 pages searched. "No matches" appears only once all the
  // pages are searched.
  const Status statuses[] = {
      {"  ", 0, std::nullopt, 0, ""},
      {"x", 0, std::nullopt, 0, "Searching… 0/100"},
      {"x", 0, std::nullopt, 100, "No matches"},
      {"x", 4, 0, 30, "1 of 4+"},
      {"x", 4, std::nullopt, 100, "0 of 4"},
  };
  for (const Status& s : statuses) {
    FindState state;
    state.query = s.query;
    // The matches are left at their default values, as the expected texts depend only on how many
    // there are.
    state.matches.resize(s.matches);
    state.current = s.current;
    EXPECT_EQ(find_status_text(state, s.searched, 100), s.expected) << s.query << " " << s.searched;
  }
}

TEST(FindState, PageTextsAreSearchedAsTheyArriveAndACurrentMatchThatSurvivesStays) {
  FindState find;
  find.query = "Cat";
  PageTextCache cache;
  // With no page text in the cache there is nothing to show yet, but the query is recorded as the
  // one being searched.
  EXPECT_FALSE(restart_find(find, cache, 0).has_value());
  EXPECT_EQ(find.searched_query, "Cat");
  const render::PageText third = page_text({"the cat sat", "on the CAT"});
  // The first text found makes its first match current and asks to show its page.
  EXPECT_EQ(search_page_text(find, 2, third, 1), 2u);
  // The nine letters of "the cat sat" take 0 to 8, and "onthe" 9 to 13, so "CAT" is 14 to 17. The
  // ranges exclude their end.
  EXPECT_EQ(find.matches, (std::vector<FindMatch>{{2, 3, 6}, {2, 14, 17}}));
  EXPECT_EQ(find.current, 0u);
  ASSERT_TRUE(step_find(find, FindStep::Next));
  // An earlier page arriving later shifts the list; the current match stays the same one.
  EXPECT_FALSE(search_page_text(find, 0, page_text({"cat"}), 1).has_value());
  // The match on page 0 goes in front, so the current match moves from index 1 to 2. Keeping the
  // old index would have made the other match of page 2 current.
  EXPECT_EQ(find.current, 2u);
  EXPECT_EQ(find.matches[2], (FindMatch{2, 14, 17}));
  // The same page again, as after a new document state, keeps it too.
  EXPECT_FALSE(search_page_text(find, 2, third, 1).has_value());
  EXPECT_EQ(find.current, 2u);

  // Options change what the page's text gives.
  find.case_sensitive = true;
  find.query = "CAT";
  // The cache now holds both pages, so the restart finds its matches at once and returns the page
  // to show.
  cache.texts[2] = std::make_shared<render::PageText>(third);
  cache.texts[0] = std::make_shared<render::PageText>(page_text({"cat"}));
  EXPECT_EQ(restart_find(find, cache, 0), 2u);
  EXPECT_EQ(find.matches, (std::vector<FindMatch>{{2, 14, 17}}));
  find.case_sensitive = false;
  find.whole_words = true;
  // "ca" occurs only as the beginning of "cat", so searching for whole words leaves no match, and
  // the earlier current match is cleared.
  find.query = "ca";
  EXPECT_FALSE(restart_find(find, cache, 0).has_value());
  EXPECT_TRUE(find.matches.empty());
  EXPECT_FALSE(find.current.has_value());
}

TEST(SearchRows, SnippetsShowContextWithCollapsedSpaceAndTheSummaryCountsResults) {
  const render::PageText text = page_text({"alpha beta", "gamma"});
  const SearchSnippet start = search_snippet(text, 0, 5);
  EXPECT_EQ(start.before, "… ");
  EXPECT_EQ(start.match, "alpha");
  // The line break before "gamma" reads as a single space, though the page text has no word space
  // there.
  EXPECT_EQ(start.after, " beta gamma…");
  const SearchSnippet middle = search_snippet(text, 5, 9);
  EXPECT_EQ(middle.before, "…alpha ");
  EXPECT_EQ(middle.match, "beta");
  const std::string long_line(60, 'x');
  const render::PageText wide = page_text({long_line + " needle"});
  // The context before a match is limited: 36 of the 60 characters are kept, and the ellipsis
  // stands for the rest.
  EXPECT_EQ(search_snippet(wide, 60, 66).before, "…" + std::string(36, 'x') + " ");

  // A blank query gives no summary, even with results left from before.
  EXPECT_EQ(search_summary("   ", 3, 1, 10), "");
  EXPECT_EQ(search_summary("x", 0, 2, 10), "Searching… 2 of 10 pages");
  EXPECT_EQ(search_summary("x", 1, 2, 10), "1 instance (searching… 2 of 10 pages)");
  EXPECT_EQ(search_summary("x", 3, 10, 10), "3 instances");
  // No results reads as a count only once every page is searched; until then the text tells the
  // progress, as for 2 of 10 pages above.
  EXPECT_EQ(search_summary("x", 0, 10, 10), "0 instances");
}

// The reports are given out of order on purpose of the check: signed revisions 3 and 1 must come
// out as 1 and 3, ahead of both unsigned fields, although one of those has revision 1 too.
TEST(PanelRows, SignaturesListSignedOnesFirstByRevisionWithTheirTitles) {
  std::vector<sign::SignatureReport> reports(4);
  reports[0].field_name = "Empty2";
  reports[0].revision = 2;
  reports[1].is_signed = true;
  reports[1].revision = 3;
  reports[1].signer_name = "Ana";
  reports[2].is_signed = true;
  reports[2].revision = 1;
  reports[2].certified = true;
  reports[3].field_name = "Empty1";
  reports[3].revision = 1;
  std::vector<std::string> titles;
  for (const auto* r : ordered_signatures(reports)) titles.push_back(signature_title(*r));
  EXPECT_EQ(titles, (std::vector<std::string>{"Rev. 1: Certified by an unknown signer", "Rev. 3: Signed by Ana",
                                              "Unsigned signature field: Empty1", "Unsigned signature field: Empty2"}));
  // An unsigned field looks empty, and a signed one takes its look from its status.
  EXPECT_EQ(signature_look(reports[0]), SignatureLook::Empty);
  reports[1].status = sign::SignatureStatus::Invalid;
  EXPECT_EQ(signature_look(reports[1]), SignatureLook::Invalid);
  reports[1].status = sign::SignatureStatus::Unknown;
  EXPECT_EQ(signature_look(reports[1]), SignatureLook::Problems);
}

// Fields and model entries are matched by name. A field without a page comes first, then each
// page's fields by their lowest tab index: "two" has 9 and 2, so it precedes "five" with 5.
// "unknown" has no model entry and goes last on its page.
TEST(PanelRows, FieldsAreGroupedByPageInTabOrderWithShortValues) {
  std::vector<render::FieldSummary> fields(5);
  fields[0].name = "third.page";
  fields[0].page_index = 2;
  fields[1].name = "five";
  fields[1].page_index = 0;
  fields[2].name = "unplaced";
  fields[3].name = "two";
  fields[3].page_index = 0;
  fields[4].name = "unknown";
  fields[4].page_index = 0;
  std::vector<forms::FormField> model(3);
  model[0].name = "five";
  model[0].widgets.resize(1);
  model[0].widgets[0].tab_index = 5;
  model[1].name = "two";
  model[1].widgets.resize(2);
  model[1].widgets[0].tab_index = 9;
  model[1].widgets[1].tab_index = 2;
  model[2].name = "third.page";
  std::vector<std::string> names;
  for (const auto* f : fields_in_tab_order(fields, model)) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"unplaced", "two", "five", "unknown", "third.page"}));

  EXPECT_EQ(short_field_value(std::string(18, 'a')), std::string(18, 'a'));
  // The limit is 18 characters with the ellipsis included, so 19 letters become 17 and the
  // ellipsis. The accented case shows that characters are counted, not bytes.
  EXPECT_EQ(short_field_value(std::string(19, 'a')), std::string(17, 'a') + "…");
  EXPECT_EQ(short_field_value("ééééééééééééééééééé"), "ééééééééééééééééé…");
  EXPECT_EQ(short_field_value("first\r\nsecond\rthird"), "first second third");  // CR LF is one break
  EXPECT_EQ(short_field_value("one\ntwo"), "one two");

  render::FieldSummary field;
  field.kind = render::FieldKind::CheckBox;
  EXPECT_EQ(field_hover_text(field), "CheckBox field");
  field.tooltip = "Agree";
  field.has_actions = true;
  // The tooltip and the line about actions are each added only when the field has them; without
  // either, the text is the kind alone.
  EXPECT_EQ(field_hover_text(field), "CheckBox field — Agree\nHas JavaScript actions (run in M6)");
}

}  // namespace
}  // namespace quirelet::gui
