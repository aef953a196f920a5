// The combine list without a window: natural name order, the column orders, selection, moves,
// removal, drag and drop, sorting and the bounded history of list edits.
#include "combine/combine_list.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>

#include "combine/combine_screen.hpp"
#include "combine/combine_status.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

TEST(NaturalOrder, DigitRunsCompareAsNumbersAndLettersWithoutCase) {
  struct Case {
    std::string_view a;
    std::string_view b;
    // The ordering is weak because names that differ in their bytes, such as "File.pdf" and
    // "FILE.pdf", can still be equivalent.
    std::weak_ordering expected;
  };
  // The first difference decides: in "file9a.pdf" against "file10.pdf" 9 is less than 10 before
  // the "a" is reached, while in "scan007a" against "scan7" the numbers are equal and the letter
  // left over makes the first one greater. The long digit runs do not fit a 64-bit integer, so
  // comparing them must not depend on converting them to one.
  const Case cases[] = {
      {"file9.pdf", "file10.pdf", std::weak_ordering::less},
      {"file9a.pdf", "file10.pdf", std::weak_ordering::less},
      {"File.pdf", "FILE.pdf", std::weak_ordering::equivalent},
      {"scan007.pdf", "scan7.pdf", std::weak_ordering::equivalent},
      {"scan007a", "scan7", std::weak_ordering::greater},
      {"n123456789012345678901234567890", "n123456789012345678901234567891", std::weak_ordering::less},
      {"n99999999999999999999999999999", "n123456789012345678901234567890", std::weak_ordering::less},
      {"a", "a1", std::weak_ordering::less},
      {"a", "a.pdf", std::weak_ordering::less},
      {"", "", std::weak_ordering::equivalent},
      {"", "a", std::weak_ordering::less},
      {"Scan 2.pdf", "scan 10.pdf", std::weak_ordering::less},
      // Letters of every script lose their case, whatever locale the process runs in.
      {"\u042f\u0431\u043b\u043e\u043a\u043e", "\u0430\u0431\u0440\u0438\u043a\u043e\u0441",
       std::weak_ordering::greater},
      {"\u00c4pfel", "\u00e4pfel", std::weak_ordering::equivalent},
      {"\u00c4pfel", "Birne", std::weak_ordering::greater},
      {"\u03a3\u039f\u03a6\u0399\u0391", "\u03c3\u03bf\u03c6\u03b9\u03b1", std::weak_ordering::equivalent},
      {"\u0130", "i", std::weak_ordering::greater},
      {"\u0130", "j", std::weak_ordering::less},
      {"\U00010400", "\U00010428", std::weak_ordering::equivalent},
      // Only ASCII digits form numbers: Arabic-Indic two against ten compares character by character.
      {"a\u0662", "a\u0661\u0660", std::weak_ordering::greater},
  };
  for (const Case& c : cases) EXPECT_EQ(natural_cmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// Builds a row without a file: the document is `size` zero bytes, which gives the Size column its
// value, and the page count is set by hand. Without `modified` the row has no time.
CombineEntry row(std::string name, std::uint64_t pages, std::size_t size, std::optional<FileTime> modified = {}) {
  CombineEntry e;
  e.name = std::move(name);
  e.page_count = pages;
  e.document = base::SharedBytes(std::vector<std::uint8_t>(size, 0));
  e.modified = modified;
  return e;
}

std::vector<std::string> names(const CombineList& list) {
  std::vector<std::string> out;
  for (const CombineEntry& e : list.entries()) out.push_back(e.name);
  return out;
}

// Each name is the row's place counted from 1, so an expected order shows at once which rows
// moved. Pages and sizes are all equal, so sorting by them falls back to the names. The rows come
// in one append, which is a single undo step that several tests below count on.
CombineList five() {
  CombineList list;
  std::vector<CombineEntry> rows;
  for (const char* n : {"1", "2", "3", "4", "5"}) rows.push_back(row(n, 1, 10));
  list.append(std::move(rows));
  return list;
}

// Positions count from 0 in the list's order at the time of the call. Ids stay with their rows, so
// call this after the edit being checked, not before.
std::set<std::uint64_t> ids_at(const CombineList& list, std::initializer_list<std::size_t> positions) {
  std::set<std::uint64_t> out;
  for (const std::size_t p : positions) out.insert(list.entries()[p].id);
  return out;
}

// The header and the column menu show each title in the interface's language; a title the
// catalogue lacks stays English (Czech translates "Pages" but not "Size").
TEST(CombineColumnTitles, TranslatedWhereTheCatalogueHasThemElseEnglish) {
  struct Case {
    const char* language;
    // In the order of CombineColumn's values, because the column itself is the index into this
    // array.
    std::array<const char*, 5> titles;
  };
  const Case cases[] = {
      {"en", {"File name", "Pages", "Size", "Modified", "Warnings"}},
      {"de", {"Dateiname", "Seiten", "Größe", "Geändert", "Warnungen"}},
      {"cs", {"File name", "Stránky", "Size", "Modified", "Warnings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ui::set_current_language(*ui::UiLanguage::find(c.language));
    for (const CombineColumn column : kCombineColumns) {
      EXPECT_EQ(title(column), c.titles[static_cast<std::size_t>(column)]);
    }
  }
  // The language is shared by the whole process; tests further down compare English texts and
  // would fail if Czech stayed set.
  ui::set_current_language(ui::english());
}

TEST(CombineSorting, ColumnsOrderRowsWithNameTiesAndTimelessRowsLast) {
  CombineList list;
  // Built for ties and gaps: a and b have 3 pages each, b and c10 have 500 bytes each, and a and
  // c9 have no time.
  list.append({row("b.pdf", 3, 500, 200), row("a.pdf", 3, 100), row("c10.pdf", 1, 500, 100), row("c9.pdf", 7, 50)});
  struct Case {
    CombineColumn column;
    bool ascending;
    std::vector<std::string> order;
  };
  // Only the column's own values turn round in a descending sort. Ties stay in ascending name
  // order: Pages descending gives c9 (7), then a and b (3 each), then c10 (1). Rows without a time
  // come last in both directions.
  const std::vector<Case> cases = {
      {CombineColumn::Name, true, {"a.pdf", "b.pdf", "c9.pdf", "c10.pdf"}},
      {CombineColumn::Name, false, {"c10.pdf", "c9.pdf", "b.pdf", "a.pdf"}},
      {CombineColumn::Pages, true, {"c10.pdf", "a.pdf", "b.pdf", "c9.pdf"}},
      {CombineColumn::Pages, false, {"c9.pdf", "a.pdf", "b.pdf", "c10.pdf"}},
      {CombineColumn::Size, false, {"b.pdf", "c10.pdf", "a.pdf", "c9.pdf"}},
      {CombineColumn::Modified, true, {"c10.pdf", "b.pdf", "a.pdf", "c9.pdf"}},
      {CombineColumn::Modified, false, {"b.pdf", "c10.pdf", "a.pdf", "c9.pdf"}},
  };
  // The cases share one list, so each sort starts from the order the last one left, and the result
  // must not depend on it.
  for (const Case& c : cases) {
    list.sort_by(c.column, c.ascending);
    EXPECT_EQ(names(list), c.order) << static_cast<int>(c.column) << c.ascending;
  }
  // Warnings: rows needing attention first, then rows with warnings, then clean rows.
  list.entries()[0].problem = "Password-protected";
  list.entries()[1].warnings = {"Protected"};
  // The last case left the order b, c10, a, c9, so this is a.pdf, whose 3 pages do not reach 99.
  // It needs attention just as b.pdf with its problem does, and the name puts a before b.
  list.entries()[2].pages_text = "99";
  list.sort_by(CombineColumn::Warnings, true);
  EXPECT_EQ(names(list), (std::vector<std::string>{"a.pdf", "b.pdf", "c10.pdf", "c9.pdf"}));
}

TEST(CombineSorting, HeaderClicksToggleAndAddedRowsTakeTheirSortedPlaces) {
  CombineList list;
  list.append({row("a", 1, 30), row("b", 1, 10)});
  list.sort_by_header(CombineColumn::Size);
  EXPECT_EQ(list.sort(), (CombineSort{CombineColumn::Size, true}));
  // A second click on the same header turns the direction round; the click on another header below
  // starts ascending again.
  list.sort_by_header(CombineColumn::Size);
  EXPECT_EQ(list.sort(), (CombineSort{CombineColumn::Size, false}));
  list.sort_by_header(CombineColumn::Size);
  EXPECT_EQ(list.sort(), (CombineSort{CombineColumn::Size, true}));
  list.sort_by_header(CombineColumn::Name);
  EXPECT_EQ(list.sort(), (CombineSort{CombineColumn::Name, true}));
  list.sort_by(CombineColumn::Size, false);
  // The sort in force also places new rows: by size descending d (40) goes before a (30), and c
  // (20) between a and b (10).
  list.append({row("c", 1, 20), row("d", 1, 40)});
  EXPECT_EQ(names(list), (std::vector<std::string>{"d", "a", "c", "b"}));
  // Every header click was a step, even one that changed nothing; the append another.
  int steps = 0;
  while (list.undo_redo(false)) ++steps;
  // Four header clicks and two appends. The direct sort_by call leaves no step of its own.
  EXPECT_EQ(steps, 6);
}

TEST(CombineSelection, ClicksCursorAndSelectAllNameRowsById) {
  CombineList list = five();
  // The arguments after the position are shift and ctrl. A plain click selects just this row and
  // makes it the anchor from which later ranges are measured.
  list.select_row(2, false, false);
  list.select_row(0, true, false);
  EXPECT_EQ(list.selection(), ids_at(list, {0, 1, 2}));
  // With both keys the range from the anchor, rows 2 to 4, is added to what was selected; shift
  // alone would have left only that range.
  list.select_row(4, true, true);
  EXPECT_EQ(list.selection(), ids_at(list, {0, 1, 2, 3, 4}));
  // Ctrl on a selected row takes it out of the selection, yet still makes it the anchor.
  list.select_row(1, false, true);
  EXPECT_EQ(list.selection(), ids_at(list, {0, 2, 3, 4}));
  list.select_row(3, true, false);  // ranges from the ctrl-clicked row, which is now the anchor
  EXPECT_EQ(list.selection(), ids_at(list, {1, 2, 3}));
  // A position past the last row changes nothing.
  list.select_row(9, false, false);
  EXPECT_EQ(list.selection(), ids_at(list, {1, 2, 3}));

  CombineList fresh = five();
  // With no row selected yet, Up starts at the last row. Down then stays there, as the cursor does
  // not wrap round.
  fresh.move_cursor(CursorStep::Up, false);
  EXPECT_EQ(fresh.selection(), ids_at(fresh, {4}));
  fresh.move_cursor(CursorStep::Down, false);
  EXPECT_EQ(fresh.selection(), ids_at(fresh, {4}));
  // The second argument extends the selection: the row reached joins the one already selected.
  fresh.move_cursor(CursorStep::Up, true);
  EXPECT_EQ(fresh.selection(), ids_at(fresh, {3, 4}));
  fresh.select_all();
  EXPECT_EQ(fresh.selection().size(), 5u);
  EXPECT_FALSE(fresh.can_redo());
}

TEST(CombineMoves, BlocksMoveOneStepRemovalsKeepAPlaceAndDropsLandBesideTheTarget) {
  struct Case {
    const char* name;
    std::vector<std::size_t> selected;
    std::function<void(CombineList&)> act;
    std::vector<std::string> order;
    // Empty means that the case does not check the selection.
    std::optional<std::set<std::size_t>> selected_after;  // positions after the edit
    // Whether the edit leaves an undo step; one that changes nothing must not.
    bool stepped;
  };
  // A selected row already at the top stays while the others still move: "A and C up" gives 1, 3,
  // 2. A dragged row lands after its target when it goes down and before it when it goes up, so 1
  // onto 3 gives 2, 3, 1 and 3 onto 1 gives 3, 1, 2. Dragging a selected row takes the whole
  // selection along. After a removal at the end, the new last row is selected.
  const std::vector<Case> cases = {
      {"rows 2 and 4 up",
       {1, 3},
       [](CombineList& l) { l.move_selected_up(); },
       {"2", "1", "4", "3", "5"},
       {{0, 2}},
       true},
      {"top block up stays",
       {0, 1},
       [](CombineList& l) { l.move_selected_up(); },
       {"1", "2", "3", "4", "5"},
       {},
       false},
      {"A and C up", {0, 2}, [](CombineList& l) { l.move_selected_up(); }, {"1", "3", "2", "4", "5"}, {}, true},
      {"down", {0, 3}, [](CombineList& l) { l.move_selected_down(); }, {"2", "1", "3", "5", "4"}, {}, true},
      {"remove last two", {3, 4}, [](CombineList& l) { l.remove_selected(); }, {"1", "2", "3"}, {{2}}, true},
      {"remove nothing", {}, [](CombineList& l) { l.remove_selected(); }, {"1", "2", "3", "4", "5"}, {}, false},
      {"drag 1 onto 3", {}, [](CombineList& l) { l.move_rows(0, 2); }, {"2", "3", "1", "4", "5"}, {{2}}, true},
      {"drag 3 onto 1", {}, [](CombineList& l) { l.move_rows(2, 0); }, {"3", "1", "2", "4", "5"}, {{0}}, true},
      {"drag a selected pair onto 4",
       {0, 1},
       [](CombineList& l) { l.move_rows(0, 3); },
       {"3", "4", "1", "2", "5"},
       {{2, 3}},
       true},
      {"drop on its own group",
       {0, 1},
       [](CombineList& l) { l.move_rows(0, 1); },
       {"1", "2", "3", "4", "5"},
       {},
       false},
  };
  for (const Case& c : cases) {
    CombineList list = five();
    // A sort is in force during each edit, and the moved rows must keep their new places instead
    // of falling back into name order. The call adds no step, so the append is the only one before
    // the edit.
    list.sort_by(CombineColumn::Name, true);
    // Ctrl clicks add the rows one by one; plain clicks would leave only the last one selected.
    for (const std::size_t p : c.selected) list.select_row(p, false, true);
    const CombineList before = list;
    c.act(list);
    EXPECT_EQ(names(list), c.order) << c.name;
    if (c.selected_after) {
      std::set<std::uint64_t> expected;
      for (const std::size_t p : *c.selected_after) expected.insert(list.entries()[p].id);
      EXPECT_EQ(list.selection(), expected) << c.name;
    }
    CombineList undone = list;
    // Where the edit left no step, undo takes back the append of the five rows instead. The names
    // are then empty and differ from `before`, so the expression is false as `stepped` expects.
    EXPECT_EQ(undone.undo_redo(false) && names(undone) == names(before), c.stepped) << c.name;
  }
  CombineList all = five();
  all.select_all();
  // With no row left there is no place to keep, so the selection ends up empty.
  all.remove_selected();
  EXPECT_TRUE(all.entries().empty());
  EXPECT_TRUE(all.selection().empty());
}

TEST(CombineHistory, AHundredStepsAreKeptAndANewEditDropsTheRedos) {
  CombineList list;
  // One append more than the history holds: the oldest step is dropped, so after 100 undos f0 is
  // still in the list.
  for (int i = 0; i < 101; ++i) list.append({row("f" + std::to_string(i), 1, 1)});
  int steps = 0;
  while (list.undo_redo(false)) ++steps;
  EXPECT_EQ(steps, 100);
  EXPECT_EQ(list.entries().size(), 1u);
  // The argument true means redo and false undo. The append after this one drops the 99 redos
  // still left.
  ASSERT_TRUE(list.undo_redo(true));
  EXPECT_EQ(list.entries().size(), 2u);
  list.append({row("new", 1, 1)});
  EXPECT_FALSE(list.can_redo());

  // One step per focused edit of a Pages field; a focus without a change leaves none.
  CombineList pages = five();
  pages.begin_edit();
  pages.entries()[0].pages_text = "1";
  pages.end_edit();
  // No begin_edit comes before this change, so the end_edit after it adds no step.
  pages.entries()[0].pages_text = "1-";
  pages.end_edit();
  pages.begin_edit();
  // The one step holds the text from before the first begin_edit, so a single undo goes past both
  // "1-" and "1" to the empty text. The next undo takes back the append, and then nothing is left.
  ASSERT_TRUE(pages.undo_redo(false));
  EXPECT_EQ(pages.entries()[0].pages_text, "");
  ASSERT_TRUE(pages.undo_redo(false));
  EXPECT_FALSE(pages.undo_redo(false));

  // A step with nothing to step to leaves an edit in progress its starting point.
  CombineList typing = five();
  typing.begin_edit();
  typing.entries()[0].pages_text = "3";
  // There is nothing to redo, and this refused call must not discard the state that begin_edit
  // took, as end_edit still needs it to make the step.
  EXPECT_FALSE(typing.undo_redo(true));
  typing.end_edit();
  ASSERT_TRUE(typing.undo_redo(false));
  // Had end_edit made no step, the undo would have removed the five rows.
  ASSERT_EQ(typing.entries().size(), 5u) << "the edit was not kept as a step of its own";
  EXPECT_EQ(typing.entries()[0].pages_text, "");

  // A state taken earlier and pushed later is what undo goes back to, and the push drops the redos.
  CombineList pushed = five();
  // Taken while no sort is set; a snapshot holds the sort as well as the rows, so going back to it
  // also clears the sort.
  const CombineSnapshot before = pushed.snapshot();
  pushed.sort_by(CombineColumn::Name, false);
  pushed.sort_by_header(CombineColumn::Size);
  // Takes back only the header click, which returns the list to the descending name order that
  // sort_by set without a step.
  ASSERT_TRUE(pushed.undo_redo(false));
  ASSERT_TRUE(pushed.can_redo());
  ASSERT_EQ(names(pushed), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  pushed.push_undo(before);
  EXPECT_FALSE(pushed.can_redo());
  ASSERT_TRUE(pushed.undo_redo(false));
  EXPECT_EQ(names(pushed), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_FALSE(pushed.sort().has_value());

  // While the unlock popup is open neither step moves; closed, undo works again.
  CombineList locked = five();
  locked.sort_by_header(CombineColumn::Name);
  locked.unlock_request = UnlockRequest{};
  EXPECT_FALSE(locked.undo_redo(false));
  // The step is still there although undo was just refused, so can_undo alone does not tell
  // whether undo will act.
  EXPECT_TRUE(locked.can_undo());
  locked.unlock_request.reset();
  EXPECT_TRUE(locked.undo_redo(false));
  // The undo just done left a step to redo, so it is the open popup that makes the redo fail.
  locked.unlock_request = UnlockRequest{};
  EXPECT_FALSE(locked.undo_redo(true));
}

TEST(CombineScreenTexts, BlockerSummaryAndTitles) {
  CombineList list;
  EXPECT_EQ(combine_blocker(list), "Add at least two files");
  list.append({row("a.pdf", 3, 2048), row("b.PDF", 1, 100)});
  EXPECT_EQ(combine_blocker(list), std::nullopt);
  EXPECT_EQ(combine_summary_text(list), "2 files \u00b7 4 pages \u00b7 2.1 KB");
  list.entries()[1].pages_text = "4";
  EXPECT_EQ(combine_blocker(list), "Check the pages of b.PDF: page 4 is out of range (1\u20131)");
  // A row whose pages are not valid adds none to the sum, which leaves the 3 of a.pdf; its file
  // and its bytes still count.
  EXPECT_EQ(combine_summary_text(list), "2 files \u00b7 3 pages \u00b7 2.1 KB");
  EXPECT_EQ(list.entries()[1].attention_rank(), 0);
  // Blank texts of any white space take every page; texts naming no page, whatever white space
  // stands between their separators, get the page parser's own answer.
  const std::pair<const char*, std::optional<std::uint64_t>> texts[] = {{" ;, ", std::nullopt},
                                                                        {";\u00a0", std::nullopt},
                                                                        {",\u2003;\t", std::nullopt},
                                                                        {"\u3000\u00a0", std::uint64_t{1}},
                                                                        {"\u2028", std::uint64_t{1}}};
  for (const auto& [text, pages] : texts) {
    SCOPED_TRACE(text);
    list.entries()[1].pages_text = text;
    if (pages) {
      // Blank text takes the whole file, which is one page here.
      EXPECT_EQ(list.entries()[1].selected_pages(), *pages);
      EXPECT_EQ(combine_blocker(list), std::nullopt);
    } else {
      EXPECT_EQ(combine_blocker(list), "Check the pages of b.PDF: there are no pages to print");
    }
  }
  // The answer for a text is kept until the text or the page count changes: the kept answer is
  // what the row gives for the same text, and a new text or page count is looked at afresh.
  CombineEntry& b = list.entries()[1];
  b.pages_text = "1";
  EXPECT_EQ(b.selected_pages(), 1u);
  // A one-page row could never give 7 itself, so getting 7 back shows that the kept answer was
  // used.
  b.pages_cache.result = 7;
  EXPECT_EQ(b.selected_pages(), 7u);
  b.page_count = 3;
  b.pages_text = "1-3";
  EXPECT_EQ(b.selected_pages(), 3u);
  // Only the page count changes here and the text stays "1-3", so the kept 3 must give way to an
  // error.
  b.page_count = 2;
  const auto out_of_range = b.selected_pages();
  ASSERT_FALSE(out_of_range.has_value());
  EXPECT_EQ(out_of_range.error(), "page 3 is out of range (1\u20132)");
  // A status applied to the row, even with the same page count, drops the kept answer.
  b.pages_text = "2";
  EXPECT_EQ(b.selected_pages(), 1u);
  b.pages_cache.result = 7;
  CombineFileStatus same;
  same.page_count = 2;
  // Text and page count are both as before, so without the drop the planted 7 would come back
  // instead of 1.
  b.apply_status(same, std::nullopt);
  EXPECT_EQ(b.selected_pages(), 1u);
  EXPECT_EQ(combine_title("a.pdf"), "a");
  EXPECT_EQ(combine_title("b.PDF"), "b");
  // Only the endings ".pdf" and ".PDF" are cut off; mixed case stays in the title.
  EXPECT_EQ(combine_title("c.Pdf"), "c.Pdf");
}

}  // namespace
}  // namespace quirelet::gui
