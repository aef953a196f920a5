// The page's right-click menu in the real window, driven by Vellumor-cli ui: on a comment it
// offers its text, reply, status, colour, checkmark, copy, deletion, properties and style, each
// enabled as the comment allows, and what they change is what the saved file's comment_list
// reads; elsewhere it adds a sticky note where the click was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "page_view_window.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::rect_of;

constexpr double kPageHeight = 200;
constexpr double kScale = 4.0 / 3.0;  // screen points per PDF point at 100 %

// One page: a square (s1) and a locked stamp.
std::string commented_page() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [4 0 R 5 0 R] >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Square /NM (s1) /T (Alice) /Contents (Check this) /C [1 0 0] "
      "/Rect [150 20 280 60] >>");
  pdf.add("<< /Type /Annot /Subtype /Stamp /NM (st) /T (Alice) /Name /Approved /F 128 /Rect [20 120 120 170] >>");
  return pdf.build("/Root 1 0 R");
}

// The same square with two hidden checkmark replies, marked and then unmarked, written while
// the square stood lower on the page: their rectangles lie below its own.
std::string square_with_check_replies() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [4 0 R 5 0 R 6 0 R] >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Square /NM (s1) /T (Alice) /Contents (Check this) /C [1 0 0] "
      "/Rect [150 20 280 60] >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Text /NM (m1) /T (Alice) /Contents (Marked set by Alice) /F 30 /IRT 4 0 R "
      "/State (Marked) /StateModel (Marked) /Rect [150 0 280 10] >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Text /NM (u1) /T (Alice) /Contents (Unmarked set by Alice) /F 30 /IRT 4 0 R "
      "/State (Unmarked) /StateModel (Marked) /Rect [150 0 280 10] >>");
  return pdf.build("/Root 1 0 R");
}

class PageContextMenu : public view_testing::PageViewWindow {
 protected:
  void open_page(const std::string& bytes = commented_page()) {
    start(bytes, {{"USER", "Reviewer"}});
    if (IsSkipped() || HasFatalFailure()) return;
    ok({"set", "key=zoom", "value=100"});
    page_ = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100; }), 1);
    ASSERT_TRUE(page_.is_array());
  }

  // The page is found again first: a side panel opening beside it moves it.
  void right_click(double x, double y) {
    page_ = rect_of(view(), 1);
    ASSERT_TRUE(page_.is_array());
    const double sx = page_[0].get<double>() + x * kScale;
    const double sy = page_[1].get<double>() + (kPageHeight - y) * kScale;
    ok({"click", "x=" + std::to_string(sx), "y=" + std::to_string(sy), "button=secondary"});
  }

  // The first widget of that label (or, with `prefix`, whose label starts so) with a place on
  // screen, looked for over five seconds: a popup shows a frame or two after its click.
  json widget_when(const std::string& label, bool prefix) {
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json all = ok({"inspect", "limit=100000"})["widgets"];
      for (const json& w : all) {
        const std::string name = w.value("label", "");
        if ((prefix ? name.starts_with(label) : name == label) && w.contains("rect")) return w;
      }
    }
    ADD_FAILURE() << "no " << label;
    return json();
  }

  // The menu's entries in order, each with whether it can be clicked.
  std::vector<std::pair<std::string, bool>> entries() {
    const json all = ok({"inspect", "limit=100000"})["widgets"];
    std::vector<std::pair<std::string, bool>> out;
    std::optional<int> depth;
    for (const json& w : all) {
      if (depth) {
        if (w["depth"].get<int>() <= *depth) break;
        if (w.contains("label")) out.emplace_back(w["label"].get<std::string>(), w["enabled"].get<bool>());
      } else if (w.value("label", "") == "Page menu") {
        depth = w["depth"].get<int>();
      }
    }
    return out;
  }

  json saved_square() {
    ok({"command", "id=file.save"});
    const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                             {{"tool", "comment_list"}, {"args", {{"doc", 1}}}}}));
    for (const json& o : out) {
      const json& r = o.contains("result") ? o["result"] : o;
      if (!r.contains("comments")) continue;
      for (const json& c : r["comments"]) {
        if (c.value("type", "") == "Square") return c;
      }
    }
    ADD_FAILURE() << "no square in the saved file's comments";
    return json();
  }

  json page_;
};

using Entries = std::vector<std::pair<std::string, bool>>;

