/*
 * Covers the way from cross-reference entries to loaded objects: splitting object streams into
 * members, bounding where an object ends, and loading whole tables on one or more threads. Object
 * streams are built as short texts, a header of number and offset pairs followed by the members.
 * LoadFixture builds a file text with its table, and run_load passes it to load_objects and then
 * empties the collectors. Results are turned into short strings and compared, and skipped objects
 * are checked through captured log lines. Batches of members from different streams arrive in no
 * fixed order, so they are sorted before comparison.
 */
#include "quirelet/pdf-reader/object_streams.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "captured_log.hpp"
#include "quirelet/base/log.hpp"
#include "quirelet/base/parallel_for.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

using quirelet::testing::byte_vector;

using base::LogLevel;
using testing::CapturedLog;

// The targets that messages are captured under. They have to equal the ones used for logging, or
// the lists of messages come back empty.
constexpr std::string_view kReader = "Kavine::reader";
constexpr std::string_view kObjectStream = "Kavine::object_stream";

// How many of `lines` begin with `prefix`.
std::size_t count_starting(const std::vector<std::string>& lines, std::string_view prefix) {
  return static_cast<std::size_t>(
      std::ranges::count_if(lines, [&](const std::string& line) { return line.starts_with(prefix); }));
}

// Mind the order of the two numbers: `first` is the byte at which the members begin, `n` the
// number of pairs the dictionary claims. Both are signed and unchecked, so that tests can pass
// negative or huge ones. No Filter is set, so the content is read as it stands.
TolerantStream object_stream(std::string_view content, std::int64_t first, std::int64_t n) {
  TolerantDictionary dictionary;
  dictionary.set("Type", TolerantObject::name("ObjStm"));
  dictionary.set("N", TolerantObject::integer(n));
  dictionary.set("First", TolerantObject::integer(first));
  return TolerantStream::create(std::move(dictionary), byte_vector(content));
}

// Generations are left out here; the test checks separately that they are 0. A member that is no
// integer shows its type name instead of a value.
std::string describe_members(const ObjectStreamMembers& members) {
  std::string out;
  for (const auto& [id, object] : members) {
    if (!out.empty()) out += ' ';
    out += std::to_string(id.number) + "=";
    if (const auto value = object.as_integer()) {
      out += std::to_string(*value);
    } else {
      out += object.type_name();
    }
  }
  return out;
}

