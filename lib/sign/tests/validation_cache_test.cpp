// What validation keeps from one run to the next: sampled fingerprints, byte-range digests and
// signed revisions with their emptying rules, the document time-stamp search and when it may
// trust what an earlier search stored, parts of the cache broken by a failed run, and a signed
// document validated twice with one cache.
#include "quirelet/sign/validation_cache.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "pdf_fixture.hpp"
#include "quirelet/sign/signature_validation.hpp"
#include "quirelet/sign/timestamp_search.hpp"

namespace quirelet::sign::test {
namespace {

using Ids = std::vector<cos::ObjectId>;

// Values step by 7 modulo 251, so they run through all 251 residues before repeating: bytes[0] is
// 0, bytes[1] is 7 and bytes[36] is 1 (252 % 251). Neighbouring bytes differ, so a range read one
// byte off does not go unnoticed.
std::vector<std::uint8_t> patterned(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
  return bytes;
}

// Builds the expected value the plain way: the parts are copied end to end and hashed in one call.
// Tests compare it with what the cache functions return, so the order of the parts matters.
std::vector<std::uint8_t> sha256_of_joined(const std::vector<std::vector<std::uint8_t>>& parts) {
  std::vector<std::uint8_t> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return compute_digest(DigestAlgorithm::Sha256, joined);
}

std::vector<std::uint8_t> as_vector(const Fingerprint& fingerprint) {
  return {fingerprint.begin(), fingerprint.end()};
}

// The size is read inside the callback, while the part is locked. On a broken part `with` returns
// false and the EXPECT_TRUE fails, so call this only for a part that still works.
std::size_t digest_count(ValidationCache& cache) {
  std::size_t count = 0;
  EXPECT_TRUE(cache.digests.with([&](const DigestMap& map) { count = map.size(); }));
  return count;
}

std::size_t revision_count(ValidationCache& cache) {
  std::size_t count = 0;
  EXPECT_TRUE(cache.revisions.with([&](const RevisionMap& map) { count = map.size(); }));
  return count;
}

// Returns a copy, so the caller can look at it after the lock is gone. An empty result means that
// no scan is stored; a stored scan that found nothing is a state whose `timestamps` list is empty.
std::optional<TimestampScanState> scan_state(ValidationCache& cache) {
  std::optional<TimestampScanState> state;
  EXPECT_TRUE(cache.scan.with([&](const std::optional<TimestampScanState>& slot) { state = slot; }));
  return state;
}

// Replaces whatever the slot held, so a test can plant a state that no search would have produced.
void store_scan_state(ValidationCache& cache, TimestampScanState state) {
  EXPECT_TRUE(cache.scan.with([&](std::optional<TimestampScanState>& slot) { slot = std::move(state); }));
}

// As a validation that failed by an exception while it held the part's lock.
template <class Value>
void break_part(LockedPart<Value>& part) {
  // The exception must pass through `with` to the caller and leave the part marked as broken.
  // Tests use this to shut off one part while the others go on working.
  EXPECT_THROW(part.with([](Value&) { throw std::runtime_error("failed while locked"); }), std::runtime_error);
  EXPECT_TRUE(part.broken());
}

TEST(SampledFingerprint, ShortSlicesAreHashedWholeSixtyFourTimesWithTheirLength) {
  // An empty slice gives no sample bytes, so the hash input is just its length, zero, written as
  // eight bytes.
  EXPECT_EQ(as_vector(sampled_fingerprint({})), sha256_of_joined({std::vector<std::uint8_t>(8, 0)}));

  const std::vector<std::uint8_t> slice = patterned(1000);
  std::vector<std::vector<std::uint8_t>> parts(64, slice);
  // 1000 is 0x03E8 (3 * 256 + 232), written in eight bytes with the highest first. The slice is
  // shorter than a 1024-byte sample, so each of the 64 samples is the whole slice and the hash
  // input has 64 * 1000 + 8 = 64008 bytes.
  parts.push_back({0, 0, 0, 0, 0, 0, 0x03, 0xE8});
  EXPECT_EQ(as_vector(sampled_fingerprint(slice)), sha256_of_joined(parts));
}

TEST(SampledFingerprint, OnlySampledBytesAndTheLengthCount) {
  // Large enough to leave gaps: 64 samples of 1024 bytes cover at most 65536 of the 200000 bytes.
  const std::size_t size = 200000;
  const std::vector<std::uint8_t> bytes = patterned(size);
  const Fingerprint original = sampled_fingerprint(bytes);
  // The second sample starts at (size - 1024) / 63; the bytes between it and the first are read by no sample.
  const std::size_t unsampled = (1024 + (size - 1024) / 63) / 2;
  // The product comes before the division: 32 * 198976 / 63 = 101067, while 32 times the rounded
  // step of 3158 would be 101056. The sample's last byte is therefore 102090; placed by the
  // rounded step it would end at 102079, so this position pins the rounding.
  const std::size_t sample_32 = 32 * (size - 1024) / 63;
  // One byte is flipped at a time: 2091 in the first gap, the first byte of sample 0, the last
  // byte of sample 32, and the last byte of the input, where sample 63 ends (198976 + 1023 =
  // 199999). Only the flip in the gap may leave the fingerprint equal.
  for (const std::size_t at : {unsampled, std::size_t{0}, sample_32 + 1023, size - 1}) {
    std::vector<std::uint8_t> changed = bytes;
    changed[at] ^= 0xFF;
    EXPECT_EQ(sampled_fingerprint(changed) == original, at == unsampled) << at;
  }
  EXPECT_NE(sampled_fingerprint(std::span(bytes).first(size - 1)), original);
}

TEST(ByteRangeDigest, OneEntryPerRangeAlgorithmAndSignedContent) {
  ValidationCache cache;
  const std::vector<std::uint8_t> file = patterned(4096);
  // The arguments 100, 150, 4096 select bytes 0 to 99 and 150 to 4095, which is 100 + 3946 = 4046
  // bytes. The 50 bytes between them stay out of the hash.
  const std::vector<std::uint8_t> signed_bytes_digest =
      sha256_of_joined({{file.begin(), file.begin() + 100}, {file.begin() + 150, file.end()}});
  EXPECT_EQ(digest_byte_ranges(cache, DigestAlgorithm::Sha256, file, 100, 150, 4096), signed_bytes_digest);
  EXPECT_EQ(digest_byte_ranges(cache, DigestAlgorithm::Sha256, file, 100, 150, 4096), signed_bytes_digest);
  EXPECT_EQ(digest_count(cache), 1U);

  // Joined by hand because sha256_of_joined knows one algorithm. The algorithm has to be part of
  // the key: without it this call would return the stored 32-byte SHA-256 value instead of a
  // 20-byte SHA-1 one.
  std::vector<std::uint8_t> sha1_input(file.begin(), file.begin() + 100);
  sha1_input.insert(sha1_input.end(), file.begin() + 150, file.end());
  EXPECT_EQ(digest_byte_ranges(cache, DigestAlgorithm::Sha1, file, 100, 150, 4096),
            compute_digest(DigestAlgorithm::Sha1, sha1_input));
  EXPECT_EQ(digest_count(cache), 2U);

  // Other signed bytes under the same offsets are another key, not the old digest.
  std::vector<std::uint8_t> other = file;
  other[0] ^= 1;
  EXPECT_EQ(digest_byte_ranges(cache, DigestAlgorithm::Sha256, other, 100, 150, 4096),
            sha256_of_joined({{other.begin(), other.begin() + 100}, {other.begin() + 150, other.end()}}));
  EXPECT_EQ(digest_count(cache), 3U);
}

TEST(ByteRangeDigest, AFullMapIsEmptiedByTheNextNewKey) {
  ValidationCache cache;
  const std::vector<std::uint8_t> file = patterned(512);
  // `l1` is the length of the first range, so the gap runs from `l1` to 300 and each new `l1` is a
  // new key over the same file. It must not pass 300; the test stops at 65.
  const auto digest_with_gap_at = [&](std::uint64_t l1) {
    return digest_byte_ranges(cache, DigestAlgorithm::Sha256, file, l1, 300, 512);
  };
  // With l1 = 0 the first range is empty and only bytes 300 to 511 are hashed, which is a valid
  // key too.
  for (std::uint64_t l1 = 0; l1 < 64; ++l1) static_cast<void>(digest_with_gap_at(l1));
  EXPECT_EQ(digest_count(cache), 64U);
  // A map of 64 entries still takes one more. It is emptied when a new key meets 65 entries, so 65
  // is the largest size it reaches.
  static_cast<void>(digest_with_gap_at(64));
  EXPECT_EQ(digest_count(cache), 65U);
  // A key that is already present empties nothing, even when the map is full.
  static_cast<void>(digest_with_gap_at(64));
  EXPECT_EQ(digest_count(cache), 65U);
  // The new key meets 65 entries, so the old ones go first and the new digest is stored
  // afterwards: the size is 1, not 66 or 0.
  const std::vector<std::uint8_t> digest = digest_with_gap_at(65);
  EXPECT_EQ(digest_count(cache), 1U);
  EXPECT_EQ(digest, sha256_of_joined({{file.begin(), file.begin() + 65}, {file.begin() + 300, file.end()}}));
  static_cast<void>(digest_with_gap_at(65));
  EXPECT_EQ(digest_count(cache), 1U);
}

TEST(SignedRevision, LoadedOnceAndATenthKeyEmptiesTheMap) {
  // White space after the end of the file: every cut after it loads, each under its own key.
  std::string text = form_document();
  // `end` is the length of the document proper. The line feeds after it allow longer cuts; the
  // test goes up to end + 9, which makes ten keys with `end` itself.
  const std::uint64_t end = text.size();
  text += std::string(16, '\n');
  const std::vector<std::uint8_t> file(text.begin(), text.end());

  ValidationCache cache;
  const auto first = load_signed_revision(cache, file, end);
  const auto again = load_signed_revision(cache, file, end);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(again->identity(), first->identity());  // the cached copy, not a second load
  // The revision stops at the given length: its source lacks the line feeds that follow in `file`.
  EXPECT_EQ(again->source().size(), end);
  // Control for the identity check above: a load through another cache gives another identity, so
  // equal identities do point to one shared load.
  ValidationCache fresh;
  EXPECT_NE(load_signed_revision(fresh, file, end)->identity(), first->identity());

  EXPECT_FALSE(load_signed_revision(cache, file, 12));  // the header alone does not load
  // One byte more than the file has is refused. Neither of the two failures is stored, so the
  // count stays at 1.
  EXPECT_FALSE(load_signed_revision(cache, file, file.size() + 1));
  EXPECT_EQ(revision_count(cache), 1U);

  // Seven more keys bring the map from 1 to 8 entries and end + 8 makes 9. The new key end + 9
  // then finds the map full, empties it and is left as the sole entry.
  for (std::uint64_t extra = 1; extra < 8; ++extra) ASSERT_TRUE(load_signed_revision(cache, file, end + extra));
  EXPECT_EQ(revision_count(cache), 8U);
  ASSERT_TRUE(load_signed_revision(cache, file, end + 8));
  EXPECT_EQ(revision_count(cache), 9U);
  ASSERT_TRUE(load_signed_revision(cache, file, end + 9));
  EXPECT_EQ(revision_count(cache), 1U);
  // The entry for `end` went with the others, so this is a new load. `first` is still held, so the
  // two identities belong to documents that exist at the same time.
  EXPECT_NE(load_signed_revision(cache, file, end)->identity(), first->identity());
}

// 1 catalog, 2 pages, 3 page, 4 a document time-stamp that no field names, 5 information,
// 6 a stream, 7 an array.
constexpr std::string_view kTimestampBody =
    "<< /Type /DocTimeStamp /SubFilter /ETSI.RFC3161 /ByteRange [0 10 20 5] /Contents <3082> >>";

// Objects are numbered in the order of the add calls, and tests use the numbers as plain literals,
// so a further object belongs at the end.
std::string timestamp_document() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  pdf.add(kTimestampBody);
  pdf.add("<< /Producer (builder) >>");
  pdf.add_stream("", "0 0 m");
  pdf.add("[1 2 3]");
  return pdf.build("/Root 1 0 R /Info 5 0 R");
}

// The same document whose object 5 no longer parses where the index says it starts.
std::string document_with_unreadable_object() {
  std::string text = timestamp_document();
  // The replacement is also seven characters long, so later objects keep the offsets that the
  // index gives for them and object 5 alone becomes unreadable.
  text.replace(text.find("5 0 obj"), 7, "5 0 xyz");
  return text;
}

// The Type is Sig here and DocTimeStamp in object 4. The tests expect both to be found; what the
// two share is the SubFilter.
cos::CosDictionary timestamp_dictionary() {
  cos::CosDictionary dict;
  dict.set("Type", cos::CosName{"Sig"});
  dict.set("SubFilter", cos::CosName{"ETSI.RFC3161"});
  dict.set("ByteRange", cos::CosArray{std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, std::int64_t{3}});
  return dict;
}

// The reference answer: with the scan part broken, the search can neither take a stored state nor
// keep one, so it has to read the whole document.
Ids full_scan(const cos::CosDocument& document) {
  ValidationCache uncached;
  break_part(uncached.scan);
  return search_document_timestamps(document, uncached);
}

// A stored state that also names the page: a search that takes it shows the page among its
// candidates, one that reads the file does not.
TimestampScanState claiming_the_page(const cos::CosDocument& document) {
  return TimestampScanState{{}, {{3, 0}, {4, 0}}, document.identity()};
}

TEST(TimestampFinders, CheckedNumbersAreDictionariesOrAbsentInBothStates) {
  const cos::CosDocument document = load(timestamp_document());
  struct Case {
    std::vector<std::uint32_t> numbers;
    std::optional<Ids> expected;
  };
  // A number without an object (99) and a dictionary that is no time-stamp (5) add nothing, so {5,
  // 99} gives an empty list. A stream (6) or an array (7) turns the whole answer into nullopt,
  // even though 4 in the same call is a time-stamp. Callers must keep "none found" and "no answer"
  // apart.
  for (const Case& c :
       {Case{{4, 5}, Ids{{4, 0}}}, Case{{5, 99}, Ids{}}, Case{{4, 6}, std::nullopt}, Case{{7, 4}, std::nullopt}}) {
    EXPECT_EQ(find_document_timestamps(document, c.numbers), c.expected) << c.numbers.front();
  }
  cos::CosDocument edited = document;
  edited.set_object({5, 0}, timestamp_dictionary());
  const std::uint32_t added = edited.add_object(timestamp_dictionary());
  const std::uint32_t added_stream = edited.add_object(cos::CosStream::new_flate({}, patterned(10)));
  EXPECT_EQ(find_document_timestamps(edited, std::vector<std::uint32_t>{4, 5, added}),
            (Ids{{4, 0}, {5, 0}, {added, 0}}));
  EXPECT_EQ(find_document_timestamps(edited, std::vector<std::uint32_t>{added_stream}), std::nullopt);
}

// Follows one cache through a first search, a planted state, edits and an undo. Each search starts
// from the state left by the step before, so the steps cannot be reordered.
TEST(TimestampSearch, LaterSearchesOfTheSameFileReadOnlyChangedNumbers) {
  cos::CosDocument document = load(timestamp_document());
  // Taken before the edits, so that assigning it back later undoes all of them at once.
  const cos::CosDocument as_loaded = document;
  ValidationCache cache;
  EXPECT_EQ(search_document_timestamps(document, cache), (Ids{{4, 0}}));
  auto state = scan_state(cache);
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->changed.empty());
  EXPECT_EQ(state->timestamps, (Ids{{4, 0}}));
  // The state holds an identity that must be locked before use, so a cache entry does not keep the
  // document open.
  EXPECT_EQ(state->identity.lock(), document.identity());