TEST_F(PageContextMenu, ACommentsEntriesChangeWhatTheSavedFileLists) {
  open_page();
  if (IsSkipped()) return;
  right_click(200, 40);
  // Without a checkmark reply the entry offers the mark.
  EXPECT_EQ(entries(), (Entries{{"Edit text\u2026", true},
                                {"Reply", true},
                                {"Set status", true},
                                {"Colour", true},
                                {"Mark with checkmark", true},
                                {"Copy text", true},
                                {"Delete", true},
                                {"Properties\u2026", true},
                                {"Make Current Properties Default", true}}));
  (void)screenshot("page-menu-comment.png");
  ok({"click", "label=Set status"});
  ok({"click", "label=Accepted"});
  EXPECT_TRUE(entries().empty()) << "a choice closes the menu";

  right_click(200, 40);
  ok({"click", "label=Colour"});
  // The submenu is the swatch grid of the tool bars, 22-point cells, and a red that is none of
  // its colours rings none of them.
  const auto swatch = [&](const std::string& name) {
    const json shown = ok({"inspect", "query=" + name});
    for (const json& w : shown["widgets"]) {
      if (w.value("label", "") == name && w.value("role", "") == "Button") return w;
    }
    ADD_FAILURE() << "no swatch " << name;
    return json::object();
  };
  json blue = swatch("Blue");
  ASSERT_TRUE(blue["rect"].is_array());
  EXPECT_NEAR(blue["rect"][2].get<double>() - blue["rect"][0].get<double>(), 22, 0.5);
  EXPECT_NEAR(swatch("Light blue")["rect"][0].get<double>() - blue["rect"][0].get<double>(), 28, 0.5);
  EXPECT_NE(swatch("Red").value("selected", false), true);
  ok({"click", "label=Blue"});
  EXPECT_TRUE(entries().empty()) << "a swatch closes the menu";
  right_click(200, 40);
  ok({"click", "label=Colour"});
  EXPECT_EQ(swatch("Blue").value("selected", false), true) << "the comment's colour is ringed";
  ok({"key", "key=Escape"});
  ok({"key", "key=Escape"});
  // Edit text opens the composer on the comment's text at its upper right corner.
  right_click(200, 40);
  ok({"click", "label=Edit text\u2026"});
  const json composer = ok({"state"})["comment_tools"]["composer"];
  ASSERT_TRUE(composer.is_object());
  EXPECT_EQ(composer["kind"], "edit_comment");
  EXPECT_EQ(composer["text"], "Check this");
  EXPECT_EQ(composer["point"], json({280.0, 60.0}));
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=Changed"});
  ok({"click", "label=Post"});

  // Reply opens the Comments panel on the selected comment, whose card has the reply field.
  right_click(200, 40);
  ok({"click", "label=Reply"});
  const json after_reply = ok({"state"});
  EXPECT_EQ(after_reply["panels"]["side_panel"], "Comments");
  EXPECT_EQ(after_reply["comments"]["panel"]["selected"], json({{"page", 1}, {"index", 0}}));
  ok({"click", "label=Add a reply"});
  ok({"type", "text=On it"});
  ok({"key", "key=Enter"});

  right_click(200, 40);
  ok({"click", "label=Properties\u2026"});
  EXPECT_EQ(ok({"state"})["comments"]["properties"]["comment"], json({{"page", 1}, {"index", 0}}));
  ok({"click", "label=Cancel"});
  right_click(200, 40);
  ok({"click", "label=Mark with checkmark"});

  const json square = saved_square();
  EXPECT_EQ(square["contents"], "Changed");
  EXPECT_EQ(square["status"], "Accepted");
  EXPECT_EQ(square["marked"], true);
  // The named colour "Blue", (0, 0.47, 0.84).
  EXPECT_EQ(square["color"], "#0078D6");
  bool replied = false;
  for (const json& r : square["replies"]) replied = replied || (r["contents"] == "On it" && r["author"] == "Reviewer");
  EXPECT_TRUE(replied) << square.dump();
}

// The latest checkmark state is the reply written last, whatever its rectangle: marking a
// comment whose older replies lie lower on the page marks it.
TEST_F(PageContextMenu, MarkingACommentWithOlderCheckmarkRepliesMarksIt) {
  open_page(square_with_check_replies());
  if (IsSkipped()) return;
  EXPECT_EQ(saved_square()["marked"], false);
  right_click(200, 40);
  const Entries offered = entries();
  ASSERT_GE(offered.size(), 5u);
  EXPECT_EQ(offered[4].first, "Mark with checkmark");
  ok({"click", "label=Mark with checkmark"});
  EXPECT_EQ(saved_square()["marked"], true);
  right_click(200, 40);
  const Entries now = entries();
  ASSERT_GE(now.size(), 5u);
  EXPECT_EQ(now[4].first, "Remove checkmark");
  ok({"click", "label=Remove checkmark"});
  EXPECT_EQ(saved_square()["marked"], false);
}