TEST(ParseObjectStream, ReadsMembersByTheHeaderTokens) {
  struct Case {
    std::string_view name;
    std::string_view content;
    // Member offsets count from here. In "10 0 11 2 5 6" byte 9 is the space before the 5, so
    // offset 0 reads 5 and offset 2, byte 11, reads 6; white space ahead of a member is skipped.
    std::int64_t first;
    // Twice this number is held against the count of header tokens. Two pairs give 4 tokens, so 3
    // is reported, and so is 2 when a fifth token stands alone. A mismatch only warns and the
    // pairs found are still read. The largest value used is 2^62, whose double no longer fits in
    // 64 signed bits.
    std::int64_t n;
    std::string_view members;
    std::string_view warning;  // empty: none expected
  };
  // A pair whose number cannot be read is dropped without a warning, yet still counts towards N.
  // That applies to x, to -1 and to 4294967296, which is one more than 32 bits can hold, while +7
  // is read as 7. In the case with a repeated number the second pair replaces the first. String
  // literals are split after some hex escapes because a digit following directly would be read as
  // part of the escape.
  const Case cases[] = {
      {"two members", "10 0 11 2 5 6", 9, 2, "10=5 11=6", ""},
      {"N says 3 for 2 pairs", "10 0 11 2 5 6", 9, 3, "10=5 11=6",
       "object stream: the object stream dictionary specifies a wrong number of objects"},
      {"lone last token ignored", "10 0 11 2 12 5 6", 12, 2, "10=5 11=6",
       "object stream: the object stream dictionary specifies a wrong number of objects"},
      {"offset at the end of the data", "10 0 11 2 5", 9, 2, "10=5", "out-of-bounds offset in object stream"},
      {"offset at trailing spaces", "10 0 11 2 5   ", 9, 2, "10=5", "only whitespace after offset in object stream"},
      {"token without value skipped", "10 0 x 2 12 2 5 6", 13, 3, "10=5 12=6", ""},
      {"negative and oversized numbers carry no value", "-1 0 4294967296 0 +7 0 5", 22, 3, "7=5", ""},
      {"later pair wins", "10 0 10 2 5 6", 9, 2, "10=6", ""},
      {"unparsable member skipped silently", "10 0 11 2 5 )", 9, 2, "10=5", ""},
      {"unicode white space separates",
       "10\xC2\xA0"
       "0\xE3\x80\x80"
       "11 2 5 6",
       12, 2, "10=5 11=6", ""},
      {"empty data has no members", "", 0, 5, "", ""},
      {"negative N only warned about", "10 0 5", 5, -1, "10=5",
       "object stream: the object stream dictionary specifies a wrong number of objects"},
      {"N too large to double only warned about", "10 0 5", 5, 4611686018427387904, "10=5",
       "object stream: the object stream dictionary specifies a wrong number of objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew for each case and before the parse, so that only the messages of this case are
    // seen.
    const CapturedLog log;
    const auto members = parse_object_stream(object_stream(c.content, c.first, c.n), std::nullopt);
    ASSERT_TRUE(members.has_value()) << members.error().describe();
    EXPECT_EQ(describe_members(*members), c.members);
    // Objects in object streams have no generation of their own; it is 0 by definition.
    for (const auto& [id, object] : *members) EXPECT_EQ(id.generation, 0);
    const auto warnings = log.messages(kObjectStream, LogLevel::Warn);
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty());
    } else {
      EXPECT_EQ(warnings, std::vector<std::string>{std::string(c.warning)});
    }
  }
}

