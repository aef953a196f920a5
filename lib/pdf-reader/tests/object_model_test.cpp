/*
 * Pins down the in-memory object model: dictionary order and lookup, typed access, deep copies,
 * stream lengths, following of references and merging of cross-reference tables. Objects are built
 * by hand and no PDF text is parsed. Many failures are compared by the full text of describe(), so
 * a change of wording breaks these tests as surely as a change of behaviour.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/pdf-reader/document.hpp"
#include "quirelet/pdf-reader/object.hpp"
#include "quirelet/pdf-reader/xref.hpp"

namespace quirelet::pdf_reader {
namespace {

// Gives the keys in the order of entries(), which is the order the tests compare.
std::vector<std::string> keys_of(const TolerantDictionary& d) {
  std::vector<std::string> keys;
  for (const auto& entry : d.entries()) keys.emplace_back(entry.key.begin(), entry.key.end());
  return keys;
}

// The values count up from 0, so each key carries the position it was first given. Keys must
// differ, or a later one would replace the value of the earlier.
TolerantDictionary dictionary_of(std::initializer_list<std::string_view> keys) {
  TolerantDictionary d;
  std::int64_t n = 0;
  for (const std::string_view key : keys) d.set(key, TolerantObject::integer(n++));
  return d;
}

// Removal does not shift the entries behind the gap but puts the last one into it: A B C D without
// A becomes D B C. Order is therefore insertion order only until something other than the last
// entry is removed.
TEST(TolerantDictionary, KeepsInsertionOrderAndRemovalMovesTheLastEntry) {
  struct Case {
    std::string_view name;
    std::string_view remove;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"remove first", "A", {"D", "B", "C"}},
      {"remove middle", "B", {"A", "D", "C"}},
      {"remove last", "D", {"A", "B", "C"}},
      {"remove absent", "E", {"A", "B", "C", "D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TolerantDictionary d = dictionary_of({"A", "B", "C", "D"});
    const auto removed = d.remove(c.remove);
    // E is the one key in the table that the dictionary does not hold.
    EXPECT_EQ(removed.has_value(), c.remove != "E");
    EXPECT_EQ(keys_of(d), c.want);
    // The entry that was moved needs its new position in the index too; a stale one would still
    // point past the end or at another key.
    for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(d.index_of(c.want[i]), i);
    EXPECT_FALSE(d.index_of(c.remove).has_value());
  }
}

TEST(TolerantDictionary, SetReplacesInPlaceAndReturnsTheOldValue) {
  TolerantDictionary d = dictionary_of({"A", "B", "C"});
  const auto old = d.set("A", TolerantObject::boolean(true));
  ASSERT_TRUE(old.has_value());
  // Zero is the value that dictionary_of gave to A, the first key.
  EXPECT_EQ(old->as_integer(), 0);
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ((*d.get("A"))->as_boolean(), true);
  EXPECT_FALSE(d.set("Z", TolerantObject::null()).has_value());
  // A new key goes to the end: A, B and C hold positions 0 to 2.
  EXPECT_EQ(d.index_of("Z"), 3u);
}

TEST(TolerantDictionary, LookupIsExactAndCaseSensitiveAtEverySize) {
  // Small dictionaries are searched in order and larger ones hashed: sizes on both sides of the
  // change, and removals that cross it.
  for (const std::size_t size : {0u, 1u, 2u, 8u, 9u, 10u, 40u}) {
    SCOPED_TRACE(size);
    TolerantDictionary d;
    for (std::size_t i = 0; i < size; ++i) d.set("Key" + std::to_string(i), TolerantObject::integer(std::int64_t(i)));
    for (std::size_t i = 0; i < size; ++i)
      EXPECT_EQ((*d.get("Key" + std::to_string(i)))->as_integer(), std::int64_t(i));
    // One differs from a stored key only in case, the other is only a prefix of the stored keys.
    EXPECT_FALSE(d.index_of("key0").has_value());
    EXPECT_FALSE(d.index_of("Key").has_value());
    // An empty dictionary has no Key0 to remove, and size - 1 below would wrap around.
    if (size == 0) continue;
    // Key0 stands first, so its removal moves the last entry to the front. The loop below looks up
    // by key, as the positions have changed.
    ASSERT_TRUE(d.remove("Key0").has_value());
    EXPECT_FALSE(d.index_of("Key0").has_value());
    for (std::size_t i = 1; i < size; ++i)
      EXPECT_EQ((*d.get("Key" + std::to_string(i)))->as_integer(), std::int64_t(i));
    EXPECT_FALSE(d.set("Key0", TolerantObject::null()).has_value());
    // After the removal size - 1 entries are left, so the key that is added again lands at that
    // index and not at its old place 0.
    EXPECT_EQ(d.index_of("Key0"), size - 1);
  }
}

TEST(TolerantDictionary, MissingKeyNamesItWithInvalidBytesReplaced) {
  const TolerantDictionary d = dictionary_of({"A"});
  // The byte 0xFF never occurs in valid UTF-8, though a key may hold any bytes.
  const std::uint8_t key[] = {'K', 0xFF, 'y'};
  const auto got = d.get(ByteView(key));
  ASSERT_FALSE(got.has_value());
  ASSERT_NE(got.error().get_if<errors::DictKey>(), nullptr);
  // The error carries printable text: the bad byte has become U+FFFD, which is the three bytes EF
  // BF BD. The key as asked for cannot be recovered from it.
  EXPECT_EQ(got.error().get_if<errors::DictKey>()->key, "K\xEF\xBF\xBDy");
  EXPECT_EQ(d.get("Root").error().describe(), "missing required dictionary key \"Root\"");
}

// Type counts only when it is a name stored directly. Otherwise the presence of Linearized gives
// that word as the type name, and if it is missing too the error names Linearized, not Type.
TEST(TolerantDictionary, TypeNameFallsBackToLinearized) {
  struct Case {
    std::string_view name;
    std::function<void(TolerantDictionary&)> fill;
    std::optional<std::string> want;  // none: DictKey "Linearized"
  };
  const Case cases[] = {
      {"type name", [](auto& d) { d.set("Type", TolerantObject::name("Page")); }, "Page"},
      {"type as string without Linearized",
       [](auto& d) { d.set("Type", TolerantObject::string({'P', 'a', 'g', 'e'})); }, std::nullopt},
      {"type as string with Linearized",
       [](auto& d) {
         d.set("Type", TolerantObject::string({'P'}));
         d.set("Linearized", TolerantObject::real(1.0f));
       },
       "Linearized"},
      {"type reference is not followed", [](auto& d) { d.set("Type", TolerantObject::reference({1, 0})); },
       std::nullopt},
      {"empty", [](auto&) {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TolerantDictionary d;
    c.fill(d);
    const auto got = d.type_name();
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(std::string(got->begin(), got->end()), *c.want);
    } else {
      EXPECT_EQ(got.error().describe(), "missing required dictionary key \"Linearized\"");
    }
  }
}

// The accessors neither convert nor look further. A stream is refused as a dictionary although it
// contains one, and a reference is refused as an integer, since there is no document at hand to
// resolve it.
TEST(TolerantObject, TypedAccessorsNameBothKinds) {
  TolerantDictionary stream_dictionary;
  const TolerantObject stream = TolerantObject::stream(TolerantStream::create(std::move(stream_dictionary), {1, 2}));
  EXPECT_EQ(stream.as_dictionary().error().describe(),
            "object has wrong type; expected type Dictionary but found type Stream");
  EXPECT_EQ(TolerantObject::reference({3, 0}).as_integer().error().describe(),
            "object has wrong type; expected type Integer but found type Reference");
  EXPECT_EQ(TolerantObject::real(1.5f).as_name().error().describe(),
            "object has wrong type; expected type Name but found type Real");
  EXPECT_EQ(TolerantObject::null().as_array().error().describe(),
            "object has wrong type; expected type Array but found type Null");
  EXPECT_EQ(TolerantObject::integer(5).as_boolean().error().describe(),
            "object has wrong type; expected type Boolean but found type Integer");
  EXPECT_EQ(TolerantObject::name("N").as_string_bytes().error().describe(),
            "object has wrong type; expected type String but found type Name");
  EXPECT_EQ(TolerantObject::array({}).as_stream().error().describe(),
            "object has wrong type; expected type Stream but found type Array");
  EXPECT_EQ(TolerantObject::string({}).as_reference().error().describe(),
            "object has wrong type; expected type Reference but found type String");
  EXPECT_EQ(TolerantObject::boolean(true).as_dictionary().error().describe(),
            "object has wrong type; expected type Dictionary but found type Boolean");
  EXPECT_EQ(TolerantObject::integer(-3).into_integer(), -3);
}

TEST(TolerantObject, CloneIsDeepAndKeepsEveryPart) {
  TolerantDictionary inner;
  inner.set("B", TolerantObject::real(0.1f));
  inner.set("A", TolerantObject::string({'x'}, StringFormat::Hexadecimal));
  // Takes a clone because `inner` itself is moved into the array below.
  TolerantStream stream = TolerantStream::create(inner.clone(), {7, 8, 9});
  // Both fields are set away from their defaults, no position and compression allowed, so that a
  // copy that forgot them would be noticed.
  stream.data_position = 42;
  stream.allows_compression = false;
  TolerantArray items;
  items.push_back(TolerantObject::dictionary(std::move(inner)));
  items.push_back(TolerantObject::stream(std::move(stream)));
  const TolerantObject original = TolerantObject::array(std::move(items));

  // The next step adds a key to the copy only. If the two shared a dictionary, C would turn up in
  // the original as well.
  TolerantObject copy = original.clone();
  (*(*copy.as_array_mut())->at(0).as_dictionary_mut())->set("C", TolerantObject::null());

  // The accessor returns a result that holds a pointer, so one star opens the result and the
  // second reaches the array.
  const auto& copied = **copy.as_array();
  EXPECT_EQ(keys_of(**copied[0].as_dictionary()), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(keys_of(**(**original.as_array())[0].as_dictionary()), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ((*(**copied[0].as_dictionary()).get("B"))->as_real(), 0.1f);
  const TolerantStream& s = **copied[1].as_stream();
  EXPECT_EQ(s.content, (Bytes{7, 8, 9}));
  EXPECT_EQ(s.data_position, 42u);
  EXPECT_FALSE(s.allows_compression);
  // Entered by create from the three content bytes; `inner` never had this key.
  EXPECT_EQ((*s.dictionary.get("Length"))->as_integer(), 3);
  // The format has come through two copies here, the clone of `inner` and the clone of the whole
  // array.
  EXPECT_EQ(std::get<TolerantString>((*s.dictionary.get("A"))->value()).format, StringFormat::Hexadecimal);
}

TEST(TolerantStream, CreateAndSetContentKeepLengthInStep) {
  TolerantDictionary d;
  // An indirect Length is replaced by a direct integer, and in place, so that Length still comes
  // before Filter afterwards.
  d.set("Length", TolerantObject::reference({9, 0}));
  d.set("Filter", TolerantObject::name("FlateDecode"));
  TolerantStream stream = TolerantStream::create(std::move(d), {1, 2, 3, 4});
  EXPECT_EQ((*stream.dictionary.get("Length"))->as_integer(), 4);
  EXPECT_EQ(keys_of(stream.dictionary), (std::vector<std::string>{"Length", "Filter"}));
  EXPECT_TRUE(stream.allows_compression);
  EXPECT_FALSE(stream.data_position.has_value());
  // Empty content sets Length to 0 and does not remove the key.
  stream.set_content({});
  EXPECT_EQ((*stream.dictionary.get("Length"))->as_integer(), 0);
}

// A document whose objects 1..n each refer to the next, the last holding `tail`.
TolerantDocument chain(std::uint32_t n, TolerantObject tail) {
  TolerantDocument doc;
  // Stops before n, so chain(1, tail) is the tail alone under 1 0. With n = 3, object 1 refers to
  // 2, 2 refers to 3, and 3 holds the tail.
  for (std::uint32_t i = 1; i < n; ++i) doc.objects.emplace(ObjectId{i, 0}, TolerantObject::reference({i + 1, 0}));
  doc.objects.emplace(ObjectId{n, 0}, std::move(tail));
  return doc;
}

TEST(TolerantDocument, DereferenceFollowsAtMost128References) {
  struct Case {
    std::string_view name;
    TolerantDocument doc;
    ObjectId start;
    std::optional<ObjectId> want_id;  // none: an error
    std::string_view want_error;
  };
  // The starting reference counts too. For 128 objects there is one step to object 1 and 127 more
  // to object 128, which is just allowed; one object more exceeds the limit. Cycles run into the
  // same limit and give the same message. When a target is missing, the error names the id that
  // was not found, 9 4, and not the one the search began with.
  Case cases[] = {
      {"128 references", chain(128, TolerantObject::integer(5)), {1, 0}, ObjectId{128, 0}, ""},
      {"129 references",
       chain(129, TolerantObject::integer(5)),
       {1, 0},
       std::nullopt,
       "dereferencing object reached limit, may indicate a reference cycle"},
      {"self reference",
       chain(1, TolerantObject::reference({1, 0})),
       {1, 0},
       std::nullopt,
       "dereferencing object reached limit, may indicate a reference cycle"},
      {"two objects in a cycle",
       chain(2, TolerantObject::reference({1, 0})),
       {1, 0},
       std::nullopt,
       "dereferencing object reached limit, may indicate a reference cycle"},
      {"missing target in the chain",
       chain(3, TolerantObject::reference({9, 4})),
       {1, 0},
       std::nullopt,
       "object ID 9 4 not found"},
      {"empty document", TolerantDocument(), {1, 0}, std::nullopt, "object ID 1 0 not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TolerantObject start = TolerantObject::reference(c.start);
    const auto got = c.doc.dereference(start);
    ASSERT_EQ(got.has_value(), c.want_id.has_value());
    if (c.want_id) {
      // The id is that of the object finally reached, not of the first one referred to.
      EXPECT_EQ(got->id, c.want_id);
      EXPECT_EQ(got->object->as_integer(), 5);
    } else {
      EXPECT_EQ(got.error().describe(), c.want_error);
    }
  }
  const TolerantDocument empty;
  const TolerantObject direct = TolerantObject::integer(3);
  const auto got = empty.dereference(direct);
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(got->id.has_value());
  // An object that is no reference comes back by address, without a copy and without an id, so the
  // argument has to outlive the result.
  EXPECT_EQ(got->object, &direct);
}

TEST(TolerantDocument, GetDictionaryNeverReturnsAStreamDictionary) {
  TolerantDocument doc;
  doc.objects.emplace(ObjectId{1, 0}, TolerantObject::stream(TolerantStream::create(TolerantDictionary(), {})));
  // An object that is itself a reference, so that get_dictionary({2, 0}) has to go on to object 3.
  doc.objects.emplace(ObjectId{2, 0}, TolerantObject::reference({3, 0}));
  doc.objects.emplace(ObjectId{3, 0}, TolerantObject::dictionary(dictionary_of({"Kids"})));
  EXPECT_EQ(doc.get_dictionary({1, 0}).error().describe(),
            "object has wrong type; expected type Dictionary but found type Stream");
  ASSERT_TRUE(doc.get_dictionary({2, 0}).has_value());
  EXPECT_TRUE((*doc.get_dictionary({2, 0}))->has("Kids"));
  EXPECT_EQ(doc.get_dictionary({4, 0}).error().describe(), "object ID 4 0 not found");

  TolerantDictionary holder;
  // Three outcomes are told apart: the key exists and resolves, the key exists but its object is
  // missing, and the key itself is missing.
  holder.set("Pages", TolerantObject::reference({2, 0}));
  holder.set("Gone", TolerantObject::reference({8, 0}));
  ASSERT_TRUE(holder.get_deref("Pages", doc).has_value());
  EXPECT_TRUE((*holder.get_deref("Pages", doc))->as_dictionary().has_value());
  EXPECT_EQ(holder.get_deref("Gone", doc).error().describe(), "object ID 8 0 not found");
  EXPECT_EQ(holder.get_deref("Nope", doc).error().describe(), "missing required dictionary key \"Nope\"");
}

// The version and the binary marker are the only fields checked here that do not start out empty
// or zero.
TEST(TolerantDocument, NewDocumentIsEmptyWithDefaults) {
  const TolerantDocument doc;
  EXPECT_EQ(doc.version, "1.4");
  EXPECT_EQ(doc.binary_marker, (Bytes{0xBB, 0xAD, 0xC0, 0xDE}));
  EXPECT_FALSE(doc.encryption_state.has_value());
  EXPECT_TRUE(doc.trailer.empty());
  EXPECT_TRUE(doc.objects.empty());
  EXPECT_TRUE(doc.xref.entries.empty());
  EXPECT_EQ(doc.xref_position, 0u);
  EXPECT_EQ(doc.max_id, 0u);
}

TEST(TolerantXref, InsertRaisesSizeAndMergeKeepsNewerEntries) {
  TolerantXref newer;
  newer.size = 3;
  // Entry 1 needs a size of only 2, and the table already says 3.
  newer.insert(1, XrefNormal{100, 0});
  EXPECT_EQ(newer.size, 3u);  // never lowered
  // The size is one more than the highest number, so entry 7 raises it to 8.
  newer.insert(7, XrefCompressed{5, 2});
  EXPECT_EQ(newer.size, 8u);
  // For the highest 32-bit number one more would wrap to 0, which would make the table look empty.
  newer.insert(4294967295u, XrefNormal{9, 0});
  EXPECT_EQ(newer.size, 4294967295u);  // saturates

  TolerantXref older;
  older.insert(1, XrefNormal{50, 0});
  older.insert(2, XrefNormal{60, 1});
  // Entry 1 is in both tables and keeps the newer offset 100. Entry 2 is only in the older one and
  // is taken over with its generation 1.
  newer.merge_older(older);
  EXPECT_EQ(newer.entries.at(1), TolerantXrefEntry(XrefNormal{100, 0}));
  EXPECT_EQ(newer.entries.at(2), TolerantXrefEntry(XrefNormal{60, 1}));
  EXPECT_EQ(newer.size, 4294967295u);
}

}  // namespace
}  // namespace quirelet::pdf_reader