// Reply puts the keyboard in the reply field of the comment's card: typing goes straight there.
TEST_F(PageContextMenu, ReplyPutsTheKeyboardInTheReplyField) {
  open_page();
  if (IsSkipped()) return;
  right_click(200, 40);
  ok({"click", "label=Reply"});
  ok({"type", "text=Straight in"});
  ok({"key", "key=Enter"});
  const json square = saved_square();
  bool replied = false;
  for (const json& r : square["replies"]) replied = replied || r["contents"] == "Straight in";
  EXPECT_TRUE(replied) << square.dump();
}

TEST_F(PageContextMenu, ALockedStampCanNeitherBeDeletedNorLendItsStyle) {
  open_page();
  if (IsSkipped()) return;
  right_click(70, 145);
  EXPECT_EQ(entries(), (Entries{{"Edit text\u2026", true},
                                {"Reply", true},
                                {"Set status", true},
                                {"Colour", true},
                                {"Mark with checkmark", true},
                                {"Copy text", true},
                                {"Delete", false},
                                {"Properties\u2026", true},
                                {"Make Current Properties Default", false}}));
  // Copying a comment without contents leaves the empty text, not the last one copied.
  ok({"click", "label=Copy text"});
  EXPECT_TRUE(entries().empty());
}

// Where the document's permissions forbid commenting, the entries that change the comment are
// greyed and do not react; copying its text and taking over its style, which change nothing in
// the document, stay open.
TEST_F(PageContextMenu, WithoutCommentingOnlyCopyingAndTheStyleStayOpen) {
  if (!testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  const testing::QpdfRun restricted =
      testing::run_qpdf("--encrypt '' owner 256 --annotate=n --modify=none --", testing::byte_vector(commented_page()));
  ASSERT_EQ(restricted.exit_code, 0) << restricted.messages;
  open_page(testing::text_of(restricted.output));
  if (IsSkipped()) return;
  right_click(200, 40);
  EXPECT_EQ(entries(), (Entries{{"Edit text\u2026", false},
                                {"Reply", false},
                                {"Set status", false},
                                {"Colour", false},
                                {"Mark with checkmark", false},
                                {"Copy text", true},
                                {"Delete", false},
                                {"Properties\u2026", false},
                                {"Make Current Properties Default", true}}));
  // A greyed entry does not react: a click on it leaves the menu open.
  json del;
  const json shown = ok({"inspect", "query=Delete"});
  for (const json& w : shown["widgets"]) {
    if (w.value("label", "") == "Delete" && w.contains("rect")) del = w;
  }
  ASSERT_TRUE(del.is_object());
  const json& r = del["rect"];
  ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
      "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
  EXPECT_FALSE(entries().empty());
  ok({"click", "label=Copy text"});
  EXPECT_TRUE(entries().empty()) << "copying closes the menu";
  const auto pasted = ui::testing::run_program("/usr/bin/xclip", {"-selection", "clipboard", "-o"},
                                               {{"DISPLAY", server_->display()}}, {}, std::chrono::seconds(10));
  ASSERT_TRUE(pasted.has_value()) << pasted.error();
  EXPECT_EQ(pasted->standard_output, "Check this");
  right_click(200, 40);
  ok({"click", "label=Make Current Properties Default"});
  EXPECT_EQ(ok({"state"})["notice"], "New rectangle comments will look like this one");
}

TEST_F(PageContextMenu, ElsewhereItAddsAStickyNoteWhereTheClickWas) {
  open_page();
  if (IsSkipped()) return;
  right_click(60, 80);
  EXPECT_EQ(entries(), (Entries{{"Add a sticky note here", true}, {"Comments panel", true}}));
  ok({"click", "label=Add a sticky note here"});
  const json composer = ok({"state"})["comment_tools"]["composer"];
  ASSERT_TRUE(composer.is_object());
  EXPECT_EQ(composer["kind"], "sticky_note");
  EXPECT_NEAR(composer["point"][0].get<double>(), 60, 1);
  EXPECT_NEAR(composer["point"][1].get<double>(), 80, 1);
  (void)screenshot("page-menu-sticky-note.png");
  ok({"type", "text=Look here"});
  ok({"click", "label=Post"});
  ok({"command", "id=file.save"});
  const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                           {{"tool", "comment_list"}, {"args", {{"doc", 1}}}}}));
  json note;
  for (const json& o : out) {
    const json& r = o.contains("result") ? o["result"] : o;
    if (!r.contains("comments")) continue;
    for (const json& c : r["comments"]) {
      if (c["contents"] == "Look here") note = c;
    }
  }
  ASSERT_TRUE(note.is_object()) << "the note was not saved";
  EXPECT_EQ(note["type"], "Text");
  EXPECT_EQ(note["author"], "Reviewer");
}

