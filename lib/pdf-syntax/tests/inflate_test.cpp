// The tolerant inflater: well-formed data against zlib, and the damage it must survive.
#include "quirelet/pdf-syntax/inflate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "deflate_fixtures.hpp"

namespace quirelet::pdf_syntax {
namespace {

using fixtures::Bytes;
using fixtures::DeflateWriter;

constexpr std::uint64_t kNoLimit = UINT64_MAX;

std::string text_of(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(InflateTolerant, DecodesWhatZlibWrites) {
  struct Setting {
    const char* name;
    int level;
    int strategy;
  };
  const Setting settings[] = {
      {"stored", 0, Z_DEFAULT_STRATEGY}, {"fast", 1, Z_DEFAULT_STRATEGY}, {"default", 6, Z_DEFAULT_STRATEGY},
      {"best", 9, Z_DEFAULT_STRATEGY},   {"fixed codes", 6, Z_FIXED},     {"Huffman only", 6, Z_HUFFMAN_ONLY},
      {"run lengths", 6, Z_RLE},
  };
  // At level 0 the 200000 bytes cannot fit one stored block, whose length field has 16 bits, so
  // that case also runs from block to block.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{300}, std::size_t{200000}}) {
    const Bytes data = fixtures::sample_data(size, static_cast<std::uint32_t>(size));
    for (const Setting& s : settings) {
      SCOPED_TRACE(testing::Message() << s.name << ", " << size << " bytes");
      const Bytes raw = fixtures::zlib_deflate(data, -15, s.level, s.strategy);
      // Even empty data deflates to a final block. An empty raw would otherwise pass at size 0,
      // because empty input decodes to nothing as well.
      ASSERT_FALSE(raw.empty());
      EXPECT_EQ(inflate_tolerant(raw, kNoLimit), data);
    }
  }
}

// What zlib itself gets out of a stream before it notices the cut.
Bytes zlib_partial(std::span<const std::uint8_t> raw, std::size_t capacity) {
  z_stream zs{};
  inflateInit2(&zs, -15);
  // The single inflate call gets no second buffer, so capacity has to cover the whole text; the
  // caller passes the size of the uncut data.
  Bytes out(capacity);
  zs.next_in = const_cast<Bytef*>(raw.data());
  zs.avail_in = static_cast<uInt>(raw.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  (void)inflate(&zs, Z_SYNC_FLUSH);
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

TEST(InflateTolerant, TruncatedStreamGivesEverythingDecodedBeforeTheCut) {
  const Bytes data = fixtures::sample_data(100000, 7);
  const Bytes raw = fixtures::zlib_deflate(data, -15);
  for (const std::size_t percent : {5, 30, 60, 95}) {
    SCOPED_TRACE(testing::Message() << "cut at " << percent << "%");
    const std::span<const std::uint8_t> cut(raw.data(), raw.size() * percent / 100);
    const Bytes got = inflate_tolerant(cut, kNoLimit);
    // The three-iterator std::equal below reads got.size() bytes of data, so a longer result has
    // to stop the test first.
    ASSERT_LE(got.size(), data.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
    // zlib stops at the same symbol, give or take the one it had not finished.
    const Bytes reference = zlib_partial(cut, data.size());
    // 258 is the longest match deflate can code. Adding it on the left avoids unsigned
    // wrap-around: a reference of 100 less 258 would become huge.
    EXPECT_GE(got.size() + 258, reference.size());
    EXPECT_GT(got.size(), 0u);
  }
}

TEST(InflateTolerant, OutputStopsAtTheLimit) {
  const Bytes data = fixtures::sample_data(1000, 3);
  // Level 0 makes zlib write stored blocks, so the limit is tried on plain copies as well as on
  // the coding level 9 picks.
  for (const int level : {0, 9}) {
    const Bytes raw = fixtures::zlib_deflate(data, -15, level);
    for (const std::uint64_t limit : {0, 1, 10, 999, 1000, 5000}) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", limit " << limit);
      const Bytes got = inflate_tolerant(raw, limit);
      const std::size_t want = std::min<std::size_t>(data.size(), limit);
      ASSERT_EQ(got.size(), want);
      EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
    }
  }
}

// The length field holds the full text size, whatever keep cuts off. The default nlen_xor yields
// the one's complement that deflate asks for: length 5 gives 0xFFFA, while 0x1234 gives the
// mismatched 0x1231.
Bytes stored_block(bool final, std::string_view text, std::uint16_t nlen_xor = 0xFFFF, std::size_t keep = SIZE_MAX) {
  DeflateWriter w;
  w.block_header(final, 0);
  w.align();
  const auto len = static_cast<std::uint16_t>(text.size());
  w.bits(len, 16);
  w.bits(static_cast<std::uint16_t>(len ^ nlen_xor), 16);
  for (const char c : text.substr(0, std::min(keep, text.size()))) w.byte(static_cast<std::uint8_t>(c));
  return w.data();
}

TEST(InflateTolerant, KeepsWhatDamagedBlocksYield) {
  struct Case {
    const char* name;
    Bytes input;
    std::string want;
  };
  std::vector<Case> cases;
  cases.push_back({"stored block with a wrong NLEN is still copied", stored_block(true, "hello", 0x1234), "hello"});
  cases.push_back(
      {"stored block cut short gives the bytes present", stored_block(true, "hello world", 0xFFFF, 3), "hel"});
  {
    DeflateWriter w;  // the stored header comes partly from bytes already loaded for the EOB
    w.block_header(false, 1);
    w.fixed_literals("ab");
    w.fixed_symbol(256);
    w.block_header(true, 0);
    // So far there are 3 header bits, two 8-bit literals, the 7-bit end code and 3 more header
    // bits, 29 in all, so the length field starts at byte 4 after three bits of padding.
    w.align();
    w.bits(3, 16);
    w.bits(0xFFFC, 16);
    for (const char c : std::string_view("xyz")) w.byte(static_cast<std::uint8_t>(c));
    cases.push_back({"stored block after a compressed block starts at the byte boundary", w.data(), "abxyz"});
  }
  {
    Bytes input = stored_block(false, "");
    DeflateWriter w;
    w.block_header(true, 1);
    w.fixed_literals("ok");
    w.fixed_symbol(256);
    // A stored block ends on a byte boundary, so the second writer's bytes can be joined on
    // without shifting bits.
    input.insert(input.end(), w.data().begin(), w.data().end());
    cases.push_back({"stored block of length 0 goes on with the next block", input, "ok"});
  }
  {
    DeflateWriter w;
    w.block_header(false, 1);
    w.fixed_literals("ab");
    w.fixed_symbol(256);
    w.block_header(true, 3);
    w.fixed_literals("cd");
    cases.push_back({"reserved block type ends decoding", w.data(), "ab"});
  }
  {
    DeflateWriter w;
    w.block_header(true, 1);
    w.fixed_literals("a");
    w.fixed_symbol(257);  // length 3
    w.code(3, 5);         // distance 4, before the start
    w.fixed_literals("b");
    w.fixed_symbol(256);
    cases.push_back({"match before the start writes nothing and decoding goes on", w.data(), "ab"});
  }
  {
    DeflateWriter w;
    w.block_header(true, 1);
    w.fixed_literals("ab");
    // The match is longer than its distance, so its last two bytes come from the two it has just
    // written; the copy has to run forward byte by byte.
    w.fixed_symbol(258);  // length 4
    w.code(1, 5);         // distance 2
    w.fixed_symbol(256);
    cases.push_back({"overlapping match repeats bytes", w.data(), "ababab"});
  }
  {
    DeflateWriter w;
    w.block_header(true, 1);
    w.fixed_literals("a");
    w.fixed_symbol(286);
    // The distance code is still read although 286 stands for no length. Left in the input, its
    // five bits would be taken as the start of the next symbol and the b would be lost.
    w.code(0, 5);
    w.fixed_literals("b");
    w.fixed_symbol(256);
    cases.push_back({"length symbol 286 copies nothing", w.data(), "ab"});
  }
  {
    DeflateWriter w;
    w.block_header(true, 1);
    w.fixed_literals("a");
    w.fixed_symbol(257);
    // Five-bit distance codes reach 31, but deflate defines distances only up to 29. Unlike length
    // symbol 286, this one ends decoding, so the b is not expected.
    w.code(30, 5);
    w.fixed_literals("b");
    w.fixed_symbol(256);
    cases.push_back({"distance symbol 30 ends decoding", w.data(), "a"});
  }
  {
    DeflateWriter w;
    w.block_header(true, 1);
    // Three header bits and eleven 8-bit literals make 91, leaving 5 bits in the last byte. The
    // shortest fixed code has 7, so no further symbol can be read.
    w.fixed_literals("hello world");
    cases.push_back({"input ending inside a block", w.data(), "hello world"});
  }
  {
    DeflateWriter w;
    w.block_header(true, 1);
    w.fixed_literals("x");
    w.fixed_symbol(256);
    w.block_header(true, 1);
    w.fixed_literals("y");
    w.fixed_symbol(256);
    cases.push_back({"nothing after the final block", w.data(), "x"});
  }
  {
    DeflateWriter w;
    w.block_header(true, 2);
    Bytes literal_lengths(258, 0);
    // Four codes of 2 bits fill the code space exactly, so the literal table is complete and only
    // the distance side is at fault.
    literal_lengths['a'] = literal_lengths['b'] = literal_lengths[256] = literal_lengths[257] = 2;
    const Bytes distance_lengths{0};
    const auto codes = fixtures::dynamic_header(w, literal_lengths, distance_lengths);
    for (const unsigned symbol : {97u, 98u, 97u, 257u, 98u})  // a b a, a match, b
      w.code(codes[symbol].first, codes[symbol].second);
    cases.push_back({"dynamic block without distance codes stops at its first match", w.data(), "aba"});
  }
  {
    // The distance lookup meets a 1 bit, an index past the one-entry table of no codes.
    DeflateWriter w;
    w.block_header(true, 2);
    Bytes literal_lengths(258, 0);
    literal_lengths['a'] = literal_lengths['b'] = literal_lengths[256] = literal_lengths[257] = 2;
    const auto codes = fixtures::dynamic_header(w, literal_lengths, Bytes{0});
    // Canonical order gives the symbols 97, 98, 256 and 257 the codes 00, 01, 10 and 11. The bit
    // after the match is therefore the leading 1 of 256; in the case before, it was the leading 0
    // of 98.
    for (const unsigned symbol : {97u, 257u, 256u}) w.code(codes[symbol].first, codes[symbol].second);
    cases.push_back({"a lookup past a table without codes ends decoding", w.data(), "a"});
  }
  {
    DeflateWriter w;
    w.block_header(true, 2);
    // With the 3 header bits these fill one byte. The input ends after the first of the dynamic
    // header's three counts, before any code length.
    w.bits(0, 5);
    cases.push_back({"dynamic header cut short", w.data(), ""});
  }
  cases.push_back({"empty input", {}, ""});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_of(inflate_tolerant(c.input, kNoLimit)), c.want);
  }
}

TEST(InflateTolerant, FinishedStateHandsOverItsOutput) {
  InflateState state;
  const Bytes input = fixtures::zlib_deflate(fixtures::text_bytes("ignored"), -15);
  state.input = input;
  state.output_limit = kNoLimit;
  state.output = {1, 2};
  state.finished = true;
  // The input is a valid stream, so decoding it would add to the two bytes set by hand. A finished
  // state skips it, moves its output to the caller and leaves the read position at 0.
  EXPECT_EQ(inflate_tolerant(state), (Bytes{1, 2}));
  EXPECT_TRUE(state.output.empty());
  EXPECT_EQ(state.input_position, 0u);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
