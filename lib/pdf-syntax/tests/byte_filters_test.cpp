// ASCIIHex, ASCII85, RunLength and LZW over plain bytes.
#include "quirelet/pdf-syntax/byte_filters.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "deflate_fixtures.hpp"

namespace quirelet::pdf_syntax {
namespace {

using fixtures::Bytes;

constexpr std::uint64_t kNoLimit = UINT64_MAX;

// A plain literal ends at its first zero byte, so text with a zero inside has to come as a
// std::string with an explicit length.
Bytes b(std::string_view text) {
  return {text.begin(), text.end()};
}

struct FilterCase {
  const char* name;
  Bytes input;
  std::optional<Bytes> want;  // nothing: the filter refuses the data
};

template <typename Decode>
void check_cases(std::span<const FilterCase> cases, Decode decode) {
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bytes> got = decode(c.input);
    // The assertion returns from this helper only, which skips the remaining cases and keeps the
    // dereference below from touching an empty result.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

TEST(DecodeAsciiHex, DecodesOrRefuses) {
  // A lone last digit counts as the high half of a byte: the final 7 becomes 0x70, the letter p.
  // The end marker may be absent.
  const FilterCase cases[] = {
      {"pairs, spaces and a lone last digit", b("48 65 6C 6C 6F 7>"), b("Hellop")},
      {"bytes after the end marker are ignored", b("41>zz"), b("A")},
      {"no end marker", b("6a6B"), b("jk")},
      {"every white-space byte", b(std::string("4\0\t\n\f\r 1", 8)), b("A")},
      {"a byte that is no digit", b("4G>"), std::nullopt},
      {"empty", {}, Bytes{}},
  };
  check_cases(cases, [](const Bytes& in) { return decode_ascii_hex(in); });
}

TEST(DecodeAscii85, DecodesOrRefuses) {
  // A final group of n characters gives n - 1 bytes, so a single character can give none and is
  // refused. In "!!z" the two characters give one zero byte and z adds four, five in all. "s8W-!"
  // is exactly 2^32 - 1, so "s8W-#", two higher, does not fit.
  const FilterCase cases[] = {
      {"a text", b("87cURD]j7BEbo7~>"), b("Hello world")},
      {"z alone", b("z"), Bytes{0, 0, 0, 0}},
      {"all ones", b("s8W-!"), Bytes{0xFF, 0xFF, 0xFF, 0xFF}},
      {"a group above 2^32 - 1", b("s8W-#"), std::nullopt},
      {"one character before the end marker", b("s8W-!!~>"), std::nullopt},
      {"z first ends the group collected so far", b("!!z"), Bytes{0, 0, 0, 0, 0}},
      {"z after a single character", b("!z"), std::nullopt},
      {"white space anywhere", b(" 8 7c\nUR D]j7BEbo7"), b("Hello world")},
      {"what follows the tilde is not read", b("z~>garbage{"), Bytes{0, 0, 0, 0}},
      {"a byte outside the alphabet", b("87v"), std::nullopt},
      {"empty", {}, Bytes{}},
  };
  check_cases(cases, [](const Bytes& in) { return decode_ascii85(in); });
}

TEST(FlushAscii85Group, ConvertsFinalGroups) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> digits;
    std::optional<Bytes> want;
  };
  // Padding a short group with the top digit, 84, keeps its last byte right. The digits 24 73 80
  // 78 84 make 0x4D616E37, whose first three bytes are "Man"; padded with 0 they would make a
  // value below 0x4D616E00 and end in m.
  const Case cases[] = {
      {"empty group", {}, Bytes{}},
      {"two zero digits", {0, 0}, Bytes{0}},
      {"one character", {0}, std::nullopt},
      {"the largest value", {82, 23, 54, 12, 0}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}},
      {"one past it", {82, 23, 54, 12, 1}, std::nullopt},
      {"four characters padded with u", {24, 73, 80, 78}, b("Man")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ascii85Group group;
    for (const std::uint8_t d : c.digits) group.chars[group.count++] = static_cast<std::uint8_t>(d + '!');
    // The byte already in the output shows that a flush appends, and that a refused group adds
    // nothing.
    Bytes out{0xAA};
    const bool ok = flush_ascii85_group(group, out);
    ASSERT_EQ(ok, c.want.has_value());
    Bytes want{0xAA};
    if (c.want) want.insert(want.end(), c.want->begin(), c.want->end());
    EXPECT_EQ(out, want);
    // Success empties the group for the next one; a refusal leaves the count as it was.
    EXPECT_EQ(group.count, ok ? 0 : c.digits.size());
  }
}

TEST(DecodeRunLength, DecodesOrRefuses) {
  struct Case {
    const char* name;
    Bytes input;
    std::uint64_t limit;
    std::optional<Bytes> want;
  };
  // A length byte below 0x80 copies that many bytes plus one; one above 0x80 repeats the next byte
  // 257 minus it times, so 0xFE gives three. Reaching the limit ends decoding with success at
  // once, so neither an end byte nor the rest of the run is needed: {0xFE} is refused without a
  // limit but gives an empty result at limit 0.
  const Case cases[] = {
      {"a literal run", {0x02, 'A', 'B', 'C', 0x80}, kNoLimit, b("ABC")},
      {"a repeat", {0xFE, 'A', 0x80}, kNoLimit, b("AAA")},
      {"no end-of-data byte", {0x02, 'A', 'B', 'C'}, kNoLimit, std::nullopt},
      {"a literal run past the end", {0x05, 'A', 'B'}, kNoLimit, Bytes{}},
      {"a repeat with nothing to repeat", {0xFE}, kNoLimit, std::nullopt},
      {"empty input", {}, kNoLimit, std::nullopt},
      {"limit 0", {0xFE}, 0, Bytes{}},
      {"a repeat cut at the limit", {0xFE, 'A'}, 2, b("AA")},
      {"a literal run cut at the limit", {0x02, 'A', 'B', 'C'}, 1, b("A")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bytes> got = decode_run_length(c.input, c.limit);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

// A plain LZW encoder: one clear code, then codes at the width the decoder will expect.
Bytes lzw_encode(const Bytes& data, bool early_change) {
  std::vector<std::pair<std::uint32_t, unsigned>> codes;
  const auto width_for = [&](std::size_t table_size) -> unsigned {
    // With early change the width grows one entry sooner: ten bits start at 511 entries instead of
    // 512.
    const std::size_t n = table_size + (early_change ? 1 : 0);
    return n >= 2048 ? 12 : n >= 1024 ? 11 : n >= 512 ? 10 : 9;
  };
  std::size_t emitted = 0;  // data codes so far; the decoder's table trails them by one entry
  const auto emit = [&](std::uint32_t code) {
    // The first data code adds no entry to the decoder's table, so the first two codes are both
    // sized for 258 entries and the third for 259.
    codes.emplace_back(code, width_for(258 + (emitted == 0 ? 0 : emitted - 1)));
    ++emitted;
  };
  codes.emplace_back(256, 9);
  std::map<Bytes, std::uint32_t> table;
  for (std::uint32_t i = 0; i < 256; ++i) table[Bytes{static_cast<std::uint8_t>(i)}] = i;
  std::uint32_t next = 258;
  Bytes current;
  for (const std::uint8_t byte : data) {
    Bytes longer = current;
    longer.push_back(byte);
    if (table.contains(longer)) {
      current = std::move(longer);
      continue;
    }
    // The current string is not empty here, because every single byte is in the table from the
    // start.
    emit(table[current]);
    // Once 4096 codes are assigned the table stays as it is; no second clear code is sent, so the
    // width remains twelve.
    if (next < 4096) table[longer] = next++;
    current = {byte};
  }
  if (!current.empty()) emit(table[current]);
  codes.emplace_back(257, width_for(258 + (emitted == 0 ? 0 : emitted - 1)));

  Bytes out;
  std::size_t bit = 0;
  for (const auto& [code, width] : codes) {
    // Codes are packed from their top bit down, and the unused low bits of the last byte stay
    // zero.
    for (unsigned i = width; i-- > 0; ++bit) {
      if (bit % 8 == 0) out.push_back(0);
      if (((code >> i) & 1u) != 0) out.back() = static_cast<std::uint8_t>(out.back() | (0x80u >> (bit % 8)));
    }
  }
  return out;
}

TEST(DecodeLzw, DecodesOrRefuses) {
  struct Case {
    const char* name;
    Bytes input;
    bool early_change;
    std::uint64_t limit;
    std::optional<Bytes> want;
  };
  // In the first example code 258 arrives before its entry exists, so it means the previous string
  // plus its own first byte, "--". The dashes come as 1, 2 and 2, so a limit of 4 cuts inside the
  // third data code.
  const Case cases[] = {
      // Codes 256 45 258 258 65 259 66 257.
      {"a published example", {0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01}, true, kNoLimit, b("-----A---B")},
      {"cut at the limit", {0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01}, true, 4, b("----")},
      {"a first code of 300", {0x96, 0x00}, true, kNoLimit, std::nullopt},  // 100101100
      {"a code equal to the table size needs a previous code", {0x81, 0x00}, true, kNoLimit, std::nullopt},  // 258
      {"a trailing partial code ends the data", {0x20, 0x80}, true, kNoLimit, b("A")},  // 65, then 7 bits
      {"no data", {}, true, kNoLimit, Bytes{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bytes> got = decode_lzw(c.input, c.early_change, c.limit);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

TEST(DecodeLzw, EarlyChangeDecidesWhenCodesWiden) {
  // Enough codes to pass 512 and 1024 entries.
  const Bytes data = fixtures::sample_data(6000, 5);
  const Bytes early = lzw_encode(data, true);
  const Bytes late = lzw_encode(data, false);
  // Equal streams would mean that no code fell where the two rules differ, and the checks below
  // would prove nothing.
  ASSERT_NE(early, late);
  EXPECT_EQ(decode_lzw(early, true, kNoLimit), data);
  EXPECT_EQ(decode_lzw(late, false, kNoLimit), data);
  // Comparing with an optional lets the wrong setting fail either way, by refusing the data or by
  // giving other bytes.
  EXPECT_NE(decode_lzw(early, false, kNoLimit), std::optional<Bytes>(data));
  EXPECT_NE(decode_lzw(late, true, kNoLimit), std::optional<Bytes>(data));
}

}  // namespace
}  // namespace quirelet::pdf_syntax