TEST(ParseObjectStream, NamesWhatMakesTheStreamUnusable) {
  struct Case {
    std::string_view name;
    TolerantStream stream;
    std::string_view debug;
  };
  // These streams need a change to their dictionary after they are built, so they are prepared
  // here and moved into the table.
  TolerantStream no_first = object_stream("1 0 5", 4, 1);
  (void)no_first.dictionary.remove("First");
  TolerantStream real_first = object_stream("1 0 5", 4, 1);
  real_first.dictionary.set("First", TolerantObject::real(4.0f));
  TolerantStream no_n = object_stream("1 0 5", 4, 1);
  (void)no_n.dictionary.remove("N");
  TolerantStream bad_filter = object_stream("1 0 5", 4, 1);
  bad_filter.dictionary.set("Filter", TolerantObject::name("Bogus"));
  // The data of the plain cases is 5 bytes, so First 6 lies past it. The header is checked as
  // UTF-8 up to First: E2 82 starts a three-byte character that is cut off, reported at index 4
  // where it begins, while FF can never start one and is reported at index 2.
  Case cases[] = {
      {"First missing", std::move(no_first), "DictKey(\"First\")"},
      {"First not an integer", std::move(real_first), "ObjectType { expected: \"Integer\", found: \"Real\" }"},
      {"First negative", object_stream("1 0 5", -1, 1), "NumericCast(\"number too small to fit in target type\")"},
      {"First past the data", object_stream("1 0 5", 6, 1), "InvalidOffset(6)"},
      {"header not UTF-8, cut short", object_stream("1 0 \xE2\x82", 6, 1),
       "InvalidObjectStream(\"incomplete utf-8 byte sequence from index 4\")"},
      {"header not UTF-8, bad byte",
       object_stream("1 \xFF"
                     "0 5",
                     5, 1),
       "InvalidObjectStream(\"invalid utf-8 sequence of 1 bytes from index 2\")"},
      {"N missing", std::move(no_n), "DictKey(\"N\")"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto members = parse_object_stream(c.stream, std::nullopt);
    ASSERT_FALSE(members.has_value());
    EXPECT_EQ(members.error().debug(), c.debug);
  }
  // Kept out of the table because only the kind of this error is compared, not its text.
  const auto undecodable = parse_object_stream(bad_filter, std::nullopt);
  ASSERT_FALSE(undecodable.has_value());
  EXPECT_EQ(undecodable.error().kind(), TolerantErrorKind::Unimplemented);
}

TEST(ParseObjectStream, ALargeStreamGivesEveryMemberWhateverTheThreads) {
  // Several hundred kilobytes of members, so that they are shared out in runs; the first
  // number comes back at the end, whose later member must still win.
  constexpr std::uint32_t kMembers = 6000;
  std::string header;
  std::string body;
  std::string want;
  const std::string padding(60, ' ');
  // Runs up to and including kMembers, which makes 6001 pairs; the extra one uses number 1 again.
  for (std::uint32_t pair = 0; pair <= kMembers; ++pair) {
    const std::uint32_t number = pair == kMembers ? 1 : pair + 1;
    // The offset is the size of the body before this member is added, so header and body have to
    // grow in this order.
    header += std::to_string(number) + " " + std::to_string(body.size()) + " ";
    // The value is seven times the number. The last pair adds 1, so that the two members numbered
    // 1 differ, 7 against 8, and it shows which one was kept.
    body += std::to_string(number * 7 + (pair == kMembers ? 1 : 0)) + padding;
    // Number 1 is left out at both ends of the loop, since its value is decided only by the last
    // pair; it is put in front afterwards.
    if (pair > 0 && pair < kMembers) want += " " + std::to_string(number) + "=" + std::to_string(number * 7);
  }
  want = "1=8" + want;
  // N counts the repeated pair as well, so the header agrees with it.
  const TolerantStream stream = object_stream(header + body, static_cast<std::int64_t>(header.size()), kMembers + 1);
  for (const std::size_t threads : {1UL, 3UL, 8UL}) {
    SCOPED_TRACE(threads);
    // Holds for this round of the loop only; the next round sets its own limit.
    const base::ParallelismLimit limit(threads);
    const auto members = parse_object_stream(stream, std::nullopt);
    ASSERT_TRUE(members.has_value()) << members.error().describe();
    // One fewer than the pairs, as the two members numbered 1 become one.
    EXPECT_EQ(members->size(), kMembers);
    EXPECT_EQ(describe_members(*members), want);
  }
}

TEST(ParseObjectStream, DecodeLimitRefusesOversizedContent) {
  // The content is 13 bytes long. A limit of exactly that size is accepted and 12 is refused, even
  // though no filter has to be undone.
  const TolerantStream stream = object_stream("10 0 11 2 5 6", 9, 2);
  EXPECT_TRUE(parse_object_stream(stream, 13).has_value());
  const auto refused = parse_object_stream(stream, 12);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind(), TolerantErrorKind::Decompress);
}