  store_scan_state(cache, claiming_the_page(document));
  // The page in the answer shows that the stored list was used.
  EXPECT_EQ(search_document_timestamps(document, cache), (Ids{{3, 0}, {4, 0}}));
  // Puts a true state back, or the false page would remain a candidate in the searches below.
  store_scan_state(cache, TimestampScanState{{}, {{4, 0}}, document.identity()});

  // Edits of an opened document keep its identity; the search agrees with reading everything.
  document.set_object({5, 0}, timestamp_dictionary());
  const std::uint32_t added = document.add_object(timestamp_dictionary());
  const Ids expected{{4, 0}, {5, 0}, {added, 0}};
  EXPECT_EQ(search_document_timestamps(document, cache), expected);
  EXPECT_EQ(full_scan(document), expected);
  state = scan_state(cache);
  ASSERT_TRUE(state);
  // The state records which numbers were changed when it was made, because what it says about them
  // holds for these edits only.
  EXPECT_EQ(state->changed, (std::vector<std::uint32_t>{5, added}));

  // Undone back to the file as loaded: the number changed before is read again.
  document = as_loaded;
  // The stored list still names 5 and `added` here, though neither is a changed number now. The
  // stored `changed` list is what sends the search back to them; without it both would still be
  // reported.
  EXPECT_EQ(search_document_timestamps(document, cache), (Ids{{4, 0}}));
  // The opposite case: object 4 is in the stored list but no longer a time-stamp, so the old
  // answer for a changed number has to be dropped.
  document.set_object({4, 0}, cos::CosDictionary{});
  EXPECT_EQ(search_document_timestamps(document, cache), Ids{});
  EXPECT_EQ(full_scan(document), Ids{});
}

