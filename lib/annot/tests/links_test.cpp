// Listing, adding, changing, deleting and removing links on small built documents.
#include "quirelet/annot/links.hpp"

#include <gtest/gtest.h>

#include "annot_fixture.hpp"
#include "quirelet/annot/web_links.hpp"

namespace quirelet::annot {
namespace {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosObject;

CosObject nums(std::initializer_list<double> values) {
  CosArray items;
  for (double v : values) items.emplace_back(v);
  return CosObject(std::move(items));
}

CosDictionary link_dict(CosObject rect) {
  CosDictionary d;
  d.set("Type", CosObject::new_name("Annot"));
  d.set("Subtype", CosObject::new_name("Link"));
  d.set("Rect", std::move(rect));
  return d;
}

// Puts the entries as the page's /Annots.
void set_annots(cos::CosDocument& doc, std::size_t page, std::vector<CosObject> entries) {
  // ASSERT_TRUE returns from this helper alone, which is why it must return void; after a failure
  // the calling test still runs on. The old list is replaced, not extended.
  const auto pages = annot_list_page_ids(doc);
  ASSERT_TRUE(write_page_annots(doc, (*pages)[page], std::move(entries)).has_value());
}

// Gives the dictionary an object of its own and returns the reference, for tests that need an
// indirect entry rather than an inline one.
CosObject stored(cos::CosDocument& doc, CosDictionary dict) {
  return CosObject(cos::ObjectId{doc.add_object(std::move(dict)), 0});
}

const LinkStyle kStyle{};

TEST(LinkListTest, RecordsFollowTheLinkDictionaries) {
  cos::CosDocument doc = test::new_document(3);
  const auto pages = *annot_list_page_ids(doc);
  auto with = [](CosDictionary d, std::string key, CosObject v) {
    d.set(std::move(key), std::move(v));
    return d;
  };
  CosDictionary text;
  text.set("Subtype", CosObject::new_name("Text"));
  CosDictionary uri;
  uri.set("S", CosObject::new_name("URI"));
  uri.set("URI", CosObject::new_string("https://example.org/a"));
  CosDictionary script;
  script.set("S", CosObject::new_name("JavaScript"));
  CosDictionary bs_dashed;
  bs_dashed.set("W", CosObject(1.5));
  bs_dashed.set("S", CosObject::new_name("D"));
  CosDictionary bs_zero;
  bs_zero.set("W", CosObject(0));
  // Of these eight entries five are listed. The text note, the link with a three-number /Rect and
  // the reference to the absent object 999 are left out.
  set_annots(
      doc, 0,
      {stored(doc, text),
       stored(doc, with(link_dict(nums({300, 700, 100, 650})), "Dest",
                        CosObject(CosArray{CosObject(pages[2]), CosObject::new_name("XYZ")}))),
       stored(doc, with(link_dict(nums({0, 0, 10})), "Dest", CosObject(CosArray{CosObject(0)}))),
       stored(doc, with(with(link_dict(nums({0, 0, 10, 10})), "A", CosObject(uri)), "BS", CosObject(bs_dashed))),
       stored(doc, with(with(link_dict(nums({0, 0, 10, 10})), "A", CosObject(script)), "H", CosObject::new_name("P"))),
       CosObject(with(with(link_dict(nums({0, 0, 10, 10})), "Dest", CosObject::new_name("chapter1")), "BS",
                      CosObject(bs_zero))),
       stored(doc, with(with(link_dict(nums({0, 0, 10, 10})), "Border", nums({0, 0, 2})), "C", nums({1, 0}))),
       CosObject(cos::ObjectId{999, 0})});
  const std::vector<LinkInfo> links = list_links(doc);
  ASSERT_EQ(links.size(), 5U);
  // The index is the position in /Annots, not among the links: the text note holds 0, so the first
  // link has 1.
  EXPECT_EQ(links[0].index, 1U);
  // The corners were stored as 300 700 100 650 and come back with the smaller x and y first.
  EXPECT_EQ(links[0].rect, (LinkRect{100, 650, 300, 700}));
  EXPECT_EQ(links[0].target, LinkTarget(LinkTarget::Page{2}));
  EXPECT_TRUE(links[0].object.has_value());
  // Without /BS or /Border the width is 1, so a border is drawn.
  EXPECT_EQ(links[0].style, (LinkStyle{.border = true}));
  EXPECT_EQ(links[1].target, LinkTarget(LinkTarget::Uri{"https://example.org/a"}));
  EXPECT_TRUE(links[1].style.dashed);
  EXPECT_TRUE(links[1].style.border);
  EXPECT_DOUBLE_EQ(links[1].style.width, 1.5);
  // A target that is neither a page nor a web address is reported as Other with a short text: the
  // action type, a named destination, or no action at all.
  EXPECT_EQ(links[2].target, LinkTarget(LinkTarget::Other{"JavaScript"}));
  EXPECT_EQ(links[2].style.highlight, LinkHighlight::Push);
  EXPECT_EQ(links[3].target, LinkTarget(LinkTarget::Other{"named destination"}));
  EXPECT_FALSE(links[3].object.has_value());
  // /W 0 turns the border off, yet the width reads as 1, not 0.
  EXPECT_FALSE(links[3].style.border);
  EXPECT_DOUBLE_EQ(links[3].style.width, 1);
  EXPECT_EQ(links[4].target, LinkTarget(LinkTarget::Other{"no action"}));
  EXPECT_TRUE(links[4].style.border);
  EXPECT_DOUBLE_EQ(links[4].style.width, 2);
  // /C has two numbers here, which is no valid colour, so the colour reads as blue, 0 0 1.
  EXPECT_EQ(links[4].style.color, (std::array<double, 3>{0, 0, 1}));
}

TEST(LinkListTest, DocumentWithoutPageTreeHasNoLinks) {
  cos::CosDocument doc = cos::CosDocument::create();
  // A missing page tree gives an empty list here, although annot_list_page_ids reports it as an
  // error.
  EXPECT_TRUE(list_links(doc).empty());
}

TEST(LinkEditTest, AddWritesTheLinkInItsKeyOrder) {
  cos::CosDocument doc = test::new_document(2);
  LinkStyle style;
  style.border = true;
  style.width = 20;
  style.dashed = true;
  style.underline = true;
  // The corners are reversed, the address has spaces around it and the width is 20; the stored
  // link has ordered corners, a trimmed address and a width of 12.
  const auto added = add_link(doc, 0, {100, 700, 50, 650}, LinkTarget::Uri{"  https://example.org  "}, style);
  ASSERT_TRUE(added.has_value()) << added.error().describe();
  EXPECT_EQ(*added, 0U);
  const CosDictionary dict = test::annotation(doc, 0, 0);
  std::vector<std::string> keys;
  for (const auto& entry : dict.entries()) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Subtype", "Rect", "P", "F", "BS", "C", "H", "A"}));
  const auto links = list_links(test::reload(test::save_bytes(doc)));
  ASSERT_EQ(links.size(), 1U);
  EXPECT_EQ(links[0].rect, (LinkRect{50, 650, 100, 700}));
  EXPECT_EQ(links[0].target, LinkTarget(LinkTarget::Uri{"https://example.org"}));
  EXPECT_DOUBLE_EQ(links[0].style.width, 12);
  EXPECT_TRUE(links[0].style.dashed);
  const CosDictionary* bs = dict.get("BS")->as_dictionary();
  ASSERT_NE(bs, nullptr);
  EXPECT_EQ(*bs->get("D"), CosObject(CosArray{CosObject(3)}));
}

TEST(LinkEditTest, AddRefusesBadRequestsInOrder) {
  struct Case {
    std::uint64_t page;
    LinkRect rect;
    LinkTarget target;
    std::string error;
  };
  // The checks run in the order page, area, target. The first case breaks all three and gets the
  // page error; a 2 by 2 area passes and lets the target be judged. An infinite side is refused
  // with the too-small message.
  const Case cases[] = {
      {2, {0, 0, 1, 1}, LinkTarget::Other{}, "page 2 does not exist"},
      {0, {0, 0, 1.5, 10}, LinkTarget::Other{}, "the link area is too small"},
      {0, {0, 0, std::numeric_limits<double>::infinity(), 10}, LinkTarget::Page{0}, "the link area is too small"},
      {0, {0, 0, 2, 2}, LinkTarget::Other{"x"}, "choose a page or a web address"},
      {0, {0, 0, 2, 2}, LinkTarget::Uri{"   "}, "type the web address first"},
      {0, {0, 0, 2, 2}, LinkTarget::Page{5}, "page 5 does not exist"},
  };
  for (const Case& c : cases) {
    // A new document for each case, so the empty list at the end proves that the refused call
    // itself wrote nothing.
    cos::CosDocument doc = test::new_document(2);
    const auto added = add_link(doc, c.page, c.rect, c.target, kStyle);
    ASSERT_FALSE(added.has_value()) << c.error;
    EXPECT_EQ(added.error().describe(), c.error);
    EXPECT_TRUE(list_links(doc).empty());
  }
}

TEST(LinkEditTest, BorderWidthIsClampedOrZero) {
  // Without a border the stored width is 0. With one, 0.1 is raised to 0.5 and 3 is kept;
  // AddWritesTheLinkInItsKeyOrder covers the upper end, 12.
  const std::pair<LinkStyle, double> cases[] = {
      {LinkStyle{.border = false}, 0.0},
      {LinkStyle{.width = 0.1, .border = true}, 0.5},
      {LinkStyle{.width = 3, .border = true}, 3.0},
  };
  for (const auto& [style, width] : cases) {
    cos::CosDocument doc = test::new_document();
    ASSERT_TRUE(add_link(doc, 0, {0, 0, 10, 10}, LinkTarget::Page{0}, style).has_value());
    const CosDictionary dict = test::annotation(doc, 0, 0);
    EXPECT_EQ(dict.get("BS")->as_dictionary()->get("W")->as_number(), width);
  }
}

TEST(LinkEditTest, SetPropertiesSwapsTargetAndDropsBorder) {
  cos::CosDocument doc = test::new_document(2);
  ASSERT_TRUE(add_link(doc, 0, {0, 0, 10, 10}, LinkTarget::Uri{"https://a.example"}, kStyle).has_value());
  // An argument of nullopt leaves that part alone. A page target is written as /Dest, and the /A
  // of the old web address must go so that the link doesn't carry two targets.
  ASSERT_TRUE(set_link_properties(doc, 0, 0, std::nullopt, LinkTarget::Page{1}, std::nullopt).has_value());
  CosDictionary dict = test::annotation(doc, 0, 0);
  EXPECT_FALSE(dict.contains("A"));
  EXPECT_TRUE(dict.contains("Dest"));
  EXPECT_EQ(list_links(doc)[0].target, LinkTarget(LinkTarget::Page{1}));

  const auto pages = *annot_list_page_ids(doc);
  const cos::ObjectId id = *test::annotation(doc, 0, 0).get("P")->as_reference();
  EXPECT_EQ(id, pages[0]);
  const cos::ObjectId link = *read_page_annots(doc, pages[0])[0].as_reference();
  // Puts a /Border into the link by hand. dict is a copy, so the change reaches the document
  // through replace_object. Setting a style then has to remove /Border, as the width is kept in
  // /BS.
  dict.set("Border", nums({0, 0, 1}));
  doc.replace_object(link.number, CosObject(dict));
  ASSERT_TRUE(set_link_properties(doc, 0, 0, LinkRect{5, 5, 40, 40}, std::nullopt, kStyle).has_value());
  dict = test::annotation(doc, 0, 0);
  EXPECT_FALSE(dict.contains("Border"));
  EXPECT_EQ(list_links(doc)[0].rect, (LinkRect{5, 5, 40, 40}));
  EXPECT_EQ(set_link_properties(doc, 0, 0, LinkRect{0, 0, 1, 1}, std::nullopt, std::nullopt).error().describe(),
            "the link area is too small");
}

TEST(LinkEditTest, EditAndDeleteReachOnlyIndirectLinks) {
  cos::CosDocument doc = test::new_document();
  CosDictionary text;
  text.set("Subtype", CosObject::new_name("Text"));
  // Positions count every entry of /Annots, links or not: 0 is an inline link, 1 a text note, 2
  // lies past the end.
  set_annots(doc, 0, {CosObject(link_dict(nums({0, 0, 9, 9}))), stored(doc, text)});
  const std::pair<std::uint64_t, std::string> cases[] = {
      {0, "an inline link can't be edited"},
      {1, "that annotation isn't a link"},
      {2, "there is no comment 2 on page 0"},
  };
  for (const auto& [position, message] : cases) {
    // Both calls must fail without changing anything, since the delete runs first and the edit
    // expects the same message at the same position.
    EXPECT_EQ(delete_link(doc, 0, position).error().describe(), message);
    EXPECT_EQ(set_link_properties(doc, 0, position, std::nullopt, std::nullopt, kStyle).error().describe(), message);
  }
}

TEST(LinkEditTest, DeleteTheMiddleLinkKeepsItsObject) {
  cos::CosDocument doc = test::new_document();
  // The right edges 10, 11 and 12 tell the links apart, so a rect[2] of 12 below shows that the
  // last one moved up.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(add_link(doc, 0, {0, 0, 10.0 + i, 10}, LinkTarget::Page{0}, kStyle));
  const auto pages = *annot_list_page_ids(doc);
  // Taken before the delete, as afterwards /Annots no longer names this object.
  const cos::ObjectId middle = *read_page_annots(doc, pages[0])[1].as_reference();
  ASSERT_TRUE(delete_link(doc, 0, 1).has_value());
  const auto links = list_links(doc);
  ASSERT_EQ(links.size(), 2U);
  EXPECT_DOUBLE_EQ(links[1].rect[2], 12);
  // The delete takes the entry out of /Annots; the link dictionary stays in the document under its
  // number.
  EXPECT_NE(doc.get_object(middle.number)->dictionary_of(), nullptr);
}

TEST(LinkEditTest, RemoveAllTakesInlineLinksAndKeepsOtherComments) {
  cos::CosDocument doc = test::new_document(3);
  CosDictionary text;
  text.set("Subtype", CosObject::new_name("Text"));
  const CosObject note = stored(doc, text);
  EXPECT_EQ(*remove_all_links(doc), 0U);
  ASSERT_TRUE(add_link(doc, 0, {0, 0, 10, 10}, LinkTarget::Page{0}, kStyle));
  // The lambda is called on the spot to read the current entries and append the note, because
  // set_annots replaces the whole list and would otherwise drop the first link.
  set_annots(doc, 0, [&] {
    auto entries = read_page_annots(doc, (*annot_list_page_ids(doc))[0]);
    entries.push_back(note);
    return entries;
  }());
  ASSERT_TRUE(add_link(doc, 0, {0, 0, 10, 10}, LinkTarget::Page{0}, kStyle));
  set_annots(doc, 2, {CosObject(link_dict(nums({0, 0, 9, 9})))});
  // Two links around the note on page 0 and one on page 2 make 3. The inline link goes too,
  // although delete_link refuses such a link.
  EXPECT_EQ(*remove_all_links(doc), 3U);
  const auto pages = *annot_list_page_ids(doc);
  EXPECT_EQ(read_page_annots(doc, pages[0]), std::vector<CosObject>{note});
  EXPECT_TRUE(read_page_annots(doc, pages[2]).empty());
}

TEST(WebLinksTest, PlacementsMakeOneLinkPerRectangle) {
  cos::CosDocument doc = test::new_document(3);
  const std::vector<WebLinkPlacement> placements = {
      {0, {{0, 0, 10, 10}, {0, 20, 10, 30}}, "https://a.example"},
      {2, {{5, 5, 50, 15}}, "www.b.example"},
  };
  EXPECT_EQ(*create_links_from_web_addresses(doc, {}, kStyle), 0U);
  ASSERT_EQ(*create_links_from_web_addresses(doc, placements, kStyle), 3U);
  const auto links = list_links(doc);
  ASSERT_EQ(links.size(), 3U);
  EXPECT_EQ(links[1].page, 0U);
  EXPECT_EQ(links[2].page, 2U);
  EXPECT_EQ(links[2].target, LinkTarget(LinkTarget::Uri{"www.b.example"}));

  cos::CosDocument other = test::new_document();
  const std::vector<WebLinkPlacement> low = {{0, {{0, 0, 10, 10}, {0, 0, 10, 1.5}}, "https://a.example"}};
  // The second rectangle is 1.5 high and stops the call with an error, but the link already made
  // for the first stays. A caller can't take an error to mean an unchanged document.
  EXPECT_EQ(create_links_from_web_addresses(other, low, kStyle).error().describe(), "the link area is too small");
  EXPECT_EQ(list_links(other).size(), 1U);
}

}  // namespace
}  // namespace quirelet::annot