// A person's right-click beside the page opens the menu too, with the Comments panel alone: the
// point of an earlier right-click on the page is no place to put a note now.
TEST_F(PageContextMenu, BesideThePageItOffersTheCommentsPanelAlone) {
  open_page();
  if (IsSkipped()) return;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ok({"set", "key=panel", "value=none"});
  (void)state_when([](const json& s) { return s["panels"]["side_panel"].is_null(); }, "the side panel stays open");
  const auto entries_when = [&](const Entries& wanted) {
    Entries shown;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shown = entries();
      if (shown == wanted) return;
    }
    EXPECT_EQ(shown, wanted);
  };
  page_ = rect_of(view(), 1);
  ASSERT_TRUE(page_.is_array());
  const double left = page_[0].get<double>();
  const double middle = (page_[1].get<double>() + page_[3].get<double>()) / 2;
  ASSERT_TRUE(person->secondary_click(left + 60 * kScale, middle).has_value());
  entries_when({{"Add a sticky note here", true}, {"Comments panel", true}});
  ASSERT_TRUE(person->tap("Escape").has_value());
  entries_when({});
  ASSERT_TRUE(person->secondary_click(left - 40, middle).has_value());
  entries_when({{"Comments panel", true}});
  const json entry = widget_when("Comments panel", false);
  ASSERT_TRUE(entry.is_object());
  const json& r = entry["rect"];
  ASSERT_TRUE(
      person->click((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2)
          .has_value());
  (void)state_when([](const json& s) { return s["panels"]["side_panel"] == "Comments"; },
                   "the Comments panel did not open");
}

// Escape closes the menu, opened on a comment or elsewhere, and leaves the page as it was.
TEST_F(PageContextMenu, EscapeClosesTheMenu) {
  open_page();
  if (IsSkipped()) return;
  for (const auto& [x, y] : {std::pair{200.0, 40.0}, std::pair{60.0, 80.0}}) {
    SCOPED_TRACE(x);
    right_click(x, y);
    ASSERT_FALSE(entries().empty()) << "the menu never opened";
    ok({"key", "key=Escape"});
    bool closed = false;
    for (int i = 0; i < 40 && !closed; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      closed = entries().empty();
    }
    EXPECT_TRUE(closed) << "Escape left the menu open";
    EXPECT_TRUE(ok({"state"})["comment_tools"]["composer"].is_null());
  }
}

// A sticky note added at the foot of the window opens its composer inside the window, where its
// Post button takes the pointer's click.
TEST_F(PageContextMenu, TheComposerOpenedNearTheWindowsFootStaysInsideIt) {
  open_page();
  if (IsSkipped()) return;
  ok({"set", "key=zoom", "value=800"});
  const json state = settled([](const json& s) { return s["zoom_percent"] == 800; });
  const json page = rect_of(state, 1);
  const json viewport = state["viewport"];
  ASSERT_TRUE(page.is_array() && viewport.is_array());
  const ui::testing::Picture window = screenshot("before.png");
  // Near the view's left end, clear of the square in the page's middle.
  const double x = std::max(page[0].get<double>(), viewport[0].get<double>()) + 30;
  const double y = std::min(page[3].get<double>(), viewport[3].get<double>()) - 6;
  ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "button=secondary"});
  const auto find = [this](const std::string& label, bool prefix) { return widget_when(label, prefix); };
  const auto centre = [](const json& w, int axis) {
    return std::to_string((w["rect"][axis].get<double>() + w["rect"][axis + 2].get<double>()) / 2);
  };
  const json entry = find("Add a sticky note here", false);
  ASSERT_TRUE(entry.is_object());
  ok({"click", "x=" + centre(entry, 0), "y=" + centre(entry, 1)});
  ok({"type", "text=Near the edge"});
  (void)screenshot("composer.png");
  const json composer = find("comment-composer", true);
  const json post = find("Post", false);
  ASSERT_TRUE(composer.is_object() && post.is_object());
  for (const json* w : {&composer, &post}) {
    EXPECT_GE((*w)["rect"][0].get<double>(), 0) << w->dump();
    EXPECT_GE((*w)["rect"][1].get<double>(), 0) << w->dump();
    EXPECT_LE((*w)["rect"][2].get<double>(), window.width) << w->dump();
    EXPECT_LE((*w)["rect"][3].get<double>(), window.height) << w->dump();
  }
  ok({"click", "x=" + centre(post, 0), "y=" + centre(post, 1)});
  for (int i = 0; i < 100 && !ok({"state"})["comment_tools"]["composer"].is_null(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(ok({"state"})["comment_tools"]["composer"].is_null()) << "Post took no click";
  ok({"command", "id=file.save"});
  const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                           {{"tool", "comment_list"}, {"args", {{"doc", 1}}}}}));
  bool saved = false;
  for (const json& o : out) {
    const json& r = o.contains("result") ? o["result"] : o;
    if (!r.contains("comments")) continue;
    for (const json& c : r["comments"]) saved = saved || c["contents"] == "Near the edge";
  }
  EXPECT_TRUE(saved) << "the note was not posted";
}

