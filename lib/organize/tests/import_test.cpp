/*
 * Exercises the ways pages and their belongings move between documents: copy_pages, import_pages,
 * combine_files and write_page_subset, along with the merging of equal resources and the planning
 * of splits. The tests build a source in memory, plant the entries in question, run the operation
 * and inspect the raw dictionaries of the result. Copied objects get new ids, so expectations are
 * phrased through the returned page ids or found by walking from the catalog. The form tests share
 * waiting_form as their source and read the result through form_of, form_fonts and field_da.
 */
#include "quirelet/organize/import.hpp"

#include <gtest/gtest.h>

#include "organize_fixture.hpp"
#include "quirelet/organize/combine.hpp"
#include "quirelet/organize/dedupe.hpp"
#include "quirelet/organize/extract.hpp"

namespace quirelet::organize::test {
namespace {

// Stores the bytes as given and adds no Filter, so a caller that names one in `dict` must supply
// data to match if it is ever to be decoded. The new object has generation 0.
ObjectId add_stream(CosDocument& doc, CosDictionary dict, std::string_view data) {
  return {doc.add_object(CosObject(cos::CosStream::make(std::move(dict), cos::Bytes(data.begin(), data.end())))), 0};
}

// Returns a bare dictionary, not an object of the document. Two calls with the same base give
// equal dictionaries, which the tests on shared and merged fonts build on.
CosDictionary font(std::string_view base) {
  CosDictionary f;
  f.set("Type", name("Font"));
  f.set("Subtype", name("Type1"));
  f.set("BaseFont", name(base));
  return f;
}

// Four links on page 0 cover the cases: a target that is copied too, a target left behind, a named
// target and a web address. Pages 0 and 2 are copied, page 1 is not.
TEST(CopyPages, MapsLinksToCopiedPagesAndDropsTheRest) {
  CosDocument source = new_document(3);
  const ObjectId p0 = page_id(source, 0);
  const ObjectId p2 = page_id(source, 2);
  CosDictionary to_copied;
  to_copied.set("Subtype", name("Link"));
  to_copied.set("Rect", CosObject(CosArray{}));
  to_copied.set("Dest", CosObject(CosArray{CosObject(p2), name("XYZ"), CosObject(1), CosObject(2), CosObject(3)}));
  // P and StructParent tie the link to its page and to the source's structure tree. The copy must
  // point P at the new page and drop StructParent, since its number means nothing in the
  // destination.
  to_copied.set("P", CosObject(p0));
  to_copied.set("StructParent", CosObject(4));
  CosDictionary to_dropped = to_copied;
  to_dropped.set("Dest", CosObject(CosArray{CosObject(page_id(source, 1)), name("Fit")}));
  CosDictionary named = to_copied;
  // A name has meaning only through the source catalog's Dests, so the copy must carry the
  // explicit target it stands for.
  named.set("Dest", CosObject::new_string("chapter"));
  CosDictionary dests;
  dests.set("chapter", CosObject(CosArray{CosObject(p2), name("Fit")}));
  set_entry(source, *source.root_id(), "Dests", CosObject(dests));
  CosDictionary web = to_copied;
  web.remove("Dest");
  CosDictionary uri;
  uri.set("S", name("URI"));
  uri.set("URI", CosObject::new_string("https://example.org"));
  web.set("A", CosObject(uri));
  // The first three links are objects of their own and the web link sits directly in the array; in
  // the copy all four are reached by reference.
  set_entry(source, p0, "Annots",
            CosObject(CosArray{CosObject(add(source, to_copied)), CosObject(add(source, to_dropped)),
                               CosObject(add(source, named)), CosObject(web)}));
  set_entry(source, p0, "StructParents", CosObject(1));

  CosDocument destination = new_document(1);
  const auto copied = copy_pages(destination, source, {0, 2}, 0);
  ASSERT_TRUE(copied.has_value());
  // The tags tell which source page each one came from: the copies of 0 and 2 go in front of the
  // destination's own page, whose tag is also 0.
  EXPECT_EQ(tags(destination), (std::vector<std::int64_t>{0, 2, 0}));
  const CosDictionary page = dict_of(destination, copied->pages[0]);
  EXPECT_FALSE(page.contains("StructParents"));
  const CosArray annots = *page.get("Annots")->as_array();
  ASSERT_EQ(annots.size(), 4u);
  // Source page 2 was second in the list, so the link now leads to copied->pages[1]. The position
  // and zoom after the page stay as they were.
  const CosDictionary first = dict_of(destination, *annots[0].as_reference());
  EXPECT_EQ(*first.get("Dest"),
            CosObject(CosArray{CosObject(copied->pages[1]), name("XYZ"), CosObject(1), CosObject(2), CosObject(3)}));
  EXPECT_EQ(*first.get("P"), CosObject(copied->pages[0]));
  EXPECT_FALSE(first.contains("StructParent"));
  // The link to the page left behind stays on the page as an annotation but loses its Dest, which
  // would otherwise lead nowhere.
  EXPECT_FALSE(dict_of(destination, *annots[1].as_reference()).contains("Dest"));
  // The name "chapter" has become the array it stood for, so the link works without a Dests entry
  // in the destination.
  EXPECT_EQ(*dict_of(destination, *annots[2].as_reference()).get("Dest"),
            CosObject(CosArray{CosObject(copied->pages[1]), name("Fit")}));
  const CosDictionary inline_copy = dict_of(destination, *annots[3].as_reference());
  EXPECT_EQ(*destination.resolve(*inline_copy.get("A"))->dictionary_of()->get("URI"),
            CosObject::new_string("https://example.org"));
  EXPECT_EQ(copy_pages(destination, source, {3}, 0).error().describe(), "page 4 does not exist");
}

TEST(CopyPages, CarriesFieldsAndOptionalContent) {
  CosDocument source = new_document(1);
  // Both groups hold the same entries, so they must be kept apart by object and not by content.
  CosDictionary group;
  group.set("Type", name("OCG"));
  group.set("Name", CosObject::new_string("a"));
  const ObjectId on = add(source, group);
  const ObjectId off = add(source, group);
  CosDictionary properties;
  properties.set("OC1", CosObject(on));
  properties.set("OC2", CosObject(off));
  CosDictionary resources;
  resources.set("Properties", CosObject(properties));
  set_entry(source, page_id(source, 0), "Resources", CosObject(resources));
  CosDictionary config;
  // Only the second group is listed as off. The first is in neither list, which means it is shown,
  // and the merged configuration has to name it under ON.
  config.set("OFF", CosObject(CosArray{CosObject(off)}));
  CosDictionary oc;
  oc.set("D", CosObject(config));
  set_entry(source, *source.root_id(), "OCProperties", CosObject(oc));
  // The widget is a complete field by itself, but the source has no AcroForm listing it. The copy
  // must still enter it in the destination's Fields, or the field would not belong to any form
  // there.
  CosDictionary widget;
  widget.set("Type", name("Annot"));
  widget.set("Subtype", name("Widget"));
  widget.set("FT", name("Tx"));
  widget.set("T", CosObject::new_string("name"));
  set_entry(source, page_id(source, 0), "Annots", CosObject(CosArray{CosObject(add(source, widget))}));

  CosDocument destination = new_document(1);
  ASSERT_TRUE(copy_pages(destination, source, {0}, 1).has_value());
  const CosDictionary catalog = catalog_of(destination);
  const auto form = destination.resolve(*catalog.get("AcroForm"));
  EXPECT_EQ(form->dictionary_of()->get("Fields")->as_array()->size(), 1u);
  // The destination had no optional content, so the counts come from the copy alone: two groups,
  // one on and one off, both in the display order.
  const CosDictionary& merged = *catalog.get("OCProperties")->as_dictionary();
  EXPECT_EQ(merged.get("OCGs")->as_array()->size(), 2u);
  const CosDictionary& d = *merged.get("D")->as_dictionary();
  EXPECT_EQ(d.get("ON")->as_array()->size(), 1u);
  EXPECT_EQ(d.get("OFF")->as_array()->size(), 1u);
  EXPECT_EQ(d.get("Order")->as_array()->size(), 2u);
}

CosDictionary font_resources(std::initializer_list<std::pair<std::string_view, CosObject>> fonts) {
  // The fonts are set in the order given; the tests on key order depend on that.
  CosDictionary names;
  for (const auto& [key, value] : fonts) names.set(std::string(key), value);
  CosDictionary resources;
  resources.set("Font", CosObject(names));
  return resources;
}

// A one-page document whose text fields wait for the reader to draw their values: one without a
// look of its own and one with its own /DA. The form holds `fonts` as /DR and the `defaults`.
CosDocument waiting_form(std::initializer_list<std::string_view> fonts, CosDictionary defaults) {
  CosDocument doc = new_document(1);
  CosDictionary names;
  // The resource name is the first four letters of the base font: Helvetica becomes Helv and
  // Courier becomes Cour, the names the /DA strings refer to.
  for (const std::string_view base : fonts) names.set(std::string(base.substr(0, 4)), CosObject(add(doc, font(base))));
  const auto widget = [&](std::string_view field_name, std::optional<std::string_view> own_da) {
    CosDictionary w;
    w.set("Type", name("Annot"));
    w.set("Subtype", name("Widget"));
    w.set("FT", name("Tx"));
    w.set("T", CosObject::new_string(field_name));
    w.set("V", CosObject::new_string("Ada"));
    if (own_da) w.set("DA", CosObject::new_string(*own_da));
    return CosObject(add(doc, w));
  };
  // The order matters to the checks: the copied field at index 0 is "plain", which relies on the
  // form's defaults, and the one at index 1 is "styled", which has its own.
  const CosArray widgets{widget("plain", std::nullopt), widget("styled", "/Cour 9 Tf 0 g")};
  // The same references serve as the page's annotations here and as the form's Fields below, since
  // each widget is also its field.
  set_entry(doc, page_id(doc, 0), "Annots", CosObject(widgets));
  CosDictionary form = std::move(defaults);
  // Without fonts no /DR is written at all, so waiting_form({}, {}) yields a form whose single
  // entry is Fields.
  if (!names.empty()) {
    CosDictionary resources;
    resources.set("Font", CosObject(names));
    form.set("DR", CosObject(resources));
  }
  form.set("Fields", CosObject(widgets));
  set_entry(doc, *doc.root_id(), "AcroForm", CosObject(add(doc, form)));
  return doc;
}

// The entry resolved in `doc`; Null when there is none.
CosObject entry_of(const CosDocument& doc, const CosDictionary& dict, std::string_view key) {
  const CosObject* value = dict.get(key);
  return value != nullptr ? *doc.resolve(*value) : CosObject();
}

CosDictionary dictionary_entry(const CosDocument& doc, const CosDictionary& dict, std::string_view key) {
  // A missing entry and one that is no dictionary both give an empty dictionary. Lookups can
  // therefore be chained, and a broken result fails an expectation instead of dereferencing null.
  const CosObject value = entry_of(doc, dict, key);
  return value.dictionary_of() != nullptr ? *value.dictionary_of() : CosDictionary{};
}

CosDictionary form_of(const CosDocument& doc) {
  return dictionary_entry(doc, catalog_of(doc), "AcroForm");
}

CosDictionary form_fonts(const CosDocument& doc) {
  return dictionary_entry(doc, dictionary_entry(doc, form_of(doc), "DR"), "Font");
}

std::vector<std::string> keys_of(const CosDictionary& dict) {
  std::vector<std::string> keys;
  // Keys come in the dictionary's own order, so comparing with a list also checks where new names
  // were added.
  for (const auto& entry : dict.entries()) keys.push_back(entry.key);
  return keys;
}

// The copied field at `index` of the form's /Fields; empty when there is none.
CosDictionary form_field(const CosDocument& doc, std::size_t index) {
  const CosObject fields = entry_of(doc, form_of(doc), "Fields");
  const CosArray* list = fields.as_array();
  if (list == nullptr || index >= list->size() || list->at(index).as_reference() == nullptr) return {};
  return dict_of(doc, *list->at(index).as_reference());
}

// The /DA written on that field; "-" for none.
std::string field_da(const CosDocument& doc, std::size_t index) {
  const CosDictionary field = form_field(doc, index);
  const CosObject* da = field.get("DA");
  return da != nullptr && da->as_string() != nullptr ? std::string(da->as_string()->view()) : std::string("-");
}

TEST(CopyPages, CarriesWhatCopiedFieldsDrawOnFromTheForm) {
  CosDictionary defaults;
  // NeedAppearances asks the reader to draw the field values itself. It then needs the fonts, /DA
  // and alignment from the form, so losing any of these changes how the copied fields look.
  defaults.set("NeedAppearances", CosObject(true));
  defaults.set("DA", CosObject::new_string("/Helv 0 Tf 0 g"));
  defaults.set("Q", CosObject(1));
  const CosDocument source = waiting_form({"Helvetica", "Courier"}, defaults);

  // Into a document without a form: the copy's form gives the fields everything they had.
  CosDocument fresh = new_document(1);
  ASSERT_TRUE(copy_pages(fresh, source, {0}, 1).has_value());
  const CosDictionary made = form_of(fresh);
  const CosObject fields = entry_of(fresh, made, "Fields");
  ASSERT_NE(fields.as_array(), nullptr);
  EXPECT_EQ(fields.as_array()->size(), 2u);
  EXPECT_EQ(entry_of(fresh, made, "NeedAppearances"), CosObject(true));
  EXPECT_EQ(entry_of(fresh, made, "DA"), CosObject::new_string("/Helv 0 Tf 0 g"));
  EXPECT_EQ(entry_of(fresh, made, "Q"), CosObject(1));
  const CosDictionary fresh_fonts = form_fonts(fresh);
  EXPECT_EQ(keys_of(fresh_fonts), (std::vector<std::string>{"Helv", "Cour"}));
  EXPECT_EQ(dictionary_entry(fresh, fresh_fonts, "Helv").get_name("BaseFont"), "Helvetica");
  // The new form took over the source's /DA, so the field still inherits the right look and
  // nothing is written on it.
  EXPECT_EQ(field_da(fresh, 0), "-");

  // Into a form of its own: its fonts and defaults stay; the copied fields get the font names it
  // lacks, their Helvetica under a name of its own since the form's /Helv is Times, and carry
  // the default look they relied on where the form's differs.
  CosDocument owner = new_document(1);
  // One font object under two names. /Helv therefore means Times here, while the copied fields
  // mean Helvetica by it.
  const CosObject times(add(owner, font("Times-Roman")));
  CosDictionary own;
  own.set("DR", CosObject(font_resources({{"Helv", times}, {"TiRo", times}})));
  own.set("DA", CosObject::new_string("/TiRo 12 Tf 0 g"));
  // The same alignment as in the source form, so the copied field can go on inheriting it and gets
  // no Q of its own.
  own.set("Q", CosObject(1));
  own.set("Fields", CosObject(CosArray{}));
  set_entry(owner, *owner.root_id(), "AcroForm", CosObject(add(owner, own)));
  ASSERT_TRUE(copy_pages(owner, source, {0}, 1).has_value());
  const CosDictionary joined = form_of(owner);
  const CosDictionary joined_fonts = form_fonts(owner);
  // The form's own names stay first. The incoming Helvetica is added as QZHelv because Helv is
  // taken by another font, and Cour keeps its name because it was free.
  EXPECT_EQ(keys_of(joined_fonts), (std::vector<std::string>{"Helv", "TiRo", "QZHelv", "Cour"}));
  EXPECT_EQ(joined_fonts.get("Helv") != nullptr ? *joined_fonts.get("Helv") : CosObject(), times);
  EXPECT_EQ(dictionary_entry(owner, joined_fonts, "QZHelv").get_name("BaseFont"), "Helvetica");
  EXPECT_EQ(entry_of(owner, joined, "DA"), CosObject::new_string("/TiRo 12 Tf 0 g"));
  // The form had no such entry before; the copied fields still wait to be drawn, so it is added.
  EXPECT_EQ(entry_of(owner, joined, "NeedAppearances"), CosObject(true));
  // The form's default is /TiRo at 12, so the field gets the source's default written on it, with
  // Helv changed to the new name.
  EXPECT_EQ(field_da(owner, 0), "/QZHelv 0 Tf 0 g");
  EXPECT_EQ(field_da(owner, 1), "/Cour 9 Tf 0 g");
  EXPECT_FALSE(form_field(owner, 0).contains("Q"));
  EXPECT_TRUE(form_field(owner, 0).contains("V"));

  // A form that only lists its fields gives the copy nothing more.
  CosDocument bare = new_document(1);
  // The source form has no /DR, /DA or Q, so none of them may turn up as an empty or made-up
  // entry.
  ASSERT_TRUE(copy_pages(bare, waiting_form({}, {}), {0}, 0).has_value());
  EXPECT_EQ(keys_of(form_of(bare)), std::vector<std::string>{"Fields"});
}

// A font name both forms use keeps its meaning on both sides: the destination's fields go on
// naming its font, the copied fields name theirs, under a new name where the two differ.
TEST(CopyPages, CopiedFieldsKeepTheirFontsWhereBothFormsUseANameDifferently) {
  struct Case {
    std::string label;
    std::vector<std::pair<std::string, std::string>> own_fonts;  // name, BaseFont
    std::string copied_helv;                                     // the name the copy's Helvetica takes
    std::string copied_cour;
  };
  // A name is reused when both forms mean the same font by it, and otherwise gets the prefix QZ.
  // In the last row QZHelv is itself taken by Times-Bold, so a number follows and gives QZHelv2,
  // while QZCour is still free.
  const Case cases[] = {
      {"the same fonts", {{"Helv", "Helvetica"}, {"Cour", "Courier"}}, "Helv", "Cour"},
      {"Helv is another font", {{"Helv", "Times-Roman"}}, "QZHelv", "Cour"},
      {"both are, and the new name is taken",
       {{"Helv", "Times-Roman"}, {"Cour", "Symbol"}, {"QZHelv", "Times-Bold"}},
       "QZHelv2",
       "QZCour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CosDictionary defaults;
    defaults.set("DA", CosObject::new_string("/Helv 0 Tf 0 g"));
    const CosDocument source = waiting_form({"Helvetica", "Courier"}, defaults);
    CosDocument owner = new_document(1);
    CosDictionary names;
    for (const auto& [key, base] : c.own_fonts) names.set(key, CosObject(add(owner, font(base))));
    CosDictionary resources;
    resources.set("Font", CosObject(names));
    CosDictionary own;
    own.set("DR", CosObject(resources));
    // The size differs from the source's 0 in each row, so the plain field needs its own /DA even
    // where the font name is the same.
    own.set("DA", CosObject::new_string("/Helv 12 Tf 0 g"));
    own.set("Fields", CosObject(CosArray{}));
    set_entry(owner, *owner.root_id(), "AcroForm", CosObject(add(owner, own)));
    ASSERT_TRUE(copy_pages(owner, source, {0}, 1).has_value());

    const CosDictionary fonts = form_fonts(owner);
    // The destination's own names must still lead to the fonts they had before the copy.
    for (const auto& [key, base] : c.own_fonts)
      EXPECT_EQ(dictionary_entry(owner, fonts, key).get_name("BaseFont"), base);
    EXPECT_EQ(dictionary_entry(owner, fonts, c.copied_helv).get_name("BaseFont"), "Helvetica");
    EXPECT_EQ(dictionary_entry(owner, fonts, c.copied_cour).get_name("BaseFont"), "Courier");
    EXPECT_EQ(entry_of(owner, form_of(owner), "DA"), CosObject::new_string("/Helv 12 Tf 0 g"));
    // The field without a look of its own gets the source form's, with the new name.
    EXPECT_EQ(field_da(owner, 0), "/" + c.copied_helv + " 0 Tf 0 g");
    // A look the field already had is rewritten too: in the last row "/Cour 9 Tf 0 g" becomes
    // "/QZCour 9 Tf 0 g", as /Cour would now select Symbol.
    EXPECT_EQ(field_da(owner, 1), "/" + c.copied_cour + " 9 Tf 0 g");
  }
}

// The two fonts differ at first because they refer to different descriptors. They become equal
// only once d2 has been merged into d1, so a single pass over the objects would not be enough.
TEST(DedupeResources, MergesEqualResourcesAcrossPasses) {
  CosDocument doc = new_document(1);
  CosDictionary descriptor;
  descriptor.set("Type", name("FontDescriptor"));
  descriptor.set("Flags", CosObject(32));
  const ObjectId d1 = add(doc, descriptor);
  const ObjectId d2 = add(doc, descriptor);
  CosDictionary f1 = font("Helvetica");
  f1.set("FontDescriptor", CosObject(d1));
  // The same entries in another order.
  CosDictionary f2;
  f2.set("FontDescriptor", CosObject(d2));
  f2.set("BaseFont", name("Helvetica"));
  f2.set("Subtype", name("Type1"));
  f2.set("Type", name("Font"));
  const ObjectId a = add(doc, f1);
  const ObjectId b = add(doc, f2);
  CosDictionary real_font = font("Helvetica");
  // A width of 1.0 and a width of 1 count as different, so these two fonts must both remain.
  real_font.set("Widths", CosObject(CosArray{CosObject(1.0)}));
  CosDictionary int_font = font("Helvetica");
  int_font.set("Widths", CosObject(CosArray{CosObject(1)}));
  const ObjectId r = add(doc, real_font);
  const ObjectId i = add(doc, int_font);
  CosDictionary fonts;
  fonts.set("F1", CosObject(a));
  fonts.set("F2", CosObject(b));
  CosDictionary resources;
  resources.set("Font", CosObject(fonts));
  // The holder shows that references nested in a direct dictionary are followed as well: its
  // Resources and Font are not objects of their own.
  const ObjectId holder = add(doc, {});
  set_entry(doc, holder, "Resources", CosObject(resources));
  const ObjectId s1 = add_stream(doc, {}, "same");
  const ObjectId s2 = add_stream(doc, {}, "same");
  CosDictionary flate;
  flate.set("Filter", name("FlateDecode"));
  // The same bytes as the other two streams, but the Filter gives them another meaning, so this
  // one must not be merged.
  const ObjectId s3 = add_stream(doc, flate, "same");

  const std::vector<ObjectId> ids{d1, d2, a, b, r, i, holder, s1, s2, s3};
  // Three go: d2, b and s2. In each pair the one listed first stays, and references to the other
  // are pointed at it.
  EXPECT_EQ(dedupe_resources(doc, ids, false), 3u);
  EXPECT_EQ(doc.changes().at(d2.number).kind, cos::ObjectChangeKind::Deleted);
  EXPECT_EQ(doc.changes().at(b.number).kind, cos::ObjectChangeKind::Deleted);
  EXPECT_EQ(doc.changes().at(s2.number).kind, cos::ObjectChangeKind::Deleted);
  const CosDictionary rewritten = *dict_of(doc, holder).get("Resources")->as_dictionary();
  EXPECT_EQ(*rewritten.get("Font")->as_dictionary()->get("F2"), CosObject(a));
  EXPECT_NE(doc.changes().at(r.number).kind, cos::ObjectChangeKind::Deleted);
  EXPECT_NE(doc.changes().at(s3.number).kind, cos::ObjectChangeKind::Deleted);
  EXPECT_EQ(dedupe_resources(doc, {}, false), 0u);

  CosDictionary kept{};
  kept.set("Im1", CosObject(1));
  kept.set("Im2", CosObject(2));
  kept.set("Im3", CosObject(3));
  // retain_keys returns the number of entries removed, not the number kept.
  EXPECT_EQ(retain_keys(kept, {"Im2"}), 2u);
  EXPECT_EQ(kept.size(), 1u);
}

TEST(ImportPages, SharesAFontTheDocumentAlreadyHas) {
  CosDocument doc = new_document(1);
  const ObjectId existing = add(doc, font("Times-Roman"));
  CosDictionary fonts;
  fonts.set("F1", CosObject(existing));
  CosDictionary resources;
  resources.set("Font", CosObject(fonts));
  set_entry(doc, page_id(doc, 0), "Resources", CosObject(resources));
  // Cloned after the font was set, so the source holds an equal font and the import has something
  // to share.
  const CosDocument source = doc.clone();
  const auto imported = import_pages(doc, source, {0}, 1);
  ASSERT_TRUE(imported.has_value());
  const CosDictionary copy = dict_of(doc, imported->front());
  // The copied page refers to the font object that was there before, so importing did not leave a
  // second Times-Roman in use.
  EXPECT_EQ(*copy.get("Resources")->as_dictionary()->get("Font")->as_dictionary()->get("F1"), CosObject(existing));
}

TEST(CombineFiles, AppendsFilesWithABookmarkEach) {
  CosDocument a = new_document(3);
  CosDocument b = new_document(2);
  CosDictionary item;
  item.set("Title", CosObject::new_string("Inner"));
  item.set("Dest", CosObject(CosArray{CosObject(page_id(b, 1)), name("Fit")}));
  const ObjectId inner = add(b, item);
  // The outline has just a First, without Last or Count; combining must manage with following the
  // items.
  CosDictionary outlines;
  outlines.set("First", CosObject(inner));
  set_entry(b, *b.root_id(), "Outlines", CosObject(add(b, outlines)));
  CosDictionary spec;
  spec.set("Type", name("Filespec"));
  CosDictionary embedded;
  embedded.set("Names", CosObject(CosArray{CosObject::new_string("report.pdf"), CosObject(add(a, spec))}));
  CosDictionary names;
  names.set("EmbeddedFiles", CosObject(embedded));
  set_entry(a, *a.root_id(), "Names", CosObject(names));
  set_entry(b, *b.root_id(), "Names", CosObject(names));

  // nullopt takes the whole file, while an empty list takes no pages. "Empty" thus adds no page
  // and no bookmark, yet its attachment is still carried over.
  const auto combined = combine_files({{"First", a, std::nullopt}, {"Second", b, std::nullopt}, {"Empty", a, {{}}}});
  ASSERT_TRUE(combined.has_value());
  const CosDocument& doc = *combined;
  EXPECT_EQ(tags(doc), (std::vector<std::int64_t>{0, 1, 2, 0, 1}));
  const CosDictionary catalog = catalog_of(doc);
  EXPECT_EQ(catalog.get_name("PageMode"), "UseOutlines");
  const CosDictionary root = dict_of(doc, *catalog.get_reference("Outlines"));
  // Two bookmarks for three inputs, as the file without pages gets none.
  EXPECT_EQ(root.get_integer("Count"), 2);
  const CosDictionary first = dict_of(doc, *root.get_reference("First"));
  EXPECT_EQ(*first.get("Dest"), CosObject(CosArray{CosObject(page_id(doc, 0)), name("Fit")}));
  const CosDictionary second = dict_of(doc, *root.get_reference("Last"));
  // A negative count marks a closed item: "Second" hides the one bookmark it brought along.
  EXPECT_EQ(second.get_integer("Count"), -1);
  const CosDictionary copied_inner = dict_of(doc, *second.get_reference("First"));
  // Page 1 of the second file follows the three pages of the first, so it is page 4 of the result.
  EXPECT_EQ(*copied_inner.get("Dest"), CosObject(CosArray{CosObject(page_id(doc, 4)), name("Fit")}));
  const auto leaf = doc.resolve(*catalog.get("Names")->as_dictionary()->get("EmbeddedFiles"));
  const CosArray& leaf_names = *leaf->dictionary_of()->get("Names")->as_array();
  // Names and file specifications alternate, so six elements are three attachments. Names in this
  // tree must be unique, which is why the repeated ones get a number.
  ASSERT_EQ(leaf_names.size(), 6u);
  EXPECT_EQ(leaf_names[0], CosObject::new_string("report.pdf"));
  EXPECT_EQ(leaf_names[2], CosObject::new_string("report.pdf (2)"));
  EXPECT_EQ(leaf_names[4], CosObject::new_string("report.pdf (3)"));
  EXPECT_EQ(combine_files({{"x", a, {{7}}}}).error().describe(), "page 8 does not exist");
  EXPECT_EQ(tags(*combine_files({})), std::vector<std::int64_t>{});
}

TEST(WritePageSubset, KeepsOnlyTheXObjectsTheContentDraws) {
  CosDocument source = new_document(3);
  const ObjectId im1 = add_stream(source, {}, "1");
  const ObjectId im2 = add_stream(source, {}, "2");
  CosDictionary xobjects;
  xobjects.set("Im1", CosObject(im1));
  xobjects.set("Im2", CosObject(im2));
  CosDictionary resources;
  resources.set("XObject", CosObject(xobjects));
  const ObjectId shared = add(source, resources);
  // All three pages share one resources object, so what an extracted page keeps has to be worked
  // out from its content and not from the dictionary.
  for (std::size_t p = 0; p < 3; ++p) set_entry(source, page_id(source, p), "Resources", CosObject(shared));
  set_entry(source, page_id(source, 1), "Contents", CosObject(add_stream(source, {}, "q /Im1 Do Q")));
  set_entry(source, page_id(source, 2), "Contents", CosObject(add_stream(source, {}, "/Im2 Do")));
  set_entry(source, page_id(source, 0), "Contents", CosObject(add_stream(source, {}, "0 0 m")));
  CosDictionary info;
  // The title is trimmed on its way to the new document, and the blank author is left out
  // altogether.
  info.set("Title", CosObject::new_string("  Word  "));
  info.set("Author", CosObject::new_string("   "));
  source.set_trailer_entry("Info", CosObject(add(source, info)));

  const auto xobject_names = [](const CosDocument& doc) {
    const CosDictionary page = dict_of(doc, page_id(doc, 0));
    const auto res = doc.resolve(*page.get("Resources"));
    const auto xo = doc.resolve(*res->dictionary_of()->get("XObject"));
    std::vector<std::string> keys;
    for (const auto& entry : xo->dictionary_of()->entries()) keys.push_back(entry.key);
    return keys;
  };
  const auto one = write_page_subset(source, {2});
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(xobject_names(*one), (std::vector<std::string>{"Im2"}));
  const auto info_dict = one->resolve(*one->trailer().get("Info"));
  EXPECT_EQ(*info_dict->dictionary_of()->get("Title"), CosObject::new_string("Word"));
  EXPECT_FALSE(info_dict->dictionary_of()->contains("Author"));
  const auto both = write_page_subset(source, {1, 2});
  // The pages share their resources, so the names drawn by either one are kept.
  EXPECT_EQ(xobject_names(*both), (std::vector<std::string>{"Im1", "Im2"}));
  const auto undrawn = write_page_subset(source, {0});
  // Page 0 draws no XObject, and in that case the dictionary is kept whole instead of being
  // emptied.
  EXPECT_EQ(xobject_names(*undrawn), (std::vector<std::string>{"Im1", "Im2"}));
}

TEST(PlanSplitPoints, CoversEveryPage) {
  using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  // Ranges include their start and exclude their end; the last one is cut to the page count, here
  // a single page.
  EXPECT_EQ(plan_split_points(10, EveryN{3}), (Ranges{{0, 3}, {3, 6}, {6, 9}, {9, 10}}));
  // A size of zero is treated as one, since a step of zero would never advance.
  EXPECT_EQ(plan_split_points(3, EveryN{0}), (Ranges{{0, 1}, {1, 2}, {2, 3}}));
  EXPECT_EQ(plan_split_points(10, EveryN{10}), (Ranges{{0, 10}}));
  // Split points are sorted and repeats dropped. 0 and 12 are ignored because they don't fall
  // inside the ten pages, which leaves 3 and 7.
  EXPECT_EQ(plan_split_points(10, AtPages{{7, 0, 3, 3, 12}}), (Ranges{{0, 3}, {3, 7}, {7, 10}}));
  EXPECT_EQ(plan_split_points(0, EveryN{2}), Ranges{});
  // Adding the size to the second start would pass the largest 64-bit number and wrap around; the
  // last range must still end at the page count.
  EXPECT_EQ(plan_split_points(UINT64_MAX, EveryN{UINT64_MAX - 1}),
            (Ranges{{0, UINT64_MAX - 1}, {UINT64_MAX - 1, UINT64_MAX}}));
}

}  // namespace
}  // namespace quirelet::organize::test
