#include "quirelet/filters/ccitt.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "ccitt_bits.hpp"
#include "ccitt_codes.hpp"

namespace quirelet::filters {
namespace {

using ccitt::BitReader;
using ccitt::Mode;

constexpr std::uint32_t kEol = 0x001;
constexpr std::uint32_t kEofb = 0x001001;  // two EOL codes back to back
constexpr unsigned kMinEolZeros = 11;      // no run or mode code starts with this many zeros
constexpr std::uint64_t kRunCap = std::uint64_t{1} << 40;
constexpr std::size_t kSentinels = 3;  // b1 may sit on the first sentinel and b2 after it
constexpr unsigned kMaxRtcCodes = 6;

struct Options {
  CcittParams params;
  std::uint32_t max_rows = UINT32_MAX;
  bool exact_eofb = false;  // MMR: only a plain EOFB ends the data, no fill, no lone EOL
};

class Decoder {
 public:
  Decoder(std::span<const std::uint8_t> data, const Options& options, CcittRowSink& sink)
      : reader_(data), options_(options), sink_(sink), columns_(options.params.columns) {}

  std::expected<CcittDone, CcittFailure> run();

 private:
  // Everything between two rows: alignment, EOL codes, the end tests and the tag bit. Gives
  // how decoding ends, or nothing with `two_d` set for the row that follows.
  std::optional<CcittEnd> start_row(bool& two_d);
  void skip_trailing_eols();
  [[nodiscard]] std::expected<void, CcittError> decode_1d();
  [[nodiscard]] std::expected<void, CcittError> decode_2d();
  [[nodiscard]] std::expected<std::uint64_t, CcittError> read_run(bool black);
  [[nodiscard]] std::expected<void, CcittError> push(std::uint64_t change);
  [[nodiscard]] CcittError lookup_failure(unsigned index_bits) const noexcept {
    return reader_.bits_left() < index_bits ? CcittError::TruncatedRow : CcittError::InvalidCode;
  }
  bool recover_damaged_row();

