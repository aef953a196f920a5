// The two back-ends answer alike: lookups with generations, reference chains, conversion depth
// and the object-layer page walk and font resources.
#include <gtest/gtest.h>

#include <cmath>

#include "inspection_fixture.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::render {
namespace {

namespace errors = pdf_reader::errors;

// Both back-ends are built from the same bytes, so a test can put one question to each and compare
// the answers. Members are destroyed in reverse order: the two sources go first, then the tolerant
// document and the text they were built from. Keep the sources last when adding a field.
struct Sources {
  std::string pdf;
  pdf_reader::TolerantDocument tolerant_document;
  // Stays null when the object layer cannot load the file, whereas `tolerant` is set on every path
  // through `open_both`.
  std::unique_ptr<CosSource> cos;
  std::unique_ptr<TolerantSource> tolerant;
};

// The struct lives on the heap, so its members keep their addresses when it is handed to the
// caller. A failed load is recorded with EXPECT, because the ASSERT macros need a function
// returning void, and the function then carries on to return what it has.
std::unique_ptr<Sources> open_both(std::string pdf) {
  auto sources = std::make_unique<Sources>();
  // The text is moved into the struct before anything is loaded, so that the tolerant loader is
  // given the member's bytes and not those of a parameter that is gone after the return.
  sources->pdf = std::move(pdf);
  auto tolerant = pdf_reader::load_tolerant_document(testing::bytes(sources->pdf), {});
  EXPECT_TRUE(tolerant.has_value());
  if (tolerant) sources->tolerant_document = std::move(*tolerant);
  sources->tolerant = std::make_unique<TolerantSource>(sources->tolerant_document);
  auto document = cos::load_document(base::SharedBytes(testing::byte_vector(sources->pdf)), std::nullopt, 1 << 20);
  EXPECT_TRUE(document.has_value());
  if (document) {
    auto cos_source = CosSource::create(std::move(*document));
    EXPECT_TRUE(cos_source.has_value());
    if (cos_source) sources->cos = std::move(*cos_source);
  }
  return sources;
}

// `links` references in a row: one to object 4, then objects 4, 5, ... each holding the next,
// ending in a dictionary.
std::string reference_chain(int links) {
  test::DocumentSpec spec;
  // With 3 links, object 4 holds "5 0 R", object 5 holds "6 0 R" and object 6 is the dictionary.
  // With 1 link the loop adds nothing and object 4 is the dictionary itself.
  for (int i = 1; i < links; ++i) spec.objects.push_back(std::to_string(4 + i) + " 0 R");
  spec.objects.push_back("<< /End true >>");
  return test::build_document(spec);
}

TEST(StructureSource, FollowsAtMost127References) {
  // The shortest chain and the longest one allowed. For 127, the reference passed to `resolve`
  // counts as the first, objects 4 to 129 hold the other 126, and object 130 is the dictionary.
  for (const int links : {1, 127}) {
    SCOPED_TRACE(links);
    const auto sources = open_both(reference_chain(links));
    // The casts give both pointers the common base type, without which the braced list has no
    // single element type to deduce.
    for (const StructureSource* source : {static_cast<const StructureSource*>(sources->cos.get()),
                                          static_cast<const StructureSource*>(sources->tolerant.get())}) {
      const auto resolved = source->resolve(TolerantObject::reference({4, 0}));
      ASSERT_TRUE(resolved.has_value());
      EXPECT_TRUE(resolved->object->is(pdf_reader::ObjectKind::Dictionary));
    }
  }
  const auto sources = open_both(reference_chain(128));
  const auto resolved = sources->cos->resolve(TolerantObject::reference({4, 0}));
  ASSERT_FALSE(resolved.has_value());
  EXPECT_EQ(resolved.error().kind(), pdf_reader::TolerantErrorKind::ReferenceLimit);
  // Hitting the limit is an answer to this one call; it does not mark the source as failed, unlike
  // the unreadable object in the conversion test below.
  EXPECT_FALSE(sources->cos->failed());
}

TEST(StructureSource, MissingObjectsAndWrongGenerationsAreNotFound) {
  const auto sources = open_both(reference_chain(2));
  for (const StructureSource* source : {static_cast<const StructureSource*>(sources->cos.get()),
                                        static_cast<const StructureSource*>(sources->tolerant.get())}) {
    // The chain of 2 has only objects 4 and 5. So 99 is a number not in the file, while {4, 1}
    // names an existing object under another generation; the error must carry the id exactly as
    // asked.
    for (const ObjectId id : {ObjectId{99, 0}, ObjectId{4, 1}}) {
      const auto found = source->get_object(id);
      ASSERT_FALSE(found.has_value());
      const auto* payload = found.error().get_if<errors::ObjectNotFound>();
      ASSERT_NE(payload, nullptr);
      EXPECT_EQ(payload->id, id);
    }
  }
  // The object layer's value is handed out as stored; the tolerant reader follows the chain.
  EXPECT_TRUE((*sources->cos->get_object({4, 0}))->is(pdf_reader::ObjectKind::Reference));
  EXPECT_TRUE((*sources->tolerant->get_object({4, 0}))->is(pdf_reader::ObjectKind::Dictionary));
}

TEST(StructureSource, ConvertsRealsToSinglePrecisionAndRecordsUnreadableObjects) {
  test::DocumentSpec spec;
  // These become objects 4, 5 and 6: a real, something that cannot be parsed, and 99 nested
  // arrays.
  spec.objects = {"0.1", ")garbage(", std::string(99, '[') + std::string(99, ']')};
  const auto sources = open_both(test::build_document(spec));
  const auto real = sources->cos->get_object({4, 0});
  ASSERT_TRUE(real.has_value());
  // 0.1F is not equal to the double 0.1, so this exact comparison holds only for a value rounded
  // to single precision.
  EXPECT_EQ(*(*real)->as_real(), 0.1F);
  EXPECT_TRUE(sources->cos->get_object({6, 0}).has_value());
  // Checked before object 5 is touched, since the failure recorded there would hide whether the
  // real or the deep array had caused one.
  EXPECT_FALSE(sources->cos->failed());
  EXPECT_FALSE(sources->cos->get_object({5, 0}).has_value());
  EXPECT_FALSE(sources->cos->get_object({5, 0}).has_value());  // asked twice, converted once
  EXPECT_TRUE(sources->cos->failed());

  cos::CosObject nested = cos::CosArray{};
  // The innermost empty array plus 101 wrappers makes 102 levels, beyond what conversion accepts.
  for (int i = 0; i < 101; ++i) nested = cos::CosArray{std::move(nested)};
  const auto converted = convert_object(nested, 0);
  ASSERT_FALSE(converted.has_value());
  EXPECT_EQ(converted.error().kind(), pdf_reader::TolerantErrorKind::RecursionLimit);
  cos::CosDictionary outer;
  outer.set("Deep", nested);
  std::optional<TolerantError> slot;
  // The entry's result only says that there is no value; the reason comes back through `slot`.
  EXPECT_FALSE(convert_dictionary_entry(outer.entries()[0], 0, slot).has_value());
  ASSERT_TRUE(slot.has_value());
  EXPECT_EQ(slot->kind(), pdf_reader::TolerantErrorKind::RecursionLimit);
}

TEST(StructureSource, ConvertsTheEntriesAskedForAndFailsWhereTheWholeWouldFail) {
  // Nesting at the edge of the limit: 99 arrays inside an entry convert, 100 do not.
  const auto nested = [](int levels) {
    // The empty array is already level 1, so the loop adds `levels` - 1 wrappers: `nested(1)` is a
    // bare empty array, `nested(99)` has 99 levels.
    cos::CosObject value = cos::CosArray{};
    for (int i = 1; i < levels; ++i) value = cos::CosArray{std::move(value)};
    return value;
  };
  constexpr std::string_view kKeys[] = {"Subtype", "Rect"};
  struct Case {
    std::string_view name;
    int unread_nesting;  // of the entry nobody asked for
    bool converts;
  };
  const Case cases[] = {{"shallow", 1, true}, {"at the limit", 99, true}, {"past the limit", 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cos::CosDictionary annotation;
    annotation.set("Type", cos::CosObject::new_name("Annot"));
    annotation.set("Subtype", cos::CosObject::new_name("Link"));
    // Border is not among `kKeys`, yet its depth decides the outcome: picking entries must not
    // make a dictionary convert that would fail as a whole.
    annotation.set("Border", nested(c.unread_nesting));
    annotation.set("Rect", cos::CosArray{cos::CosObject(std::int64_t{1}), cos::CosObject(2.5)});
    const cos::CosObject value(annotation);
    const auto whole = convert_object(value, 0);
    const auto asked = convert_entries(value, kKeys);
    EXPECT_EQ(whole.has_value(), c.converts);
    // ASSERT here, because the lines below read either the error or the value of `asked` and need
    // to know which one it holds.
    ASSERT_EQ(asked.has_value(), c.converts);
    if (!c.converts) {
      EXPECT_EQ(asked.error().kind(), pdf_reader::TolerantErrorKind::RecursionLimit);
      continue;
    }
    const auto* dictionary = std::get_if<TolerantDictionary>(&asked->value());
    ASSERT_NE(dictionary, nullptr);
    // Type is left out as well as Border, shallow or not, since neither was asked for.
    ASSERT_EQ(dictionary->size(), 2u);
    EXPECT_EQ(base::text_view(dictionary->entries()[0].key), "Subtype");
    EXPECT_EQ(base::text_view(dictionary->entries()[1].key), "Rect");
    EXPECT_FALSE(dictionary->has("Border"));
  }
  // What is no dictionary converts whole.
  const auto array = convert_entries(cos::CosObject(cos::CosArray{cos::CosObject(std::int64_t{7})}), kKeys);
  ASSERT_TRUE(array.has_value());
  EXPECT_NE(std::get_if<pdf_reader::TolerantArray>(&array->value()), nullptr);
}

TEST(StructureSource, ListsEachListingOfAPageAndFindsInheritedFonts) {
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [3 0 R 3 0 R 4 0 R << /Type /Page >> 8 0 R 2 0 R] /Resources 5 0 R >>");
  builder.add("<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 6 0 R >> >> >>");
  builder.add("<< /Type /Page /Parent 2 0 R >>");
  builder.add("<< /Font << /F1 7 0 R /F2 7 0 R >> >>");
  builder.add("<< /Type /Font /BaseFont /Near >>");
  builder.add("<< /Type /Font /BaseFont /Far >>");
  builder.add("<< /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  // Objects are numbered in the order they were added, from 1, so an addition in the middle shifts
  // the references written above. The page written inline among the kids has no object number and
  // gets no entry in the map, which is why object 8 is page 4.
  const auto sources = open_both(builder.build("/Root 1 0 R"));
  // A kid without /Type is a page to the object layer, as it is to the engine's edits and to the
  // drawing, and a page listed twice is two pages to all of them, so inspection numbers the pages
  // as they do; the node that lists itself is not entered again.
  EXPECT_EQ(sources->cos->page_ids(), (pdf_reader::PageMap{{1, {3, 0}}, {2, {3, 0}}, {3, {4, 0}}, {4, {8, 0}}}));

  const auto base_font = [](const pdf_reader::FontMap& fonts, std::string_view key) {
    const auto found = fonts.find(testing::byte_vector(key));
    // A font that was not found reads as an empty name, so the comparison fails with a message
    // instead of dereferencing the end iterator.
    if (found == fonts.end()) return std::string();
    return testing::text_of(*(*found->second->get("BaseFont"))->as_name());
  };
  for (const StructureSource* source : {static_cast<const StructureSource*>(sources->cos.get()),
                                        static_cast<const StructureSource*>(sources->tolerant.get())}) {
    const auto fonts = source->font_ids({3, 0});
    ASSERT_TRUE(fonts.has_value());
    EXPECT_EQ(base_font(*fonts, "F1"), "Near");  // the page's own definition hides the inherited one
    // F2 is defined only in object 5, the resources of the parent node. Page 3 has a /Font
    // dictionary of its own, so fonts are inherited name by name; the nearest dictionary does not
    // replace the whole set.
    EXPECT_EQ(base_font(*fonts, "F2"), "Far");
  }
}

}  // namespace
}  // namespace quirelet::render