TEST(TimestampSearch, UnsafeShortcutsScanEverythingAndStoreNothing) {
  struct Case {
    std::string name;
    std::function<void(cos::CosDocument&)> change;
  };
  const std::vector<Case> cases = {
      {"load notes", [](cos::CosDocument& d) { d.add_repair_note("repaired while reading"); }},
      {"no cross-reference sections (a document never saved)",
       [](cos::CosDocument& d) {
         cos::CosDocument fresh = cos::CosDocument::create();
         // Numbers and generations are carried over, so the time-stamp is still {4, 0} in the new
         // document and this case can share the expected answer.
         for (const std::uint32_t n : d.object_numbers()) fresh.set_object({n, d.generation_of(n)}, *d.get_object(n));
         fresh.set_trailer_entry("Root", *d.trailer().get("Root"));
         d = std::move(fresh);
       }},
      {"encryption removed", [](cos::CosDocument& d) { d.remove_encryption(); }},
      {"rewritten in full", [](cos::CosDocument& d) { d.mark_content_sanitized(); }},
      {"4097 changed numbers",
       [](cos::CosDocument& d) {
         for (std::int64_t i = 0; i < 4097; ++i) static_cast<void>(d.add_object(i));
       }},
      {"a changed number holds a stream",
       [](cos::CosDocument& d) { static_cast<void>(d.add_object(cos::CosStream::new_flate({}, patterned(4)))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cos::CosDocument document = load(timestamp_document());
    c.change(document);
    ValidationCache cache;
    // Planted after the change, because a case may swap in another document and the state must
    // carry the identity of the one searched. A result without the page then shows that the state
    // was refused for the reason the case names, not for a wrong identity.
    store_scan_state(cache, claiming_the_page(document));
    EXPECT_EQ(search_document_timestamps(document, cache), (Ids{{4, 0}}));
    // The slot is empty, so the planted state is gone as well and a later search cannot pick it
    // up.
    EXPECT_FALSE(scan_state(cache));
  }
}

TEST(TimestampSearch, AnObjectThatCannotBeReadLeavesTheScanIncompleteAndUnstored) {
  const cos::CosDocument document = load(document_with_unreadable_object());
  ASSERT_FALSE(document.load_object(5));
  // Load notes alone already stop a search from storing, so there must be none; otherwise the
  // unreadable object would not be what this test checks.
  ASSERT_TRUE(document.repair_notes().empty());
  ValidationCache cache;
  // The objects that could be read still give an answer. It is not kept, since the unread object
  // might have been a time-stamp too.
  EXPECT_EQ(search_document_timestamps(document, cache), (Ids{{4, 0}}));
  EXPECT_FALSE(scan_state(cache));
}

TEST(TimestampSearch, StateOfAnotherLoadedFileIsNotUsed) {
  const std::string file = timestamp_document();
  const cos::CosDocument document = load(file);
  // The same bytes loaded twice give two documents with two identities, so equal content is not
  // enough to share a state.
  const cos::CosDocument other = load(file);
  ValidationCache cache;
  store_scan_state(cache, claiming_the_page(other));
  EXPECT_EQ(search_document_timestamps(document, cache), (Ids{{4, 0}}));
  // The search replaced the foreign state with its own.
  EXPECT_EQ(scan_state(cache)->identity.lock(), document.identity());

  // The temporary document dies at the end of this statement, so the stored identity can no longer
  // be locked. Such a state must count as no match.
  store_scan_state(cache, claiming_the_page(load(file)));  // that file is closed again at once
  EXPECT_EQ(search_document_timestamps(document, cache), (Ids{{4, 0}}));
}

TEST(ValidationCache, BrokenPartsAreSkippedAndResultsStayRight) {
  ValidationCache cache;
  break_part(cache.digests);
  break_part(cache.revisions);
  break_part(cache.scan);

  const std::vector<std::uint8_t> bytes = patterned(1000);
  EXPECT_EQ(digest_byte_ranges(cache, DigestAlgorithm::Sha256, bytes, 10, 20, 1000),
            sha256_of_joined({{bytes.begin(), bytes.begin() + 10}, {bytes.begin() + 20, bytes.end()}}));

  const std::string text = form_document();
  const std::vector<std::uint8_t> file(text.begin(), text.end());
  const auto first = load_signed_revision(cache, file, file.size());
  const auto second = load_signed_revision(cache, file, file.size());
  ASSERT_TRUE(first && second);
  // With no map to hold the first load, the second call loads again and gets another identity.
  EXPECT_NE(first->identity(), second->identity());

  const cos::CosDocument document = load(timestamp_document());
  EXPECT_EQ(search_document_timestamps(document, cache), (Ids{{4, 0}}));
  // The search did not repair the part: `with` still returns false.
  EXPECT_FALSE(cache.scan.with([](auto&) {}));
}

TEST(ValidationCache, RevalidatingASignedDocumentUsesWhatTheFirstRunStored) {
  Scratch scratch;
  const DigitalId id = make_identity(scratch, "rsa:2048", "Ann Lee");
  auto first = sign_into_field(load(form_document()), id, visible_options());
  ASSERT_TRUE(first) << first.error().fmt();
  SignOptions options = visible_options();
  options.rect = {300, 500, 500, 560};
  // Signs the file that already holds the first signature, so the result carries two signatures
  // over revisions of different length.
  auto twice = sign_into_field(load(*first), id, options);
  ASSERT_TRUE(twice) << twice.error().fmt();
  const cos::CosDocument document = load(*twice);

  ValidationCache cache;
  const auto reports = validate_signatures(document, *twice, {}, cache);
  ASSERT_EQ(reports.size(), 2U);
  // The cache may save work but must not change a report.
  EXPECT_EQ(reports, validate_uncached(document, *twice, {}));
  // Two signed revisions, each with the digest of its own byte range.
  EXPECT_EQ(digest_count(cache), 2U);
  EXPECT_EQ(revision_count(cache), 2U);
  // Every object was looked at once for a time-stamp no field names; none was found, and that
  // is kept for the next run.
  const auto scanned = scan_state(cache);
  ASSERT_TRUE(scanned);
  EXPECT_TRUE(scanned->timestamps.empty());

  const std::vector<Certificate> trusted{id.certificate};
  // Same cache, other trust list. The reports must follow the new list, so nothing that depends on
  // trust may be taken from the first run. Digests and revisions do not depend on it, and their
  // counts stay at 2.
  const auto trusting = validate_signatures(document, *twice, trusted, cache);
  EXPECT_EQ(trusting, validate_uncached(document, *twice, trusted));
  EXPECT_EQ(trusting.back().status, SignatureStatus::Valid);
  EXPECT_EQ(digest_count(cache), 2U);
  EXPECT_EQ(revision_count(cache), 2U);
  ASSERT_TRUE(scan_state(cache));
  EXPECT_TRUE(scan_state(cache)->timestamps.empty());
}

}  // namespace
}  // namespace quirelet::sign::test
