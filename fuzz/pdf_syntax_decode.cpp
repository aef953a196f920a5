// Fuzz target for the renderer's byte decoders: the tolerant inflater, LZW, ASCII85,
// ASCIIHex, RunLength, the predictors and the filter chain over arbitrary bytes.
// Invariants: no decoder writes more than its limit (or, for the text filters, more than its
// input allows), the predictors never grow their input, and the tolerant inflater gives back
// exactly what a stored-block stream of the payload holds.
//
// Input layout:
//   byte 0   bits 0-2: which decoder (see the switch), bits 3-5: limit, one of kLimits
//   byte 1   predictor parameters A, byte 2: predictor parameters B (see `predictor_params`)
//   the rest the data to decode
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-syntax/byte_filters.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "quirelet/pdf-syntax/huffman_table.hpp"
#include "quirelet/pdf-syntax/inflate.hpp"
#include "quirelet/pdf-syntax/predictor.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace {

using namespace quirelet::pdf_syntax;

constexpr std::uint64_t kLimits[] = {0, 1, 7, 100, 4096, 65536, 1 << 20, 1 << 20};

void check(bool condition) {
  if (!condition) __builtin_trap();
}

PredictorParams predictor_params(std::uint8_t a, std::uint8_t b) {
  static constexpr std::uint8_t kPredictors[] = {1, 2, 10, 12, 15, 11, 3, 0};
  static constexpr std::uint8_t kColors[] = {1, 3, 4, 255};
  static constexpr std::uint8_t kBits[] = {8, 1, 2, 4, 16, 8, 3, 0};
  PredictorParams p;
  p.predictor = kPredictors[a & 7];
  p.colors = kColors[(a >> 3) & 3];
  p.bits_per_component = kBits[(a >> 5) & 7];
  p.columns = b == 255 ? 0 : 1 + (b & 127);
  p.early_change = (b >> 7) & 1;
  return p;
}

// A stored-block deflate stream of `data`: what the inflater must give back whole.
std::vector<std::uint8_t> stored_deflate(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  std::size_t pos = 0;
  do {
    const std::size_t n = std::min<std::size_t>(data.size() - pos, 65535);
    out.push_back(pos + n == data.size() ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(n));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(~n));
    out.push_back(static_cast<std::uint8_t>(~n >> 8));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
               data.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < data.size());
  return out;
}

void fuzz_chain(std::span<const std::uint8_t> payload, std::uint8_t a, std::uint64_t limit) {
  static constexpr const char* kDicts[] = {
      "<< /Filter /Fl >>",
      "<< /Filter /LZW /DecodeParms << /EarlyChange 0 >> >>",
      "<< /Filter /RL >>",
      "<< /Filter [/AHx /Fl] /DecodeParms [null << /Predictor 12 /Columns 3 >>] >>",
      "<< /Filter [/A85 /LZWDecode] >>",
      "<< /Filter [/Fl /Fl] >>",
      "<< /Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 3 /BitsPerComponent 4 /Columns 5 >> >>",
      "<< /Filter [/RL /FlateDecode] >>",
  };
  const std::string text = kDicts[a & 7];
  const auto dict = SyntaxReader(quirelet::base::byte_view(text)).read_dict(SyntaxContext());
  check(dict.has_value());
  const auto result = decode_filter_chain(SyntaxStream{*dict, payload}, ImageDecodeParams{}, limit);
  if (result) check(result->data.size() <= limit);  // every last filter here honours the limit
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t control = data[0];
  const std::uint64_t limit = kLimits[(control >> 3) & 7];
  const std::span<const std::uint8_t> payload(data + 3, size - 3);

  switch (control & 7) {
    case 0: {
      check(inflate_tolerant(payload, limit).size() <= limit);
      break;
    }
    case 1: {
      // Whatever the payload, a stored-block stream of it inflates back to it.
      const std::vector<std::uint8_t> stored = stored_deflate(payload);
      check(inflate_tolerant(stored, UINT64_MAX) == std::vector<std::uint8_t>(payload.begin(), payload.end()));
      break;
    }
    case 2: {
      const auto out = decode_lzw(payload, (data[1] & 1) != 0, limit);
      if (out) check(out->size() <= limit);
      break;
    }
    case 3: {
      const auto out = decode_ascii85(payload);
      if (out) check(out->size() <= payload.size() * 4);  // "z" is the largest growth
      const auto hex = decode_ascii_hex(payload);
      if (hex) check(hex->size() <= payload.size() / 2 + 1);
      break;
    }
    case 4: {
      const auto out = decode_run_length(payload, limit);
      if (out) check(out->size() <= limit);
      break;
    }
    case 5: {
      const auto out = apply_predictor({payload.begin(), payload.end()}, predictor_params(data[1], data[2]));
      if (out) check(out->size() <= payload.size());
      break;
    }
    case 6: {
      // Arbitrary code lengths (at most 15, as deflate gives them) make some table.
      std::vector<std::uint8_t> lengths(payload.begin(), payload.begin() + std::min<std::size_t>(payload.size(), 320));
      for (std::uint8_t& l : lengths) l &= 15;
      const HuffmanTable table = build_huffman_table(lengths);
      // Every index of the longest code, or the single empty entry of a table without codes.
      const bool any_code = std::any_of(lengths.begin(), lengths.end(), [](std::uint8_t l) { return l != 0; });
      check(table.entries.size() == (any_code ? std::size_t{1} << table.index_bits : 1));
      // An entry never claims a code longer than the index it is found at.
      for (const std::uint32_t entry : table.entries) check((entry >> 16) <= table.index_bits);
      break;
    }
    default: fuzz_chain(payload, data[1], limit); break;
  }
  return 0;
}