TEST(ObjectEndBound, StopsAtTheNextObjectTheXrefOrTheFile) {
  // In ascending order, as run_load also prepares them.
  const std::vector<std::size_t> offsets{10, 50, 90};
  struct Case {
    std::string_view name;
    std::size_t offset, xref, length, want;
  };
  // The end is the smallest of the next offset, the xref position and the file length, where the
  // xref counts only if it lies after the object. For offset 50 with the next object at 90 and the
  // xref at 70 the end is 70; for offset 90 an xref at 60 is ignored. For an offset past the file
  // the bound is the file length, so it can be lower than the offset itself.
  const Case cases[] = {
      {"next object", 10, 0, 200, 50},
      {"next object before xref", 10, 70, 200, 50},
      {"xref before next object", 50, 70, 200, 70},
      {"last object before xref", 90, 150, 200, 150},
      {"last object after xref", 90, 60, 200, 200},
      {"no bound from xref 0", 90, 0, 200, 200},
      {"file shorter than next", 10, 0, 30, 30},
      {"offset past the file", 300, 0, 200, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(object_end_bound(offsets, c.offset, c.xref, c.length), c.want);
  }
}

// A file of objects laid out one after another, with the entries and offsets a loader
// would hand to `load_objects`.
struct LoadFixture {
  // The header takes 9 bytes, so the first object added starts at offset 9.
  std::string text = "%PDF-1.7\n";
  TolerantXref xref;
  // If this stays empty, run_load works the offsets out from the table.
  std::vector<std::size_t> offsets;

  // Appends the text but makes no table entry. Tests pass the returned offset to entry(), and may
  // do so under another number than the object's own header gives.
  std::size_t add(std::string_view object) {
    const std::size_t offset = text.size();
    text += object;
    text += '\n';
    return offset;
  }
  void entry(std::uint32_t number, std::size_t offset) {
    xref.insert(number, XrefNormal{static_cast<std::uint32_t>(offset), 0});
  }
  // The second field stays 0 for every member, as the members here are found by the numbers in the
  // header of their stream.
  void compressed(std::uint32_t number, std::uint32_t container) { xref.insert(number, XrefCompressed{container, 0}); }
};

// What one load leaves behind. `objects` follows the order of the table; the lists of members and
// pending lengths are filled by several threads and have no fixed order as a whole.
struct LoadRun {
  std::vector<LoadedObject> objects;
  std::vector<LoadedObject> stream_members;
  std::vector<ObjectId> pending_lengths;
  std::optional<TolerantError> first_error;
};

LoadRun run_load(const LoadFixture& fixture, TolerantLoadOptions options = {}, bool encrypted = false) {
  const auto file = quirelet::testing::bytes(fixture.text);
  TolerantReader reader(file, std::move(options));
  // The table is put into the reader by hand, so the load is tested without any parsing of a
  // cross-reference section.
  reader.document.xref = fixture.xref;
  reader.object_offsets = fixture.offsets;
  if (reader.object_offsets.empty()) {
    for (const auto& [number, entry] : fixture.xref.entries) {
      if (const auto* normal = std::get_if<XrefNormal>(&entry)) reader.object_offsets.push_back(normal->offset);
    }
    // The bound of an object is found from the next higher offset, so the list is sorted and has
    // each offset once, even if two entries share one.
    std::ranges::sort(reader.object_offsets);
    const auto [first, last] = std::ranges::unique(reader.object_offsets);
    reader.object_offsets.erase(first, last);
  }
  const auto items = object_load_items(reader.document.xref);
  const auto members = compressed_members(reader.document.xref);
  // Takes its offsets and filter from the reader, which has been completely set up by now.
  const ObjectLoadContext context{reader, reader.object_offsets, members, reader.options.object_filter, encrypted};
  ObjectLoadCollectors collectors;
  LoadRun run;
  run.objects = load_objects(items, context, collectors);
  // The collectors are filled while load_objects runs, so they may be emptied only after it has
  // returned.
  run.stream_members = collectors.take_stream_members();
  run.pending_lengths = collectors.take_pending_lengths();
  run.first_error = collectors.take_first_error();
  return run;
}

std::string ids_of(const std::vector<LoadedObject>& objects) {
  std::string out;
  for (const auto& [id, object] : objects) {
    if (!out.empty()) out += ' ';
    out += std::to_string(id.number) + "." + std::to_string(id.generation);
    // Objects that are no integers appear with their id alone, such as 7.0 for a stream.
    if (const auto value = object.as_integer()) out += "=" + std::to_string(*value);
  }
  return out;
}

TEST(LoadObjects, LoadsEntriesAndLogsWhatItSkips) {
  {
    SCOPED_TRACE("only entry past the end of the file");
    LoadFixture fixture;
    fixture.entry(1, 5000);
    const CapturedLog log;
    const LoadRun run = run_load(fixture);
    EXPECT_TRUE(run.objects.empty());
    // Outside strict mode a failed object is only logged; the strict run below returns the same
    // failure as first_error.
    EXPECT_FALSE(run.first_error);
    EXPECT_EQ(log.messages(kReader, LogLevel::Error),
              std::vector<std::string>{"Object load error at offset 5000: InvalidOffset(5000)"});

    TolerantLoadOptions strict;
    strict.strict = true;
    const LoadRun strict_run = run_load(fixture, std::move(strict));
    ASSERT_TRUE(strict_run.first_error);
    EXPECT_EQ(strict_run.first_error->debug(), "InvalidOffset(5000)");
  }
  {
    SCOPED_TRACE("object keeps the number of its own header");
    LoadFixture fixture;
    // Entered as object 1 while the text says 7; the header wins.
    fixture.entry(1, fixture.add("7 0 obj 42 endobj"));
    EXPECT_EQ(ids_of(run_load(fixture).objects), "7.0=42");
  }
  {
    SCOPED_TRACE("two entries with the same header give both, in entry order");
    LoadFixture fixture;
    // Entry 2 is made first and stands earlier in the file, but the result follows the entry
    // numbers: entry 1 with value 2 comes before entry 2 with value 1.
    fixture.entry(2, fixture.add("5 0 obj 1 endobj"));
    fixture.entry(1, fixture.add("5 0 obj 2 endobj"));
    EXPECT_EQ(ids_of(run_load(fixture).objects), "5.0=2 5.0=1");
  }
  {
    SCOPED_TRACE("unreadable object is skipped with an error line, encrypted with a warning");
    LoadFixture fixture;
    fixture.entry(1, fixture.add("1 0 obj 11 endobj"));
    // The first object starts at 9 and takes 17 bytes and a line break, so this one starts at 9 +
    // 18 = 27, the offset in the messages.
    fixture.entry(2, fixture.add("garbage"));
    const CapturedLog log;
    EXPECT_EQ(ids_of(run_load(fixture).objects), "1.0=11");
    EXPECT_EQ(log.messages(kReader, LogLevel::Error),
              std::vector<std::string>{"Object load error at offset 27: IndirectObject { offset: 27 }"});
    TolerantLoadOptions strict;
    strict.strict = true;
    // Encryption outweighs strict mode here: the object is skipped with a warning and no error is
    // returned. Both runs write to the same log, but at different levels.
    const LoadRun encrypted = run_load(fixture, std::move(strict), true);
    EXPECT_FALSE(encrypted.first_error);
    EXPECT_EQ(ids_of(encrypted.objects), "1.0=11");
    EXPECT_EQ(log.messages(kReader, LogLevel::Warn),
              std::vector<std::string>{"Skipping encrypted object at offset 27: IndirectObject { offset: 27 }"});
  }
}

TEST(LoadObjects, OpensObjectStreamsIntoTheSideResults) {
  LoadFixture fixture;
  // Object 4 is also written directly; object 6 belongs to object stream 8 by the table.
  const std::string members = "4 0 5 3 6 6 40 50 60";
  fixture.entry(3, fixture.add("3 0 obj << /Type /ObjStm /N 3 /First 12 /Length " + std::to_string(members.size()) +
                               " >> stream\n" + members + "\nendstream endobj"));
  fixture.entry(4, fixture.add("4 0 obj 44 endobj"));
  fixture.compressed(5, 3);
  fixture.compressed(6, 8);
  fixture.entry(7, fixture.add("7 0 obj << /Length 99 >> stream\nabc\nendstream endobj"));
  fixture.entry(9, fixture.add("9 0 obj << /Length 0 >> stream\n\nendstream endobj"));
  fixture.entry(10, fixture.add("10 0 obj << /Length 12 0 R >> stream\nabc\nendstream endobj"));
  const CapturedLog log;
  LoadRun run = run_load(fixture);
  EXPECT_EQ(ids_of(run.objects), "3.0 4.0=44 7.0 9.0 10.0");
  // Member 4 is handed out although the table has a direct object 4, so both versions come back,
  // in separate lists. Member 6 is dropped because the table places it in stream 8 and not in
  // stream 3.
  EXPECT_EQ(ids_of(run.stream_members), "4.0=40 5.0=50");
  // Length 0 and an unresolvable Length both leave the content empty for the loader to fill.
  // Threads append them as they finish, in no fixed order.
  std::vector<ObjectId> pending = run.pending_lengths;
  std::ranges::sort(pending);
  EXPECT_EQ(pending, (std::vector<ObjectId>{{9, 0}, {10, 0}}));
  // Object 10 has the highest number and is therefore last.
  const auto& deferred = std::get<TolerantStream>(run.objects.back().second.value());
  ASSERT_TRUE(deferred.data_position);
  // The position counts from the start of the file, so the content can be fetched later once its
  // length is known.
  EXPECT_EQ(fixture.text.substr(*deferred.data_position, 3), "abc");
}

TEST(LoadObjects, DropsAnObjectStreamThatCannotBeOpened) {
  LoadFixture fixture;
  // The filter name is unknown, so the members cannot be read.
  fixture.entry(3, fixture.add("3 0 obj << /Type /ObjStm /N 1 /First 4 /Filter /Bogus /Length 5 >> stream\n1 0 5"
                               "\nendstream endobj"));
  fixture.entry(4, fixture.add("4 0 obj 44 endobj"));
  const CapturedLog log;
  const LoadRun run = run_load(fixture);
  // The container is left out as well, not only its members, while the direct object next to it is
  // loaded as usual.
  EXPECT_EQ(ids_of(run.objects), "4.0=44");
  EXPECT_TRUE(run.stream_members.empty());
  EXPECT_EQ(
      count_starting(log.messages(kReader, LogLevel::Error), "Object stream load error for (3, 0): Unimplemented"), 1u);

  TolerantLoadOptions strict;
  strict.strict = true;
  const LoadRun strict_run = run_load(fixture, std::move(strict));
  ASSERT_TRUE(strict_run.first_error);
  EXPECT_EQ(strict_run.first_error->kind(), TolerantErrorKind::Unimplemented);
}

TEST(LoadObjects, FilterDropsOrKeepsObjects) {
  LoadFixture fixture;
  fixture.entry(3, fixture.add("3 0 obj << /Type /ObjStm /N 1 /First 4 /Length 6 >> stream\n5 0 50\nendstream endobj"));
  fixture.entry(4, fixture.add("4 0 obj 44 endobj"));
  {
    SCOPED_TRACE("nothing kept: no table, object streams never opened");
    TolerantLoadOptions options;
    std::atomic<int> calls{0};  // the filter runs on the pool's threads
    // An empty result drops the object.
    options.object_filter = [&calls](std::uint32_t, std::uint16_t, TolerantObject&) {
      ++calls;
      return std::optional<std::pair<ObjectId, TolerantObject>>();
    };
    const LoadRun run = run_load(fixture, std::move(options));
    EXPECT_TRUE(run.objects.empty());
    EXPECT_TRUE(run.stream_members.empty());
    // Asked once for object 3 and once for object 4. Member 5 is never offered, because its stream
    // was dropped before it was opened.
    EXPECT_EQ(calls, 2);
  }
  {
    SCOPED_TRACE("changes in place stay; a member's returned pair takes its place");
    TolerantLoadOptions options;
    // The two kinds of object are treated differently. For 3 and 4 the null in the returned pair
    // is not used: what remains is the object passed in, with any change made to it, so 4 becomes
    // 45. For member 5 the returned id and object replace the original, which gives 55.0=555.
    options.object_filter = [](std::uint32_t number, std::uint16_t generation, TolerantObject& object) {
      if (number == 4) object = TolerantObject::integer(45);
      if (number == 5) return std::optional(std::pair(ObjectId{55, 0}, TolerantObject::integer(555)));
      return std::optional(std::pair(ObjectId{number, generation}, TolerantObject::null()));
    };
    const LoadRun run = run_load(fixture, std::move(options));
    EXPECT_EQ(ids_of(run.objects), "3.0 4.0=45");
    EXPECT_EQ(ids_of(run.stream_members), "55.0=555");
  }
}

// Many objects and object streams, so that the pool really splits the work.
LoadFixture large_fixture() {
  LoadFixture fixture;
  std::uint32_t number = 1;
  for (int stream = 0; stream < 40; ++stream) {
    // Each round uses 46 numbers in a row: the container, its 25 members and 20 direct objects.
    const std::uint32_t container = number++;
    std::string header;
    std::string body;
    for (int member = 0; member < 25; ++member) {
      const std::uint32_t member_number = number++;
      // Written before the body grows, so that the offset is the start of this member.
      header += std::to_string(member_number) + " " + std::to_string(body.size()) + " ";
      body += "<< /Value " + std::to_string(member_number) + " /Kids [1 0 R (text)] >> ";
      fixture.compressed(member_number, container);
    }
    // The body follows the header directly, so the size of the header serves as First.
    const std::string data = header + body;
    fixture.entry(container, fixture.add(std::to_string(container) + " 0 obj << /Type /ObjStm /N 25 /First " +
                                         std::to_string(header.size()) + " /Length " + std::to_string(data.size()) +
                                         " >> stream\n" + data + "\nendstream endobj"));
    for (int direct = 0; direct < 20; ++direct) {
      const std::uint32_t direct_number = number++;
      fixture.entry(direct_number, fixture.add(std::to_string(direct_number) + " 0 obj [" +
                                               std::to_string(direct_number) + " 2.5 /Name] endobj"));
    }
  }
  return fixture;
}

std::string fingerprint(LoadRun run) {
  // Batches of different streams arrive in any order; within the loader they are merged by
  // id, so compare them sorted.
  std::ranges::sort(run.stream_members, {}, &LoadedObject::first);
  // The ids alone would not show a mix-up of contents, so the Value of each member, which equals
  // its own number, is added below.
  std::string out = ids_of(run.objects) + " | " + ids_of(run.stream_members) + " |";
  for (const auto& [id, object] : run.stream_members) {
    const auto value = (*object.as_dictionary())->get("Value");
    // A Value that is no integer gives -1 and a missing one -2, neither of which can be mistaken
    // for an object number.
    out += " " + std::to_string(value ? (*value)->as_integer().value_or(-1) : -2);
  }
  return out;
}

TEST(LoadObjects, ParallelLoadGivesTheSequentialResult) {
  const LoadFixture fixture = large_fixture();
  std::string sequential;
  {
    // The inner block ends the limit before the second load, which then runs with the usual number
    // of threads.
    const base::ParallelismLimit single(1);
    sequential = fingerprint(run_load(fixture));
  }
  EXPECT_EQ(fingerprint(run_load(fixture)), sequential);
  EXPECT_NE(sequential.find("1000.0"), std::string::npos);  // the last member is there
}

TEST(LoadObjects, ManyLoadsAtOnceOnManyThreads) {
  const LoadFixture fixture = large_fixture();
  // This load runs alone and sets the result that the simultaneous ones have to match.
  const std::string want = fingerprint(run_load(fixture));
  constexpr int kThreads = 8;
  // Sized in advance so that each thread writes only to its own string; no lock is needed, and the
  // vector never moves while they run.
  std::vector<std::string> got(kThreads);
  {
    // Leaving this block destroys the threads, and a jthread joins when destroyed, so the results
    // are complete when they are compared.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // `t` is captured by value because the loop goes on changing it; the fixture is shared by
      // reference and only read.
      threads.emplace_back([&, t] {
        for (int round = 0; round < 3; ++round) got[t] = fingerprint(run_load(fixture));
      });
    }
  }
  for (const std::string& result : got) EXPECT_EQ(result, want);
}

}  // namespace
}  // namespace quirelet::pdf_reader
