// The comments panel's logic without a window: kind names, colour keys and labels, review
// status and checkmark from replies, the search and filters, the orders and groups, the filter
// menu's choices, reply initials, the new note's place, and the operations the properties
// dialog makes of what changed.
#include "comments/comments_logic.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "comments/comment_properties_logic.hpp"
#include "quirelet/engine/comment_replies.hpp"

namespace quirelet::gui {
namespace {

using render::CommentSummary;
using Op = engine::EditOperation;

// Only subtype and place are set. The optional fields stay empty, so a case that needs an author,
// name, colour or state adds it itself.
CommentSummary comment(std::string subtype, std::uint64_t page, std::uint64_t index) {
  CommentSummary c;
  c.subtype = std::move(subtype);
  c.page_index = page;
  c.annot_index = index;
  return c;
}

// A null state makes a plain written reply, while a set state makes a status or checkmark reply.
// The reply finds its parent by the parent's name, not by page or index.
CommentSummary reply_to(std::string parent, std::optional<std::string> state,
                        std::optional<std::string> contents = {}) {
  // Every reply starts at page 0, index 99. No expected list holds 99, so a reply that slipped
  // into the listed comments would show up at once. Tests that care about the order of replies
  // must overwrite the place.
  CommentSummary r = comment("Text", 0, 99);
  r.in_reply_to = std::move(parent);
  r.state = std::move(state);
  r.contents = std::move(contents);
  return r;
}

// The page is left out, so an index alone can be ambiguous: in sample() the value 0 stands for
// both the note on page 0 and the rectangle on page 1. Expected lists have to be read by position.
std::vector<std::uint64_t> indexes(const std::vector<const CommentSummary*>& listed) {
  std::vector<std::uint64_t> out;
  for (const CommentSummary* c : listed) out.push_back(c->annot_index);
  return out;
}

// A known intent wins over the subtype, so a Polygon with PolygonCloud is a "Cloud". An intent
// without a name of its own, such as "Other", falls back to the name of the subtype, and "Sound"
// comes back as it is.
TEST(CommentsLogic, KindNamesComeFromTheIntentThenTheSubtype) {
  const struct {
    std::string subtype;
    std::optional<std::string> intent;
    std::string_view name;
  } cases[] = {
      {"Polygon", "PolygonCloud", "Cloud"},
      {"FreeText", "FreeTextCallout", "Callout"},
      {"FreeText", "FreeTextTypeWriter", "Typewriter"},
      {"FreeText", "Other", "Text box"},
      {"Ink", {}, "Drawing"},
      {"Text", {}, "Note"},
      {"Caret", {}, "Insert text"},
      {"StrikeOut", {}, "Strikethrough"},
      {"FileAttachment", {}, "Attachment"},
      {"Highlight", {}, "Highlight"},
      {"Sound", {}, "Sound"},
  };
  for (const auto& c : cases) {
    CommentSummary s = comment(c.subtype, 0, 0);
    s.intent = c.intent;
    EXPECT_EQ(comment_kind_name(s), c.name) << c.subtype;
  }
  EXPECT_EQ(kind_icon("Sound"), "message-square-text");
  EXPECT_EQ(kind_icon("Squiggly"), "spline");
}

TEST(CommentsLogic, ColourKeysTruncateAndLabelsNameNearColours) {
  using C = std::optional<std::array<float, 3>>;
  // Each channel is clamped to 0..1, multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and
  // so 7F, and {2, -1, 0} gives FF0000. A label is a translatable word when the colour lies close
  // to a named one, otherwise the key with a # that must not be translated. Pure FF0000 is too far
  // from the named Red to get its word.
  const struct {
    C colour;
    std::string key;
    std::string label;
    bool translate;
  } cases[] = {
      {C{{1, 0.5F, 0}}, "FF7F00", "#FF7F00", false},
      {C{{0.90F, 0.14F, 0.12F}}, "E5231E", "Red", true},       // 0.01 away from Red
      {C{{0.92F, 0.13F, 0.13F}}, "EA2121", "#EA2121", false},  // 0.03 away
      {C{{2, -1, 0.0F}}, "FF0000", "#FF0000", false},
      {std::nullopt, "", "No colour", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(comment_colour_key(c.colour), c.key);
    const ColourLabel label = comment_colour_label(c.colour);
    EXPECT_EQ(label.text, c.label) << c.key;
    EXPECT_EQ(label.translate, c.translate) << c.key;
  }
  // Colours for drawing are rounded where keys are cut: 0.5 becomes 128 here but 7F (127) in a
  // key, so the two must not be compared. Channels outside 0..1 are clamped, and a comment without
  // a colour takes the fallback passed in.
  EXPECT_EQ(comment_display_colour(C{{0.5F, 1.2F, -0.1F}}, {1, 2, 3}), (std::array<std::uint8_t, 3>{128, 255, 0}));
  EXPECT_EQ(comment_display_colour(std::nullopt, {1, 2, 3}), (std::array<std::uint8_t, 3>{1, 2, 3}));
  // A bright tint is darkened on the light palette only.
  EXPECT_EQ(badge_tint({255, 240, 0}, false), (std::array<std::uint8_t, 3>{140, 132, 0}));
  // The darkened result keeps the hue, as all channels shrink by the same factor: 140 of 255 and
  // 132 of 240 are both about 0.55. On the dark palette the tint stays as given, and a tint that
  // is already dark, like the blue below, is left alone on the light one.
  EXPECT_EQ(badge_tint({255, 240, 0}, true), (std::array<std::uint8_t, 3>{255, 240, 0}));
  EXPECT_EQ(badge_tint({20, 20, 200}, false), (std::array<std::uint8_t, 3>{20, 20, 200}));
}

// "Marked" and "Unmarked" replies move only the checkmark, other states move only the status, and
// in both the last one wins. An empty state still counts as a state: it replaces "Accepted" with
// "" and the reply is not shown as a plain one.
TEST(CommentsLogic, RepliesDecideStatusAndCheckmarkAndOnlyPlainOnesShow) {
  const struct {
    std::vector<std::optional<std::string>> states;  // the replies' states in list order
    std::optional<std::string> status;
    bool marked;
    std::size_t shown;
  } cases[] = {
      {{}, std::nullopt, false, 0},
      {{std::nullopt, "Accepted", "Marked"}, "Accepted", true, 1},
      {{"Marked", "Unmarked"}, std::nullopt, false, 0},
      {{"Unmarked", "Marked", "Rejected", "Completed"}, "Completed", true, 0},
      {{"Accepted", ""}, "", false, 0},
      {{std::nullopt, std::nullopt}, std::nullopt, false, 2},
  };
  for (const auto& c : cases) {
    std::vector<CommentSummary> list{comment("Text", 0, 0)};
    list[0].name = "parent";
    // These replies all share one page and index, so the cases also need equal places to keep
    // their list order. The list is filled before list[0] is passed on, because a later push_back
    // could move the elements and leave the reference dangling.
    for (const auto& state : c.states) list.push_back(reply_to("parent", state));
    const CommentReview review = review_of(list, list[0]);
    EXPECT_EQ(review.status, c.status);
    EXPECT_EQ(review.marked, c.marked);
    EXPECT_EQ(review.shown.size(), c.shown);
  }
  // Without a name, nothing counts as its reply.
  std::vector<CommentSummary> list{comment("Text", 0, 0), reply_to("parent", "Marked")};
  const CommentReview review = review_of(list, list[0]);
  // With no status and no mark the keys are still words, "None" and "Unchecked", so that the
  // filters can hide such comments by key.
  EXPECT_EQ(status_key(review), "None");
  EXPECT_EQ(checkmark_key(review), "Unchecked");
}

// The list is ordered by place on the page; the replies' order of writing is their order in the
// page's annotations, and the latest state counts.
TEST(CommentsLogic, TheReplyWrittenLastDecidesWhereverItLies) {
  std::vector<CommentSummary> list{comment("Square", 0, 0)};
  list[0].name = "parent";
  // Sorted by page and then index, the states read Unmarked, Accepted, Marked, Rejected, which
  // gives a set checkmark and "Rejected". Taken in list order they would end with Unmarked and
  // Accepted, so both results below would differ. The reply on page 1 counts although its parent
  // is on page 0.
  const struct {
    std::uint64_t page;
    std::uint64_t index;
    const char* state;
  } listed[] = {{0, 3, "Marked"}, {0, 1, "Unmarked"}, {1, 0, "Rejected"}, {0, 2, "Accepted"}};
  for (const auto& r : listed) {
    CommentSummary reply = reply_to("parent", r.state);
    reply.page_index = r.page;
    reply.annot_index = r.index;
    list.push_back(reply);
  }
  const CommentReview review = review_of(list, list[0]);
  EXPECT_TRUE(review.marked);
  EXPECT_EQ(review.status, "Rejected");
  std::vector<std::uint64_t> shown;
  for (const CommentSummary* reply : engine::comment_replies_in_order(list, "parent"))
    shown.push_back(reply->annot_index);
  EXPECT_EQ(shown, (std::vector<std::uint64_t>{1, 2, 3, 0}));
}

// Four top-level comments and two replies, shared by the search, order and filter choice tests.
// The gaps are deliberate inputs: the highlight has no contents and no colour, two authors differ
// only in case, and the drawing has an empty author instead of an absent one. Changing a value
// here shifts expectations in all three tests.
std::vector<CommentSummary> sample() {
  std::vector<CommentSummary> list;
  CommentSummary a = comment("Text", 0, 0);
  a.name = "a";
  a.author = "Alice";
  a.contents = "Fix the Größe table";
  a.modified = "2024-01-02 10:00";
  // 0.94 * 255 is 239.7, cut to EF, so the key of this colour is FFEF00 in the tests below.
  a.color = std::array<float, 3>{1, 0.94F, 0};
  list.push_back(a);
  CommentSummary b = comment("Highlight", 0, 1);
  b.author = "bob";
  b.modified = "2024-03-01 09:00";
  list.push_back(b);
  CommentSummary c = comment("Square", 1, 0);
  c.name = "c";
  c.author = "alice";
  c.color = std::array<float, 3>{0, 0, 0};
  list.push_back(c);
  // Both replies belong to the rectangle: the first brings only searchable text, the second gives
  // it the status "Accepted".
  list.push_back(reply_to("c", std::nullopt, "needle in a reply"));
  list.push_back(reply_to("c", "Accepted"));
  CommentSummary d = comment("Ink", 1, 2);
  d.author = "";
  d.contents = " spaced";
  list.push_back(d);
  return list;
}

TEST(CommentsLogic, SearchAndFiltersPickTheListedComments) {
  const auto list = sample();
  const auto listed = [&](std::optional<std::string> query, const CommentFilters& filters) {
    return indexes(listed_comments(list, query, filters));
  };
  const CommentFilters none;
  EXPECT_EQ(listed(std::nullopt, none), (std::vector<std::uint64_t>{0, 1, 0, 2}));
  // The query is matched in lower case against author, contents, kind and the text of replies.
  // "GRÖSSE" becomes "grösse", which is not in "größe". Spaces are part of the query: " spaced"
  // finds the drawing's contents, while two leading spaces find nothing.
  const struct {
    std::string query;
    std::vector<std::uint64_t> found;
  } searches[] = {
      {"GRÖSSE", {}},                                          // lower-casing keeps ß; it is no case folding
      {"größe", {0}},     {"ALICE", {0, 0}}, {"needle", {0}},  // the reply makes its parent listed
      {"highlight", {1}}, {" spaced", {2}},  {"  spaced", {}},
  };
  for (const auto& s : searches) EXPECT_EQ(listed(s.query, none), s.found) << s.query;
  // A query of white space alone, including the ideographic and the no-break space, means no
  // search. Any other query is passed on untouched, with its outer spaces.
  EXPECT_EQ(search_query(std::string("   ")), std::nullopt);
  EXPECT_EQ(search_query(std::string("\u3000 \u00a0")), std::nullopt);
  EXPECT_EQ(search_query(std::string("\u3000x")), std::string("\u3000x"));
  EXPECT_EQ(search_query(std::string(" x ")), std::string(" x "));

  using Dimension = std::vector<std::string> CommentFilters::*;
  // Builds filters from pairs of a member pointer and the keys to hide in that member. Filters
  // hold what is hidden, not what is shown, so default filters list everything.
  const auto hiding = [](std::initializer_list<std::pair<Dimension, std::vector<std::string>>> hidden) {
    CommentFilters f;
    for (const auto& [dimension, keys] : hidden) f.*dimension = keys;
    return f;
  };
  // Keys match exactly: hiding "alice" drops the rectangle but keeps the note by "Alice". The key
  // "" stands for an empty author or for no colour, so hiding "" and "000000" leaves only the
  // yellow note. A comment is dropped as soon as one dimension hides it, as the last case shows
  // with a type and a colour.
  const struct {
    CommentFilters filters;
    std::vector<std::uint64_t> found;
  } filters[] = {
      {hiding({{&CommentFilters::hidden_types, {"Note"}}}), {1, 0, 2}},
      {hiding({{&CommentFilters::hidden_authors, {""}}}), {0, 1, 0}},
      {hiding({{&CommentFilters::hidden_authors, {"alice"}}}), {0, 1, 2}},
      {hiding({{&CommentFilters::hidden_statuses, {"Accepted"}}}), {0, 1, 2}},
      {hiding({{&CommentFilters::hidden_statuses, {"None"}}}), {0}},
      {hiding({{&CommentFilters::hidden_colours, {"", "000000"}}}), {0}},
      {hiding({{&CommentFilters::hidden_checkmarks, {"Unchecked"}}}), {}},
      {hiding({{&CommentFilters::hidden_types, {"Highlight"}}, {&CommentFilters::hidden_colours, {"FFEF00"}}}), {0, 2}},
  };
  for (const auto& f : filters) EXPECT_EQ(listed(std::nullopt, f.filters), f.found);
}

TEST(CommentsLogic, OrdersAreStableAndGroupsFollowTheKey) {
  const auto list = sample();
  // Dates run newest first, with undated comments at the end in page order, and they form no
  // groups. Colours start with those that have none, then follow the key. Comments that compare
  // equal keep their earlier order, as the highlight and the drawing do under Colour.
  const struct {
    CommentSortKey key;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> order;  // page, index
    std::vector<std::string> groups;
  } cases[] = {
      {CommentSortKey::Page, {{0, 0}, {0, 1}, {1, 0}, {1, 2}}, {"0", "0", "1", "1"}},
      {CommentSortKey::Author, {{1, 2}, {0, 0}, {1, 0}, {0, 1}}, {"", "Alice", "alice", "bob"}},
      {CommentSortKey::Date, {{0, 1}, {0, 0}, {1, 0}, {1, 2}}, {}},
      {CommentSortKey::Type, {{1, 2}, {0, 1}, {0, 0}, {1, 0}}, {"Drawing", "Highlight", "Note", "Rectangle"}},
      {CommentSortKey::Colour, {{0, 1}, {1, 2}, {1, 0}, {0, 0}}, {"No colour", "No colour", "#000000", "#FFEF00"}},
  };
  for (const auto& c : cases) {
    auto listed = listed_comments(list, std::nullopt, {});
    sort_comments(listed, c.key);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> order;
    std::vector<std::string> groups;
    for (const CommentSummary* s : listed) {
      order.emplace_back(s->page_index, s->annot_index);
      // One key is noted per comment, not per group, so neighbours in the same group repeat it.
      // Equal keys must end up side by side for the groups to hold together.
      if (const auto g = comment_group(*s, c.key)) groups.push_back(g->key);
    }
    EXPECT_EQ(order, c.order) << static_cast<int>(c.key);
    EXPECT_EQ(groups, c.groups) << static_cast<int>(c.key);
  }
  CommentSummary anonymous = comment("Text", 0, 0);
  // An absent author is grouped under a placeholder text with the flag set, whereas the empty
  // author in the table above keeps "" as its key.
  EXPECT_EQ(comment_group(anonymous, CommentSortKey::Author), (CommentGroup{"Unknown author", true}));
  // The page count ignores replies but not filters.
  EXPECT_EQ(top_level_count(list, 1), 2u);
}

TEST(CommentsLogic, FilterChoicesAreSortedWithoutRepeatsAndKeysToggle) {
  auto list = sample();
  CommentSummary same_key = comment("Line", 2, 0);
  // 0.001 * 255 is 0.255, which is cut to 0, so this colour differs from black but shares its key
  // 000000.
  same_key.color = std::array<float, 3>{0.001F, 0, 0};  // the key of black
  list.push_back(same_key);
  const FilterChoices choices = filter_choices(list);
  EXPECT_EQ(choices.types, (std::vector<std::string>{"Drawing", "Highlight", "Line", "Note", "Rectangle"}));
  EXPECT_EQ(choices.authors, (std::vector<std::string>{"", "Alice", "alice", "bob"}));
  // The three are no colour, black and yellow. The size is asserted because the next lines index
  // into the vector.
  ASSERT_EQ(choices.colours.size(), 3u);
  EXPECT_EQ(choices.colours[1].first, "000000");
  EXPECT_EQ(choices.colours[1].second, (std::array<float, 3>{0, 0, 0})) << "the first of a key stays";

  std::vector<std::string> hidden;
  // Hiding appends without looking for an earlier entry, so a key can stand in the list twice.
  // Showing therefore has to remove every copy, or the key would stay hidden after one click.
  set_key_shown(hidden, "Note", false);
  set_key_shown(hidden, "Note", false);
  set_key_shown(hidden, "Ink", false);
  EXPECT_EQ(hidden, (std::vector<std::string>{"Note", "Note", "Ink"}));
  set_key_shown(hidden, "Note", true);
  EXPECT_EQ(hidden, (std::vector<std::string>{"Ink"}));
}

TEST(CommentsLogic, ReplyInitialsTakeTwoWordsUpperCased) {
  // Only the first two words count, and an absent, empty or blank author gives "?". Upper-casing
  // can lengthen a letter: ß becomes SS, so "ßen ölund" yields three characters. Wide Unicode
  // spaces separate words just as plain ones do.
  const struct {
    std::optional<std::string> author;
    std::string initials;
  } cases[] = {
      {std::nullopt, "?"},
      {"   ", "?"},
      {"", "?"},
      {"ada lovelace byron", "AL"},
      {"ada", "A"},
      {"ßen ölund", "SSÖ"},
      {"\u3000émile\u2003zola", "ÉZ"},
  };
  for (const auto& c : cases) EXPECT_EQ(reply_initials(c.author), c.initials) << c.author.value_or("(none)");
}

TEST(CommentsLogic, NewNotesSitNearTheDisplayedTopRight) {
  // Points are in the coordinates of the unrotated page box. At 270 the shown top is the box's
  // right edge and the shown right is its bottom edge, so 24 below the top gives x = 600 - 24 =
  // 576 and 44 from the right gives y = 44.
  const struct {
    std::uint16_t rotation;
    std::array<double, 2> point;
  } cases[] = {
      {0, {556, 776}},  // 44 from the right, 24 below the top of 600 x 800
      {90, {24, 756}},  // turned clockwise, the shown top right is the box's top left
      {180, {44, 24}},
      {270, {576, 44}},
  };
  for (const auto& c : cases) {
    render::PageInfo page;
    page.page_box = {0, 0, 600, 800};
    // Width and height are the displayed size, so they swap on a quarter turn while the page box
    // keeps its 600 x 800.
    const bool quarter = c.rotation % 180 != 0;
    page.width = quarter ? 800 : 600;
    page.height = quarter ? 600 : 800;
    page.rotation = c.rotation;
    const auto point = new_note_point(page);
    EXPECT_NEAR(point[0], c.point[0], 1e-9) << c.rotation;
    EXPECT_NEAR(point[1], c.point[1], 1e-9) << c.rotation;
  }
}

TEST(CommentPropertiesLogic, ThicknessHoldsItsGrid) {
  // Values snap to steps of 0.5 with halves going up, then stay within 0.5 and 12: 1.25 is 2.5
  // steps, so 3 steps or 1.5, while 1.24 is 2.48 steps, so 1.0. Multiples of 0.5 are exact in a
  // double, which allows the plain equality.
  const std::pair<double, double> cases[] = {{1.3, 1.5}, {1.25, 1.5}, {1.24, 1.0}, {20, 12},
                                             {0, 0.5},   {-3, 0.5},   {7, 7}};
  for (const auto& [given, held] : cases) EXPECT_EQ(snap_thickness(given), held) << given;
}

TEST(CommentPropertiesLogic, OkBuildsOnlyWhatChangedWithTheLockAroundIt) {
  annot::CommentProperties base;
  base.kind = "Square";
  base.color = std::array<double, 3>{1, 0, 0};
  base.border_width = 1;
  base.opacity = 1;
  base.author = "Ann";
  base.can_restyle = true;
  // Flattens the result to the kinds of its operations in order. No operation gives an empty list,
  // and a bare operation looks the same as a batch of one, so the cases below do not tell those
  // two apart.
  const auto names = [](const std::optional<Op>& op) {
    std::vector<std::size_t> kinds;
    if (!op) return kinds;
    if (const auto* batch = op->get_if<Op::Batch>()) {
      EXPECT_EQ(batch->label, "Change comment properties");
      for (const Op& o : batch->operations) kinds.push_back(o.index());
    } else {
      kinds.push_back(op->index());
    }
    return kinds;
  };
  // The kind numbers are read from sample operations, so the test does not depend on the order of
  // the alternatives in the operation type.
  const std::size_t lock = Op{Op::SetCommentLocked{}}.index();
  const std::size_t look = Op{Op::SetCommentProperties{}}.index();
  const std::size_t info = Op{Op::SetCommentIcon{}}.index();
  // Unlocking comes before the other operations and locking after them, so those run while the
  // comment is unlocked. An opacity that differs by 0.0000005 counts as unchanged and yields
  // nothing.
  const struct {
    std::string what;
    bool locked_before;
    std::function<void(annot::CommentProperties&)> change;
    std::vector<std::size_t> kinds;
  } cases[] = {
      {"nothing", false, [](auto&) {}, {}},
      {"opacity back within a millionth", false, [](auto& p) { p.opacity = 1.0000005; }, {}},
      {"lock only", false, [](auto& p) { p.locked = true; }, {lock}},
      {"unlock and colour",
       true,
       [](auto& p) {
         p.locked = false;
         p.color = std::array<double, 3>{0, 0, 1};
       },
       {lock, look}},
      {"author and lock",
       false,
       [](auto& p) {
         p.author = "Bea";
         p.locked = true;
       },
       {info, lock}},
      {"width", false, [](auto& p) { p.border_width = 1.5; }, {look}},
  };
  for (const auto& c : cases) {
    CommentPropertiesDialog dialog{base, base, {2, 5}, CommentPropertiesTab::Appearance};
    // Both copies start with the same lock, so a lock operation can come only from the change
    // applied to the edited copy.
    dialog.initial.locked = dialog.edited.locked = c.locked_before;
    c.change(dialog.edited);
    EXPECT_EQ(names(comment_property_edits(dialog)), c.kinds) << c.what;
  }
  // A look that cannot be drawn again gives no style change, so the author still goes in alone.
  {
    CommentPropertiesDialog fixed{base, base, {2, 5}, CommentPropertiesTab::General};
    fixed.initial.can_restyle = fixed.edited.can_restyle = false;
    // The width does differ from the initial 1, so the absent style operation is due to
    // can_restyle and not to an unchanged look.
    fixed.edited.border_width = 12;
    fixed.edited.author = "Bea";
    EXPECT_EQ(names(comment_property_edits(fixed)), std::vector<std::size_t>{info});
  }
  // Exactly the changed values, for the comment of the dialog.
  CommentPropertiesDialog dialog{base, base, {2, 5}, CommentPropertiesTab::General};
  dialog.edited.subject = "Review";
  dialog.edited.opacity = 0.4;
  const auto op = comment_property_edits(dialog);
  ASSERT_TRUE(op);
  // This refers into op, which has to outlive it. The style operation comes first and the text
  // operation second.
  const auto& batch = op->get_if<Op::Batch>()->operations;
  const auto* style = batch[0].get_if<Op::SetCommentProperties>();
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->style.opacity, 0.4);
  // An unset optional means the value is not part of the edit, so fields the user left alone must
  // stay unset and not be filled with their current values.
  EXPECT_FALSE(style->style.color || style->style.border_width || style->style.line_endings);
  EXPECT_EQ(style->page, 2u);
  EXPECT_EQ(style->index, 5u);
  const auto* text = batch[1].get_if<Op::SetCommentIcon>();
  ASSERT_NE(text, nullptr);
  // The subject travels in second_text, while the author and icon have fields of their own in the
  // same operation.
  EXPECT_EQ(text->second_text, "Review");
  EXPECT_FALSE(text->author || text->icon);
}

}  // namespace
}  // namespace quirelet::gui