  BitReader reader_;
  const Options& options_;
  CcittRowSink& sink_;
  std::uint32_t columns_;
  std::uint32_t row_ = 0;
  std::uint32_t damaged_ = 0;
  std::vector<std::uint32_t> reference_;  // the row above, with sentinels
  std::vector<std::uint32_t> coding_;     // the row being decoded
};

std::expected<CcittDone, CcittFailure> Decoder::run() {
  if (columns_ == 0) return std::unexpected(CcittFailure{CcittError::BadParameters, 0, 0});
  reference_.assign(kSentinels, columns_);  // the row above the first is white
  for (;;) {
    bool two_d = false;
    if (const std::optional<CcittEnd> end = start_row(two_d)) {
      return CcittDone{row_, reader_.bytes_used(), *end, damaged_};
    }
    if (const auto decoded = two_d ? decode_2d() : decode_1d(); !decoded) {
      if (!recover_damaged_row()) return std::unexpected(CcittFailure{decoded.error(), row_, reader_.bytes_used()});
      coding_.assign(reference_.begin(), reference_.end() - kSentinels);
    }
    const bool more = sink_.on_row(row_, coding_);
    ++row_;
    if (!more) return CcittDone{row_, reader_.bytes_used(), CcittEnd::SinkStopped, damaged_};
    coding_.insert(coding_.end(), kSentinels, columns_);
    std::swap(reference_, coding_);
  }
}

std::optional<CcittEnd> Decoder::start_row(bool& two_d) {
  const CcittParams& p = options_.params;
  const bool eol_fill = p.k >= 0 && p.end_of_line;
  if (p.encoded_byte_align && !eol_fill) reader_.align_to_byte();
  if (p.rows != 0 && row_ >= p.rows) {
    if (p.end_of_block) skip_trailing_eols();
    return CcittEnd::RowsComplete;
  }
  if (p.rows == 0 && row_ >= options_.max_rows) return CcittEnd::RowLimit;

  if (options_.exact_eofb) {
    if (reader_.bits_left() >= 24 && reader_.peek(24) == kEofb) {
      reader_.skip(24);
      return CcittEnd::EndOfBlock;
    }
  } else {
    // EOL codes, each after any number of fill bits; in mixed coding an RTC repeats EOL plus
    // tag bit. Zero bits up to the end of the data are padding.
    unsigned eols = 0;
    for (;;) {
      const std::uint64_t zeros = reader_.count_zeros();
      if (zeros == reader_.bits_left()) {
        if (eols >= 2 && p.end_of_block) return CcittEnd::EndOfBlock;
        reader_.skip(zeros);
        return CcittEnd::EndOfData;
      }
      if (zeros < kMinEolZeros) break;
      reader_.skip(zeros + 1);
      ++eols;
      if (p.k > 0 && reader_.bits_left() > 1) {
        const std::uint64_t at = reader_.position();
        reader_.skip(1);
        if (reader_.count_zeros() < kMinEolZeros) reader_.seek(at);  // the tag of a row
      }
    }
    if (eols >= 2 && p.end_of_block) return CcittEnd::EndOfBlock;
  }
  if (reader_.at_end()) return CcittEnd::EndOfData;
  if (p.k > 0) {
    two_d = reader_.peek(1) == 0;
    reader_.skip(1);
  } else {
    two_d = p.k < 0;
  }
  return std::nullopt;
}

// After the last row only a plain end-of-block code is taken, so that the count of bytes
// used stops right where it ends and data that follows is left alone.
void Decoder::skip_trailing_eols() {
  const CcittParams& p = options_.params;
  if (p.k < 0) {
    if (reader_.bits_left() >= 24 && reader_.peek(24) == kEofb) reader_.skip(24);
    return;
  }
  for (unsigned i = 0; i < kMaxRtcCodes && reader_.bits_left() >= ccitt::kEolBits; ++i) {
    if (reader_.peek(ccitt::kEolBits) != kEol) return;
    reader_.skip(ccitt::kEolBits);
    if (p.k > 0 && reader_.bits_left() >= 1 && reader_.peek(1) == 1) reader_.skip(1);
  }
}

std::expected<std::uint64_t, CcittError> Decoder::read_run(bool black) {
  std::uint64_t run = 0;
  for (;;) {
    const std::uint32_t entry = black ? ccitt::kBlackTable[reader_.peek(ccitt::kBlackIndexBits)]
                                      : ccitt::kWhiteTable[reader_.peek(ccitt::kWhiteIndexBits)];
    if (entry == 0) [[unlikely]] {
      return std::unexpected(lookup_failure(black ? ccitt::kBlackIndexBits : ccitt::kWhiteIndexBits));
    }
    reader_.skip(entry >> 16);
    if (reader_.overrun()) [[unlikely]]
      return std::unexpected(CcittError::TruncatedRow);
    const std::uint32_t length = entry & 0xFFFF;
    run = std::min(run + length, kRunCap);
    if (length < 64) return run;  // a terminating code ends the run; make-up codes add to it
  }
}

// A change at the right edge is no change within the row. A row never needs more changes than
// it has pixels, so more means runs of length 0 piling up: refused rather than stored.
std::expected<void, CcittError> Decoder::push(std::uint64_t change) {
  if (change >= columns_) return {};
  if (coding_.size() > columns_) [[unlikely]]
    return std::unexpected(CcittError::BadChangingElement);
  coding_.push_back(static_cast<std::uint32_t>(change));
  return {};
}

std::expected<void, CcittError> Decoder::decode_1d() {
  coding_.clear();
  std::uint64_t a0 = 0;
  bool black = false;
  while (a0 < columns_) {
    const auto run = read_run(black);
    if (!run) return std::unexpected(run.error());
    const std::uint64_t a1 = std::min<std::uint64_t>(a0 + *run, columns_);
    if (const auto pushed = push(a1); !pushed) return pushed;
    a0 = a1;
    black = !black;
  }
  return {};
}

std::expected<void, CcittError> Decoder::decode_2d() {
  coding_.clear();
  const std::int64_t columns = columns_;
  std::int64_t a0 = -1;   // the imaginary white pixel before the row
  std::size_t color = 0;  // 0 white, 1 black: the colour of a0
  std::size_t i = 0;      // into reference_, kept near b1 as a0 moves
  const std::vector<std::uint32_t>& ref = reference_;
  while (a0 < columns) {
    // b1: the first change right of a0 to the colour opposite a0's (changes at even indexes
    // turn black); b2 the next change. The sentinels stop both searches.
    while (i > 0 && ref[i - 1] > a0) --i;
    while (ref[i] <= a0) ++i;
    if ((i & 1) != color) ++i;
    const std::int64_t b1 = ref[i];
    const std::int64_t b2 = ref[i + 1];

    const std::uint16_t entry = ccitt::kModeTable[reader_.peek(ccitt::kModeIndexBits)];
    if (entry == 0) [[unlikely]]
      return std::unexpected(lookup_failure(ccitt::kModeIndexBits));
    reader_.skip(entry >> 8);
    if (reader_.overrun()) [[unlikely]]
      return std::unexpected(CcittError::TruncatedRow);

    const Mode mode = static_cast<Mode>(entry & 0xFF);
    if (mode == Mode::Pass) {
      a0 = b2;
      continue;
    }
    if (mode == Mode::Horizontal) {
      const std::int64_t start = std::max<std::int64_t>(a0, 0);
      const auto first = read_run(color != 0);
      if (!first) return std::unexpected(first.error());
      const auto second = read_run(color == 0);
      if (!second) return std::unexpected(second.error());
      const std::int64_t a1 = std::min<std::int64_t>(start + static_cast<std::int64_t>(*first), columns);
      const std::int64_t a2 = std::min<std::int64_t>(a1 + static_cast<std::int64_t>(*second), columns);
      if (const auto pushed = push(static_cast<std::uint64_t>(a1)); !pushed) return pushed;
      if (const auto pushed = push(static_cast<std::uint64_t>(a2)); !pushed) return pushed;
      a0 = a2;
      continue;
    }
    static constexpr int kOffsets[] = {0, 0, 0, 0, 1, 2, 3, -1, -2, -3};
    const std::int64_t a1 = b1 + kOffsets[static_cast<std::size_t>(mode)];
    if (a1 < 0 || a1 < a0) [[unlikely]]
      return std::unexpected(CcittError::BadChangingElement);
    const std::int64_t clipped = std::min(a1, columns);
    if (const auto pushed = push(static_cast<std::uint64_t>(clipped)); !pushed) return pushed;
    a0 = clipped;
    color ^= 1;
  }
  return {};
}

// A damaged row is tolerated only where EOL codes let decoding find its place again.
bool Decoder::recover_damaged_row() {
  const CcittParams& p = options_.params;
  if (p.k < 0 || !p.end_of_line || damaged_ >= p.damaged_rows_before_error) return false;
  ++damaged_;
  for (;;) {
    const std::uint64_t zeros = reader_.count_zeros();
    if (zeros == reader_.bits_left() || zeros >= kMinEolZeros) return true;  // at the next EOL or the end
    reader_.skip(zeros + 1);
  }
}

}  // namespace

std::expected<CcittDone, CcittFailure> decode_ccitt(std::span<const std::uint8_t> data, const CcittParams& params,
                                                    CcittRowSink& sink, std::uint32_t max_rows) {
  const Options options{params, max_rows, false};
  return Decoder(data, options, sink).run();
}

std::expected<CcittDone, CcittFailure> decode_mmr(std::span<const std::uint8_t> data, std::uint32_t width,
                                                  std::uint32_t height, CcittRowSink& sink) {
  CcittParams params;
  params.k = -1;
  params.columns = width;
  params.rows = height;
  params.end_of_block = true;
  params.black_is_1 = true;
  Options options{params, UINT32_MAX, true};
  // A bitmap of no rows holds nothing to decode; rows 0 would otherwise mean "until the end".
  if (height == 0) return CcittDone{0, 0, CcittEnd::RowsComplete, 0};
  return Decoder(data, options, sink).run();
}

}  // namespace quirelet::filters
