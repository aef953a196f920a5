/*
 * Builds small PDF files in memory, loads them and checks how a CosDocument finds, caches, edits
 * and copies its objects. PdfWriter records the offset of each object it writes, and the helpers
 * put those offsets, at times deliberately wrong ones, into a table or a cross-reference stream
 * before `loaded` parses the text. Tests then read through load_object, which reports errors, or
 * get_object, which gives null instead. Cache contents are inspected through DocumentInternals;
 * since a read can fill or empty a cache, the order of reads and size checks matters throughout.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "../src/document_internal.hpp"
#include "document_fixtures.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::cos {
namespace {

using detail::DocumentInternals;
using fixtures::kCatalog;
using fixtures::kPages;
using fixtures::load;
using testing::PdfWriter;

// Returns a marker text for any other type, so a wrong object shows up as a failed comparison and
// not as a null dereference.
std::string string_of(const ObjectRef& object) {
  const CosString* string = object->as_string();
  return string != nullptr ? std::string(string->view()) : "<not a string>";
}

// Formats an offset the way a classic table row holds it: 42 becomes 0000000042. The buffer has
// room for the ten digits and the terminator.
std::string pad10(std::size_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%010zu", value);
  return text;
}

// Points the table entry that names offset `from` at `to` instead.
void retarget(std::string& text, std::size_t from, std::size_t to) {
  // The search text includes generation 00000 and "n", so only an in-use entry of generation 0 can
  // be retargeted. The assertion leaves just this helper, not the calling test.
  const std::size_t at = text.find(pad10(from) + " 00000 n");
  ASSERT_NE(at, std::string::npos);
  // Ten digits replace ten digits, so nothing after them moves and the other recorded offsets stay
  // right.
  text.replace(at, 10, pad10(to));
}

// A failed load is recorded as a test failure, but the caller still gets an empty document and
// runs on. The error text is read only when the expectation fails.
CosDocument loaded(const std::string& text) {
  auto document = load(text);
  EXPECT_TRUE(document.has_value()) << document.error().describe();
  return document ? std::move(*document) : CosDocument();
}

// An error from the cache and an absent entry both count as not cached.
bool cached(const CosDocument& document, std::uint32_t number) {
  const auto found = DocumentInternals::object_cache(document).find(number);
  return found && found->has_value();
}

// Each case breaks the way from the index to object 3 and expects it to be found by its header all
// the same, or reported missing when no header carries its number.
TEST(LoadObject, FindsObjectsTheIndexMisplaces) {
  struct Case {
    std::string_view name;
    std::function<std::string()> file;
    std::expected<std::string, CosError> want;
  };
  const Case cases[] = {
      {"offset 7 bytes too early",
       [] {
         PdfWriter w;
         w.object(1, kCatalog);
         w.object(2, kPages);
         const std::size_t at = w.object(3, "(three)");
         w.table({1, 2, 3}, "/Size 4 /Root 1 0 R");
         // The entry for object 3 now points seven bytes before its header, while the file body is
         // unchanged.
         retarget(w.text, at, at - 7);
         return w.text;
       },
       "three"},
      {"offset of another object, two headers for ours",
       [] {
         PdfWriter w;
         w.object(1, kCatalog);
         w.object(2, kPages);
         w.object(3, "(first)");
         // The second copy is added with raw(), so the table still lists this first offset, and
         // retarget needs it to find the entry.
         const std::size_t first = w.offsets[3];
         w.raw("3 0 obj\n(second)\nendobj\n");
         w.table({1, 2, 3}, "/Size 4 /Root 1 0 R");
         // Entry 3 now leads to the header of object 2. Both headers numbered 3 are then
         // candidates, and the later one in the file is expected to win.
         retarget(w.text, first, w.offsets[2]);
         return w.text;
       },
       "second"},
      {"header with another generation",
       [] {
         PdfWriter w;
         w.object(1, kCatalog);
         w.object(2, kPages);
         w.object(3, "(three)", 5);
         w.table({1, 2, 3}, "/Size 4 /Root 1 0 R");
         // The header keeps generation 5 while the table now says 0, so the two disagree. Only
         // object 3 was written with generation 5, which makes the search text unique.
         w.text.replace(w.text.find("00005 n"), 5, "00000");
         return w.text;
       },
       "three"},
      {"no header anywhere",
       [] {
         PdfWriter w;
         w.object(1, kCatalog);
         w.object(2, kPages);
         w.object(3, "(three)");
         w.table({1, 2, 3}, "/Size 4 /Root 1 0 R");
         // Changing one digit keeps all offsets valid: entry 3 points at a proper header, but one
         // that belongs to object 4.
         w.text.replace(w.text.find("3 0 obj"), 1, "4");
         return w.text;
       },
       std::unexpected(CosError::missing_object(3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CosDocument document = loaded(c.file());
    const auto object = document.load_object(3);
    // Checked fatally, because the branches below dereference either the value or the error.
    ASSERT_EQ(object.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(string_of(*object), *c.want);
    } else {
      EXPECT_EQ(object.error(), c.want.error());
      // The same failure seen through get_object is a null object, not an error.
      EXPECT_TRUE(document.get_object(3)->is_null());
      EXPECT_FALSE(cached(document, 3));  // failures are tried afresh each time
    }
  }
}

// Catalog and page tree, object stream 9 with the given body, and index entries for 4 and 5.
std::string file_with_object_stream(std::string_view stream_body, XrefCompressed four, bool stream_in_itself = false) {
  // `four` is what the index claims about object 4 and may contradict the stream body; the entry
  // for 5 is fixed at stream 9, position 1.
  PdfWriter w;
  w.object(1, kCatalog);
  w.object(2, kPages);
  w.object(9, stream_body);
  // The row fields are number, type and the two type-dependent values. Type 2 with stream number 9
  // makes object 9 a member of itself, so loading it needs itself first.
  const auto nine =
      stream_in_itself ? PdfWriter::Row{9, 2, 9, 0} : PdfWriter::Row{9, 1, static_cast<std::uint32_t>(w.offsets[9]), 0};
  w.xref_stream(10,
                {{1, 1, static_cast<std::uint32_t>(w.offsets[1]), 0},
                 {2, 1, static_cast<std::uint32_t>(w.offsets[2]), 0},
                 {4, 2, four.stream_number, static_cast<std::uint16_t>(four.index)},
                 {5, 2, 9, 1},
                 nine},
                "/Size 11 /Root 1 0 R");
  return w.text;
}

TEST(LoadObject, ReadsObjectStreamMembers) {
  // Object 4 stands last, at position 3. An index entry naming position 2 therefore hits object 7,
  // and the right member has to be found by number.
  const std::string four_members =
      fixtures::object_stream_body({{5, "(five)"}, {6, "(six)"}, {7, "(seven)"}, {4, "(four)"}});
  const std::string without_four = fixtures::object_stream_body({{5, "(five)"}, {6, "(six)"}});
  struct Case {
    std::string_view name;
    std::string file;
    std::expected<std::string, CosError> want;
  };
  // The expected error names the object that failed, not always the one asked for: object 2 is a
  // page tree without stream data, so asking for 4 reports 2 missing. In the last case, 4 needs 9
  // and 9 needs 9, which is reported as a cycle.
  const Case cases[] = {
      {"member where the index says", file_with_object_stream(four_members, {9, 3}), "four"},
      {"member listed at another position", file_with_object_stream(four_members, {9, 2}), "four"},
      {"number missing from the header", file_with_object_stream(without_four, {9, 0}),
       std::unexpected(CosError::missing_object(4))},
      {"stream number is not a stream", file_with_object_stream(four_members, {2, 0}),
       std::unexpected(CosError::missing_object(2))},
      {"object stream compressed into itself", file_with_object_stream(four_members, {9, 3}, true),
       std::unexpected(CosError::syntax("reference cycle while loading object 9", 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CosDocument document = loaded(c.file);
    const auto object = document.load_object(4);
    // The error is read only if there is one; calling error() on a successful result is undefined.
    ASSERT_EQ(object.has_value(), c.want.has_value()) << (object ? "" : object.error().describe());
    if (c.want) {
      EXPECT_EQ(string_of(*object), *c.want);
    } else {
      EXPECT_EQ(object.error(), c.want.error()) << object.error().describe();
      EXPECT_TRUE(document.get_object(4)->is_null());
    }
  }
}

// An object stream of `count` members whose data is the header alone.
std::string header_stream(int count, std::string_view header) {
  // With /First 0 the expected member offsets equal the numbers in the header. No /Type is
  // written, and object_stream is expected to read the stream without it.
  return "<< /N " + std::to_string(count) + " /First 0 /Length " + std::to_string(header.size()) + " >>\nstream\n" +
         std::string(header) + "\nendstream";
}

TEST(ObjectStream, ReadsTheMemberHeader) {
  struct Case {
    std::string_view name;
    std::string body;
    std::vector<ObjectStreamMember> want;
  };
  // /N is only an upper bound: reading ends at the first pair that is not two integers and keeps
  // the pairs before it. Offsets are stored with /First added, so "5 0 6 2" with /First 8 gives 8
  // and 10. An object number beyond 32 bits keeps its low 32 bits: eighteen nines become
  // 2808348671.
  const Case cases[] = {
      {"N larger than the pairs",
       "<< /Type /ObjStm /N 3 /First 8 /Length 14 >>\nstream\n5 0 6 2\n(a)(b)\nendstream",
       {{5, 8}, {6, 10}}},
      {"pair that is not two integers stops",
       "<< /N 3 /First 4 /Length 10 >>\nstream\n5 0 /x 2 9\nendstream",
       {{5, 4}}},
      {"negative numbers count as zero", "<< /N 1 /First 0 /Length 5 >>\nstream\n-5 -2\nendstream", {{0, 0}}},
      {"N of zero reads nothing", "<< /N 0 /First 0 /Length 3 >>\nstream\n5 0\nendstream", {}},
      // Numbers are read as anywhere else, so "n g R" in the header is a reference and ends it.
      {"a reference at the start", header_stream(2, "5 0 R 7"), {}},
      {"an offset that starts a reference", header_stream(2, "5 0 6 R"), {}},
      {"digits then a name", header_stream(2, "5 0 6 /R"), {{5, 0}}},
      {"signs, comments and line ends", header_stream(3, "+5 0 % note\r\n6\t+2 7 4"), {{5, 0}, {6, 2}, {7, 4}}},
      {"a real ends the header", header_stream(2, "5 0 6 2.0"), {{5, 0}}},
      {"twenty digits are no integer", header_stream(2, "5 0 12345678901234567890 3"), {{5, 0}}},
      {"eighteen digits are",
       header_stream(1, "999999999999999999 0"),
       {{static_cast<std::uint32_t>(999999999999999999), 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfWriter w;
    w.object(1, kCatalog);
    w.object(2, kPages);
    w.object(9, c.body);
    w.table({1, 2, 9}, "/Size 10 /Root 1 0 R");
    const CosDocument document = loaded(w.text);
    const auto stream = document.object_stream(9);
    ASSERT_TRUE(stream.has_value()) << stream.error().describe();
    EXPECT_EQ((*stream)->members, c.want);
    // The second request is served from the cache: the very same decoded stream.
    EXPECT_EQ(document.object_stream(9)->get(), stream->get());
  }
}

// Streams `first`..`first + count - 1`, each with /Length pointing at the next object; the last
// one points at an Integer.
std::string length_chain(std::uint32_t first, std::uint32_t count) {
  PdfWriter w;
  w.object(1, kCatalog);
  w.object(2, kPages);
  std::vector<std::uint32_t> numbers{1, 2};
  for (std::uint32_t n = first; n < first + count; ++n) {
    w.object(n, "<< /Length " + std::to_string(n + 1) + " 0 R >>\nstream\nabc\nendstream");
    numbers.push_back(n);
  }
  // The value 3 is the true length of "abc", so a chain that is followed to its end gives the same
  // data as one that is cut short.
  w.object(first + count, "3");
  numbers.push_back(first + count);
  w.table(numbers, "/Size " + std::to_string(first + count + 1) + " /Root 1 0 R");
  return w.text;
}

// With 31 streams, objects 10 to 40 nest and the length object 41 is the 32nd load, which is
// allowed. With 32 streams, object 42 would be the 33rd and is refused. The outermost stream must
// load either way.
TEST(LoadObject, GuardsAgainstCyclesAndDeepNesting) {
  struct Case {
    std::string_view name;
    std::uint32_t streams;
    bool length_object_loaded;
  };
  // Each stream load resolves its length by loading the next object on the same thread.
  const Case cases[] = {
      {"31 nested stream loads reach the length object", 31, true},
      {"a 33rd nested load is refused", 32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CosDocument document = loaded(length_chain(10, c.streams));
    const auto stream = document.load_object(10);
    ASSERT_TRUE(stream.has_value()) << stream.error().describe();
    ASSERT_NE((*stream)->as_stream(), nullptr);
    // A length that could not be resolved does not fail the load; the data still comes out whole.
    EXPECT_EQ(testing::text_of((*stream)->as_stream()->raw()), "abc");
    // Must run before the next line, because get_object loads the length object itself and would
    // put it in the cache in both cases.
    EXPECT_EQ(cached(document, 10 + c.streams), c.length_object_loaded);
    EXPECT_EQ(document.get_object(10 + c.streams)->integer_value(), 3);
  }

  // The shortest cycle: a stream whose /Length refers to the stream itself.
  PdfWriter w;
  w.object(1, kCatalog);
  w.object(2, kPages);
  w.object(3, "<< /Length 3 0 R >>\nstream\nhello\nendstream");
  w.table({1, 2, 3}, "/Size 4 /Root 1 0 R");
  const CosDocument document = loaded(w.text);
  const auto own_length = document.load_object(3);
  ASSERT_TRUE(own_length.has_value()) << own_length.error().describe();
  EXPECT_EQ(testing::text_of((*own_length)->as_stream()->raw()), "hello");
  // The reference in the loaded dictionary has given way to the direct number 5, the byte count of
  // "hello".
  EXPECT_EQ((*own_length)->as_stream()->dict.get_integer("Length"), 5);
}

// Object 3 has generation 4 so that tests can tell a kept generation from a default 0. Object 6 is
// in the file but missing from the table, while /Size 7 leaves 7 as the first new number.
CosDocument three_object_file() {
  PdfWriter w;
  w.object(1, kCatalog);
  w.object(2, kPages);
  w.object(3, "(three)", 4);
  w.object(6, "(six)");
  w.table({1, 2, 3}, "/Size 7 /Root 1 0 R");
  return loaded(w.text);
}

TEST(GetObject, ReadsNullForWhatIsNotThere) {
  const CosDocument document = three_object_file();
  // Number 500 lies beyond /Size, and reading it is still no error.
  const ObjectRef beyond = document.get_object(500);
  EXPECT_TRUE(beyond->is_null());
  EXPECT_EQ(document.get_object(500), beyond);     // cached like any loaded object
  EXPECT_TRUE(document.get_object(0)->is_null());  // the free head of the table
}

TEST(Resolve, FollowsReferencesByNumber) {
  const CosDocument document = three_object_file();
  // The reference says generation 9 and the object has 4: resolving goes by number alone.
  EXPECT_EQ(string_of(document.resolve(CosObject(ObjectId{3, 9}))), "three");
  // Compares handles, so both ways must lead to the same object, not to equal copies.
  EXPECT_EQ(document.resolve(CosObject(ObjectId{3, 0})), document.get_object(3));
  const ObjectRef direct = document.resolve(CosObject::new_string("x"));
  EXPECT_EQ(string_of(direct), "x");
  EXPECT_EQ(document.root_id(), (ObjectId{1, 0}));
}

TEST(ChangeMap, RecordsEdits) {
  CosDocument document = three_object_file();
  // Object 6 does not appear, as the numbers come from the index and not from the file body.
  EXPECT_EQ(document.object_numbers(), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(document.generation_of(3), 4);

  CosDictionary added;
  added.set("Added", CosObject(true));
  const std::uint32_t number = document.add_object(std::move(added));
  EXPECT_EQ(number, 7u);
  EXPECT_EQ(document.next_number(), 8u);
  // The change map and get_object must hand out the same handle for an added object.
  const ObjectRef handle = document.changes().at(7).object;
  EXPECT_EQ(document.get_object(7), handle);
  EXPECT_EQ(document.generation_of(7), 0);

  // The return value is the earlier change, not the earlier object. Object 3 came unchanged from
  // the file, so there is none.
  const auto previous = document.replace_object(3, CosObject::new_string("replaced"));
  EXPECT_FALSE(previous.has_value());
  // A replacement keeps the generation the object had in the file.
  EXPECT_EQ(document.changes().at(3).generation, 4);
  EXPECT_EQ(string_of(document.get_object(3)), "replaced");

  // Here an earlier change exists, the replacement above, and the deletion returns it while taking
  // its place.
  const auto replaced = document.delete_object(3);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->kind, ObjectChangeKind::Replaced);
  EXPECT_EQ(document.changes().at(3).kind, ObjectChangeKind::Deleted);
  // Deleting raises the generation by one, from 4 to 5, and the second deletion below must not
  // raise it again.
  EXPECT_EQ(document.generation_of(3), 5);
  EXPECT_FALSE(document.delete_object(3).has_value());  // deleting twice changes nothing
  EXPECT_EQ(document.generation_of(3), 5);
  EXPECT_TRUE(document.get_object(3)->is_null());
  // Edits live in the change map alone; the index read from the file keeps its entry for a deleted
  // object.
  EXPECT_TRUE(document.xref().contains(3));

  // This read has to come before the deletion: it puts object 2 in the cache, which gives the last
  // check of the test something to get past.
  EXPECT_FALSE(document.get_object(2)->is_null());
  document.delete_object(2);
  // Deleted numbers leave object_numbers but stay in changed_numbers, so 2 and 3 appear only in
  // the second list.
  EXPECT_EQ(document.object_numbers(), (std::vector<std::uint32_t>{1, 7}));
  EXPECT_EQ(document.changed_numbers(), (std::vector<std::uint32_t>{2, 3, 7}));
  // The cached value read before the edit does not shadow the change map.
  EXPECT_TRUE(document.get_object(2)->is_null());
}

TEST(ChangeMap, DeletedGenerationStaysAtTheLimit) {
  CosDocument document;
  // Inserts the change directly, since reaching generation 65535 through edits would take that
  // many deletions. One more step in 16 bits would wrap to 0.
  document.insert_object_change(4, ObjectChange::replaced(65535, std::make_shared<const CosObject>()));
  document.delete_object(4);
  EXPECT_EQ(document.generation_of(4), 65535);
}

TEST(CreateDocument, BuildsCatalogAndPageTree) {
  const CosDocument document = CosDocument::create();
  EXPECT_EQ(document.version(), "1.7");
  EXPECT_EQ(document.root_id(), (ObjectId{2, 0}));
  // The single key is /Root, and the catalog behind it is object 2 because the page tree takes
  // number 1.
  EXPECT_EQ(document.trailer().size(), 1u);
  EXPECT_EQ(document.next_number(), 3u);
  EXPECT_EQ(document.decode_limit(), kMaxDocumentDecodeLimit);
  EXPECT_TRUE(document.source().empty());
  EXPECT_TRUE(document.sections().empty());
  EXPECT_EQ(document.object_numbers(), (std::vector<std::uint32_t>{1, 2}));
  // With no source file and no index, both objects exist only as changes, so the two lists are the
  // same.
  EXPECT_EQ(document.changed_numbers(), (std::vector<std::uint32_t>{1, 2}));
  const CosDictionary* pages = document.get_object(1)->as_dictionary();
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->size(), 3u);
  EXPECT_EQ(pages->entries()[0].key, "Type");
  EXPECT_EQ(pages->get_name("Type"), "Pages");
  EXPECT_EQ(pages->get("Kids")->as_array()->size(), 0u);
  EXPECT_EQ(pages->get_integer("Count"), 0);
  const CosDictionary* catalog = document.get_object(2)->as_dictionary();
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog->get_name("Type"), "Catalog");
  EXPECT_EQ(catalog->get_reference("Pages"), (ObjectId{1, 0}));
}

// A slice of a foreign buffer is copied so that a few bytes don't keep a large block alive. A
// whole buffer, or a range of the document's own file, is shared as it is.
TEST(AdoptObject, CopiesOnlySlicesOfForeignBuffers) {
  const CosDocument document = three_object_file();
  const SharedBytes foreign(testing::byte_vector("0123456789"));
  struct Case {
    std::string_view name;
    CosStream stream;
    bool keeps_buffer;
    std::string want;
  };
  // The two numbers are start and end, with the end excluded: 2 to 5 of "0123456789" is "234". An
  // inverted range or one past the end gives no data at all, not a shortened piece.
  const Case cases[] = {
      {"slice of a foreign buffer", CosStream{{}, foreign, 2, 5}, false, "234"},
      {"whole foreign buffer", CosStream{{}, foreign, 0, 10}, true, "0123456789"},
      {"slice of the document's file", CosStream{{}, document.source(), 0, 8}, true, "%PDF-1.7"},
      {"inverted range", CosStream{{}, foreign, 5, 2}, false, ""},
      {"range past the end", CosStream{{}, foreign, 5, 20}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CosObject adopted = document.adopt_object(CosObject(c.stream));
    const CosStream* stream = adopted.as_stream();
    ASSERT_NE(stream, nullptr);
    // Compares the memory block and not the bytes, which is how a copy is told from a shared
    // buffer.
    EXPECT_EQ(stream->data.same_block(c.stream.data), c.keeps_buffer);
    EXPECT_EQ(testing::text_of(stream->raw()), c.want);
    if (!c.keeps_buffer) {
      // A copied slice has a buffer of its own, so its range begins at 0 again.
      EXPECT_EQ(stream->start, 0u);
    }
  }
  EXPECT_EQ(document.adopt_object(CosObject(5)), CosObject(5));
}

// A clone shares both caches with its document, whereas a snapshot gets new ones. The edit of
// object 3 shows which copies carry the change map along.
TEST(DocumentCopies, ShareOrSeparateCaches) {
  CosDocument document = three_object_file();
  document.replace_object(3, CosObject::new_string("edited"));

  const CosDocument clone = document.clone();
  // Addresses are compared, as two empty caches would look alike.
  EXPECT_EQ(&DocumentInternals::object_cache(clone), &DocumentInternals::object_cache(document));
  EXPECT_EQ(&DocumentInternals::object_stream_cache(clone), &DocumentInternals::object_stream_cache(document));
  (void)clone.get_object(2);
  EXPECT_TRUE(cached(document, 2));  // what the clone reads, the document finds cached

  DocumentSnapshot snapshot = document.snapshot();
  EXPECT_NE(&DocumentInternals::object_cache(snapshot.document), &DocumentInternals::object_cache(document));
  EXPECT_EQ(snapshot.trimmed_stream_count, 0u);
  EXPECT_EQ(string_of(*snapshot.get_object(3)), "edited");
  EXPECT_EQ(*DocumentInternals::object_cache(snapshot.document).size(), 0u);  // changes are not cached

  // This kind of snapshot leaves the edits out, so object 3 reads as it stands in the file. The
  // requested numbers come back in the order given, not sorted.
  OriginalSnapshot original = document.original_snapshot({3, 1});
  EXPECT_TRUE(original.snapshot.document.changes().empty());
  EXPECT_EQ(original.numbers, (std::vector<std::uint32_t>{3, 1}));
  EXPECT_EQ(string_of(*original.snapshot.get_object(3)), "three");
  // Leaving the edits out of the snapshot must not drop them from the document.
  EXPECT_EQ(document.changes().size(), 1u);
}

// Catalog, page tree and `count` object streams 10000 + k, each holding the string member 20000 + k.
std::string many_object_streams(std::uint32_t count) {
  PdfWriter w;
  w.object(1, kCatalog);
  w.object(2, kPages);
  std::vector<PdfWriter::Row> rows{{1, 1, static_cast<std::uint32_t>(w.offsets[1]), 0},
                                   {2, 1, static_cast<std::uint32_t>(w.offsets[2]), 0}};
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::size_t at =
        w.object(10000 + k, fixtures::object_stream_body({{20000 + k, "(m" + std::to_string(k) + ")"}}));
    rows.push_back({10000 + k, 1, static_cast<std::uint32_t>(at), 0});
  }
  // Each member has a stream of its own, so every new member read forces one more stream to be
  // decoded. A second loop keeps the rows in ascending order of number.
  for (std::uint32_t k = 0; k < count; ++k) rows.push_back({20000 + k, 2, 10000 + k, 0});
  w.xref_stream(50000, rows, "/Size 50001 /Root 1 0 R");
  return w.text;
}

TEST(DocumentSnapshot, TrimsItsCachesWhileReading) {
  // Enough streams to pass the eviction point several times.
  constexpr std::uint32_t kStreams = 1100;
  const CosDocument document = loaded(many_object_streams(kStreams));
  DocumentSnapshot snapshot = document.snapshot();
  for (std::uint32_t k = 0; k < kStreams; ++k) {
    SCOPED_TRACE(k);
    const auto member = snapshot.get_object(20000 + k);
    ASSERT_TRUE(member.has_value()) << member.error().describe();
    EXPECT_EQ(string_of(*member), "m" + std::to_string(k));
    // Each 128th stream evicts all others but the one just read from.
    const std::size_t reads = k + 1;
    // The count climbs to 127 at read 127, falls to 1 at read 128, is 127 again at read 254 and 1
    // at read 255. After the last of the 1100 reads it is 84.
    const std::size_t streams = (reads - 1) % 127 + 1;
    EXPECT_EQ(*DocumentInternals::object_stream_cache(snapshot.document).size(), streams);
    EXPECT_EQ(snapshot.trimmed_stream_count, streams);
    // Each read caches the member and its stream object; 128 entries empty the object cache.
    EXPECT_EQ(*DocumentInternals::object_cache(snapshot.document).size(), (2 * reads) % 128);
  }
  // The stream read last survives each eviction, so it has to be present whatever the count is.
  const auto kept = DocumentInternals::object_stream_cache(snapshot.document).find(10000 + kStreams - 1);
  EXPECT_TRUE(kept && kept->has_value());
  EXPECT_EQ(*DocumentInternals::object_stream_cache(document).size(), 0u);  // the document's own caches are untouched
}

TEST(DocumentSnapshot, ReleasingObjectsKeepsObjectStreamsWithinTheBound) {
  // A walk made straight through the snapshot's document caches everything it reads; releasing
  // drops the objects and keeps the streams unless they are over the bound.
  for (const std::uint32_t streams : {10u, 1100u}) {
    SCOPED_TRACE(streams);
    const CosDocument document = loaded(many_object_streams(streams));
    DocumentSnapshot snapshot = document.snapshot();
    // Loads made on the inner document pass by the snapshot's trimming, so all 1100 streams pile
    // up here.
    for (std::uint32_t k = 0; k < streams; ++k) ASSERT_TRUE(snapshot.document.load_object(20000 + k).has_value());
    snapshot.release_objects();
    // Ten streams are under the bound of 128 and stay; 1100 are over it and all go, with none held
    // back.
    const std::size_t kept = streams < 128 ? streams : 0;
    EXPECT_EQ(*DocumentInternals::object_cache(snapshot.document).size(), 0u);
    EXPECT_EQ(*DocumentInternals::object_stream_cache(snapshot.document).size(), kept);
    EXPECT_EQ(snapshot.trimmed_stream_count, kept);
    // Reading on counts from what was kept.
    ASSERT_TRUE(snapshot.read_object(20000).has_value());
    // Object 20000 needs stream 10000. With ten streams it is still held and the count does not
    // change; after the 1100 were dropped it is decoded again and is the only one.
    EXPECT_EQ(*DocumentInternals::object_stream_cache(snapshot.document).size(), streams < 128 ? streams : 1u);
  }
}

// Catalog and page tree node in the file, and `count` pages 20000 + k, each alone in object
// stream 10000 + k.
std::string pages_in_object_streams(std::uint32_t count) {
  PdfWriter w;
  w.object(1, kCatalog);
  std::string kids;
  // The list of kids has to be complete before object 2 is written, because the page tree node
  // comes ahead of its pages in the file.
  for (std::uint32_t k = 0; k < count; ++k) kids += std::to_string(20000 + k) + " 0 R ";
  w.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  std::vector<PdfWriter::Row> rows{{1, 1, static_cast<std::uint32_t>(w.offsets[1]), 0},
                                   {2, 1, static_cast<std::uint32_t>(w.offsets[2]), 0}};
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::size_t at =
        w.object(10000 + k, fixtures::object_stream_body({{20000 + k, "<< /Type /Page /Parent 2 0 R >>"}}));
    rows.push_back({10000 + k, 1, static_cast<std::uint32_t>(at), 0});
  }
  for (std::uint32_t k = 0; k < count; ++k) rows.push_back({20000 + k, 2, 10000 + k, 0});
  w.xref_stream(50000, rows, "/Size 50001 /Root 1 0 R");
  return w.text;
}

TEST(LoadDocument, KeepsThePageTreeStreamsItDecodedWithinTheBound) {
  // Loading walks the page tree; the object streams it decoded stay for whoever reads the pages
  // next, and a snapshot can start with them, unless there are more than a reader of the whole
  // document would hold.
  for (const std::uint32_t pages : {3u, 1100u}) {
    SCOPED_TRACE(pages);
    const CosDocument document = loaded(pages_in_object_streams(pages));
    // The bound here is 1024, not the 128 at which a snapshot trims while reading. Three pages
    // leave three streams; 1100 pages leave none.
    const std::size_t kept = pages < 1024 ? pages : 0;
    EXPECT_EQ(*DocumentInternals::object_stream_cache(document).size(), kept);
    EXPECT_EQ(*DocumentInternals::object_cache(document).size(), 1u);  // the catalog, as before

    // A plain snapshot starts with no streams even if the document holds some; only
    // snapshot_with_streams takes them over.
    const DocumentSnapshot plain = document.snapshot();
    EXPECT_EQ(*DocumentInternals::object_stream_cache(plain.document).size(), 0u);
    DocumentSnapshot with_streams = document.snapshot_with_streams();
    EXPECT_EQ(*DocumentInternals::object_stream_cache(with_streams.document).size(), kept);
    // The counter must begin at the number taken over, or later trimming would count from the
    // wrong point.
    EXPECT_EQ(with_streams.trimmed_stream_count, kept);
    EXPECT_EQ(*DocumentInternals::object_cache(with_streams.document).size(), 0u);
    // The page has to be readable in both rounds, from a stream taken over or from one decoded
    // anew.
    const auto page = with_streams.read_object(20000);
    ASSERT_TRUE(page.has_value()) << page.error().describe();
    EXPECT_EQ((*page)->as_dictionary()->get_name("Type"), std::optional<std::string_view>("Page"));
  }
}

TEST(XrefTable, FindsEveryListedNumberDenseOrSparse) {
  struct Case {
    std::string_view name;
    std::vector<std::uint32_t> listed;
    std::vector<std::uint32_t> absent;
  };
  // The table uses an array while the highest number is below four times the count plus 4096,
  // otherwise it searches the map. Four numbers up to 5 stay under 4112 and get the array;
  // 4000000000 among three numbers is far over 4108. Both forms must answer alike, also for
  // neighbours of listed numbers.
  const Case cases[] = {
      {"empty", {}, {0, 1, 4294967295u}},
      {"dense", {1, 2, 3, 5}, {0, 4, 6, 4294967295u}},
      {"a high number among few", {1, 2, 4000000000u}, {3, 3999999999u, 4294967295u}},
      {"the largest number", {4294967295u}, {0, 4294967294u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XrefIndex index;
    // Each offset is derived from its number, so a lookup that returns another number's entry is
    // noticed. Widening before the addition keeps 4294967295 + 7 from wrapping.
    for (const std::uint32_t n : c.listed) index.emplace(n, XrefInFile{0, std::uint64_t{n} + 7});
    const XrefTable table(std::move(index));
    for (const std::uint32_t n : c.listed) {
      const XrefEntry* entry = table.find(n);
      ASSERT_NE(entry, nullptr) << n;
      EXPECT_EQ(std::get<XrefInFile>(*entry).offset, std::uint64_t{n} + 7);
    }
    for (const std::uint32_t n : c.absent) EXPECT_EQ(table.find(n), nullptr) << n;
    EXPECT_EQ(table.entries().size(), c.listed.size());
  }
}

TEST(DocumentSnapshot, EmptiesAnObjectCacheOverEightMebibytes) {
  // 5 << 20 is 5,242,880 bytes. One such string is under the limit of 8,388,608; two make
  // 10,485,760.
  const std::string big(5 << 20, 'x');
  const CosDocument document;
  // Two 5 MiB strings in the cache pass the bound; one does not.
  DocumentSnapshot snapshot = document.snapshot();
  // Inserting straight into the cache does not trigger the size check; the snapshot read that
  // follows does.
  ASSERT_TRUE(DocumentInternals::object_cache(snapshot.document)
                  .insert(1, std::make_shared<const CosObject>(CosObject::new_string(big))));
  (void)snapshot.get_object(9);
  // The two entries are the large string and the null that reading the absent object 9 left
  // behind.
  EXPECT_EQ(*DocumentInternals::object_cache(snapshot.document).size(), 2u);
  ASSERT_TRUE(DocumentInternals::object_cache(snapshot.document)
                  .insert(2, std::make_shared<const CosObject>(CosObject::new_string(big))));
  (void)snapshot.get_object(9);
  // Passing the limit empties the whole cache, including the null for object 9, and not just the
  // entry that went over.
  EXPECT_EQ(*DocumentInternals::object_cache(snapshot.document).size(), 0u);
}

// Wraps `inner` in arrays of one element: two levels around x give [[x]], and 0 returns it
// unchanged.
CosObject nested(int levels, CosObject inner) {
  for (int i = 0; i < levels; ++i) inner = CosObject(CosArray{std::move(inner)});
  return inner;
}

TEST(MemoryEstimate, CountsOwnedBytesToDepthFive) {
  // Stands for the document's file. Streams that point into it own no bytes and must not be
  // counted.
  const SharedBytes source(testing::byte_vector("file bytes"));
  CosDictionary dict;
  // The string adds 2 bytes wherever this dictionary is used, and the name adds none however long
  // it is.
  dict.set("S", CosObject::new_string("xy"));
  dict.set("N", CosObject::new_name("long name"));
  struct Case {
    std::string_view name;
    CosObject object;
    std::uint64_t want;
  };
  // A stream with its own buffer costs 10 bytes of data plus 2 from its dictionary, so 12; one in
  // the file costs only the 2. A string inside four arrays still counts, and a fifth array puts it
  // out of reach. An inverted range counts as 0 even though its buffer holds 3 bytes.
  const Case cases[] = {
      {"string", CosObject::new_string("abc"), 3},
      {"scalars and names", CosObject(CosArray{CosObject(1), CosObject(2.5), CosObject::new_name("x"), CosObject()}),
       0},
      {"dictionary values", CosObject(dict), 2},
      {"depth four still counted", nested(4, CosObject::new_string("abcd")), 4},
      {"depth five cut off", nested(5, CosObject::new_string("abcd")), 0},
      {"stream with its own buffer", CosObject(CosStream::make(dict, testing::byte_vector("0123456789"))), 12},
      {"stream in the file", CosObject(CosStream{dict, source, 0, 4}), 2},
      {"stream with an inverted range", CosObject(CosStream{{}, SharedBytes(testing::byte_vector("abc")), 2, 1}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(memory_estimate(c.object, source), c.want);
  }
}

TEST(ObjectCache, PoisonedLockIsReported) {
  const CosDocument document = three_object_file();
  // The exception does not leave with_map: it comes back as an error, and the cache stays marked,
  // so the later load fails as well without an exception of its own.
  const auto failed =
      DocumentInternals::object_cache(document).with_map([](ObjectCache::Map&) { throw std::runtime_error("died"); });
  EXPECT_EQ(failed.error(), CosError::lock_poisoned());
  EXPECT_EQ(document.load_object(3).error(), CosError::lock_poisoned());
  EXPECT_TRUE(document.get_object(3)->is_null());
  // A change map record never needs the cache.
  CosDocument edited = document;
  // The replacement is answered from the change map, which is why the edited copy works even with
  // a poisoned cache.
  edited.replace_object(3, CosObject(1));
  EXPECT_EQ(edited.get_object(3)->integer_value(), 1);

  (void)DocumentInternals::object_stream_cache(document).with_map(
      [](ObjectStreamCache::Map&) { throw std::bad_alloc(); });
  EXPECT_EQ(document.object_stream(3).error(), CosError::lock_poisoned());
}

TEST(LoadObject, ManyThreadsReadOneDocument) {
  const CosDocument document = loaded(many_object_streams(20));
  // Each thread writes to its own list, so the document is the only thing they share. The lists
  // are declared outside the block below and outlive the threads that refer to them.
  std::vector<std::string> seen[4];
  {
    // Leaving this block destroys the jthreads, which joins them. Without that, the checks below
    // would read lists that are still being filled.
    std::vector<std::jthread> threads;
    for (auto& out : seen) {
      threads.emplace_back([&document, &out] {
        for (int round = 0; round < 5; ++round) {
          // The first round competes to decode and cache the same 20 streams; later rounds can
          // find them cached.
          for (std::uint32_t k = 0; k < 20; ++k) out.push_back(string_of(document.get_object(20000 + k)));
        }
      });
    }
  }
  for (const auto& out : seen) {
    // Five rounds of 20 members make 100 entries, and entry i must be member i % 20: position 47
    // holds "m7".
    ASSERT_EQ(out.size(), 100u);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], "m" + std::to_string(i % 20));
  }
}

}  // namespace
}  // namespace quirelet::cos