// One page whose box runs from x = 10 to `right`, 200 high.
std::string page_with_box_to(const std::string& right) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [10 0 " + right + " 200] >>");
  return pdf.build("/Root 1 0 R");
}

// A page narrower than a point, and one whose box has no width at all (drawn as A4): a sticky
// note added from the page menu opens its composer 12 points right of where the page puts the
// click, and the note is posted.
TEST_F(PageContextMenu, OnAPageNarrowerThanAPointOrWithoutWidthTheComposerStandsAtTheClick) {
  struct Case {
    const char* right;
    // The share of the page's width across which each click is made, and where the page puts
    // it: the same share, or for a box without width its only edge.
    std::vector<double> across;
    bool at_left_edge;
    int zoom;
  };
  const Case cases[] = {{"10.5", {0.8}, false, 6400}, {"10", {0.5}, true, 100}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string("box to ") + c.right);
    const std::string bytes = page_with_box_to(c.right);
    const std::filesystem::path doc = i == 0 ? file() : scratch_.path() / ("box-to-" + std::string(c.right) + ".pdf");
    if (i == 0) {
      start(bytes, {{"USER", "Reviewer"}});
      if (IsSkipped() || HasFatalFailure()) return;
    } else {
      std::ofstream(doc, std::ios::binary) << bytes;
      ok({"open", "path=" + doc.string()});
    }
    ok({"set", "key=zoom", "value=" + std::to_string(c.zoom)});
    const json state = settled([&](const json& s) { return s["zoom_percent"] == c.zoom; });
    const json page = rect_of(state, 1);
    const json viewport = state["viewport"];
    ASSERT_TRUE(page.is_array() && viewport.is_array());
    const double left = std::max(page[0].get<double>(), viewport[0].get<double>());
    const double right = std::min(page[2].get<double>(), viewport[2].get<double>());
    const double top = std::max(page[1].get<double>(), viewport[1].get<double>());
    for (std::size_t k = 0; k < c.across.size(); ++k) {
      const double share = c.across[k];
      SCOPED_TRACE(share);
      // Each click below the notes posted before, so it lands on the page, not on a note.
      const double y = top + 60 + 120 * static_cast<double>(k);
      const double x = left + share * (right - left);
      ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "button=secondary"});
      const auto find = [this](const std::string& label, bool prefix) { return widget_when(label, prefix); };
      const json entry = find("Add a sticky note here", false);
      ASSERT_TRUE(entry.is_object());
      const json& er = entry["rect"];
      ok({"click", "x=" + std::to_string((er[0].get<double>() + er[2].get<double>()) / 2),
          "y=" + std::to_string((er[1].get<double>() + er[3].get<double>()) / 2)});
      ok({"type", "text=Edge note"});
      const json composer = find("comment-composer", true);
      ASSERT_TRUE(composer.is_object());
      const double anchor = c.at_left_edge ? page[0].get<double>() : x;
      EXPECT_NEAR(composer["rect"][0].get<double>() - 12, anchor, 2.5);
      const json post = find("Post", false);
      ASSERT_TRUE(post.is_object());
      const json& pr = post["rect"];
      ok({"click", "x=" + std::to_string((pr[0].get<double>() + pr[2].get<double>()) / 2),
          "y=" + std::to_string((pr[1].get<double>() + pr[3].get<double>()) / 2)});
      (void)state_when([](const json& s) { return s["comment_tools"]["composer"].is_null(); }, "Post took no click");
    }
    ok({"command", "id=file.save"});
    const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", doc.string()}}}},
                                             {{"tool", "comment_list"}, {"args", {{"doc", 1}}}}}));
    std::size_t posted = 0;
    for (const json& o : out) {
      const json& r = o.contains("result") ? o["result"] : o;
      if (!r.contains("comments")) continue;
      for (const json& note : r["comments"]) posted += note["contents"] == "Edge note" ? 1 : 0;
    }
    EXPECT_EQ(posted, c.across.size());
  }
}

}  // namespace
}  // namespace quirelet::gui
