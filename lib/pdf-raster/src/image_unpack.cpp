#include "image_unpack.hpp"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace quirelet::pdf_raster {

namespace {

// Sample i of a packed row of `bits`-bit samples (1 to 16), most significant bit first; 0 when
// the row's bytes end before it does.
std::uint32_t packed_sample(std::span<const std::uint8_t> bytes, std::size_t i, std::uint8_t bits) noexcept {
  const std::size_t first_bit = i * bits;
  const std::size_t end_bit = first_bit + bits;
  if (end_bit > bytes.size() * 8) return 0;
  std::uint32_t value = 0;
  const std::size_t last_byte = (end_bit - 1) / 8;
  for (std::size_t k = first_bit / 8; k <= last_byte; ++k) value = (value << 8) | bytes[k];
  value >>= (last_byte + 1) * 8 - end_bit;
  return value & ((1U << bits) - 1);
}

// Spreads one packed row at a time. Every possible byte of 1, 2 or 4-bit samples is spread once
// into its group of scaled samples, so a row copies one whole group per packed byte; masks of
// hundreds of millions of pixels come through here.
class RowUnpacker {
 public:
  RowUnpacker(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t components, std::uint8_t bits)
      : data_(data),
        per_row_(static_cast<std::size_t>(width) * components),
        row_bytes_((per_row_ * bits + 7) / 8),
        bits_(bits) {
    if (bits >= 8 || 8 % bits != 0) return;
    const std::uint32_t max_value = (1U << bits) - 1;
    const std::size_t per_byte = 8U / bits;
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
      for (std::size_t j = 0; j < per_byte; ++j) {
        const std::uint32_t v = (byte >> (8 - bits * (j + 1))) & max_value;
        spread_[byte][j] = static_cast<std::uint8_t>(v * 255 / max_value);
      }
    }
  }

  [[nodiscard]] std::size_t per_row() const noexcept { return per_row_; }
  // Rows the data reaches, the last perhaps in part; every row after them is all 0. Short
  // data for a large image is common (and cheap to send), so those rows cost no work.
  [[nodiscard]] std::size_t rows_with_data() const noexcept {
    return row_bytes_ == 0 ? 0 : (data_.size() + row_bytes_ - 1) / row_bytes_;
  }

  // The packed bytes of row y that the data holds (fewer than a full row at its end).
  [[nodiscard]] std::span<const std::uint8_t> packed(std::size_t y) const noexcept {
    const std::size_t start = y * row_bytes_;
    if (start >= data_.size()) return {};
    return data_.subspan(start, std::min(row_bytes_, data_.size() - start));
  }

  // Writes per_row() samples of row y; what the data does not reach is 0.
  void row(std::size_t y, std::uint8_t* out) const noexcept {
    const auto bytes = packed(y);
    switch (bits_) {
      case 1: spread<1>(bytes, out); return;
      case 2: spread<2>(bytes, out); return;
      case 4: spread<4>(bytes, out); return;
      case 8: {
        const std::size_t n = std::min(per_row_, bytes.size());
        if (n != 0) std::memcpy(out, bytes.data(), n);
        std::fill(out + n, out + per_row_, 0);
        return;
      }
      case 16: {
        const std::size_t n = std::min(per_row_, bytes.size() / 2);
        for (std::size_t i = 0; i < n; ++i) out[i] = bytes[2 * i];
        std::fill(out + n, out + per_row_, 0);
        return;
      }
      default: {
        // Depths that do not divide a byte: each sample read on its own, rounded to the byte
        // scale.
        const std::uint32_t max_value = (1U << bits_) - 1;
        for (std::size_t i = 0; i < per_row_; ++i) {
          out[i] = static_cast<std::uint8_t>((packed_sample(bytes, i, bits_) * 255 + max_value / 2) / max_value);
        }
      }
    }
  }

 private:
  template <std::uint8_t Bits>
  void spread(std::span<const std::uint8_t> bytes, std::uint8_t* out) const noexcept {
    constexpr std::size_t kPerByte = 8 / Bits;
    // Whole groups while the row has room for them, then the part of a group that still fits.
    const std::size_t whole = std::min(bytes.size(), per_row_ / kPerByte);
    for (std::size_t k = 0; k < whole; ++k) std::memcpy(out + k * kPerByte, spread_[bytes[k]].data(), kPerByte);
    std::size_t done = whole * kPerByte;
    if (whole < bytes.size() && done < per_row_) {
      std::copy_n(spread_[bytes[whole]].begin(), per_row_ - done, out + done);
      done = per_row_;
    }
    std::fill(out + done, out + per_row_, 0);
  }

  std::span<const std::uint8_t> data_;
  std::size_t per_row_;
  std::size_t row_bytes_;
  std::uint8_t bits_;
  std::array<std::array<std::uint8_t, 8>, 256> spread_{};
};

// Set bits of a byte, and of a word in a few shifts: without a popcount instruction in the
// target, std::popcount becomes a library call per byte.
constexpr std::array<std::uint8_t, 256> kOnes = [] {
  std::array<std::uint8_t, 256> ones{};
  for (std::size_t v = 0; v < 256; ++v) ones[v] = static_cast<std::uint8_t>(ones[v / 2] + (v & 1));
  return ones;
}();

constexpr std::uint64_t ones_in_word(std::uint64_t v) noexcept {
  v = v - ((v >> 1) & 0x5555555555555555ULL);
  v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return (v * 0x0101010101010101ULL) >> 56;
}

// Set bits among bit positions [from, to) of a row, most significant bit first; positions past
// the bytes the row holds count as clear.
std::uint64_t ones_between(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t to) noexcept {
  to = std::min(to, bytes.size() * 8);
  if (from >= to) return 0;
  std::size_t first = from / 8;
  const std::size_t last = (to - 1) / 8;
  const auto head = static_cast<std::uint8_t>(0xFFU >> (from % 8));
  const auto tail = static_cast<std::uint8_t>(0xFFU << (7 - (to - 1) % 8));
  if (first == last) return kOnes[bytes[first] & head & tail];
  std::uint64_t ones = std::uint64_t{kOnes[bytes[first] & head]} + kOnes[bytes[last] & tail];
  ++first;
  for (; first + 8 <= last; first += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + first, sizeof word);
    if (word != 0) ones += ones_in_word(word);
  }
  for (; first < last; ++first) ones += kOnes[bytes[first]];
  return ones;
}

// For 1-bit rows reduced by 2 or 4 across: the set bits of each group of `Group` bits of a
// byte, most significant first, so a packed byte adds to 8 / Group block sums in one lookup.
template <std::size_t Group>
constexpr std::array<std::array<std::uint8_t, 8 / Group>, 256> kGroupOnes = [] {
  std::array<std::array<std::uint8_t, 8 / Group>, 256> table{};
  for (std::size_t v = 0; v < 256; ++v) {
    for (std::size_t g = 0; g < 8 / Group; ++g) {
      const std::size_t shift = 8 - Group * (g + 1);
      table[v][g] = kOnes[(v >> shift) & ((1U << Group) - 1)];
    }
  }
  return table;
}();

// Adds the set bits of each block of `Group` bits of one packed row to `sums`, one per block;
// bits past `width` (the row's padding) are not counted.
template <std::size_t Group>
void add_group_ones(std::span<const std::uint8_t> bytes, std::size_t width, std::span<std::uint64_t> sums) noexcept {
  constexpr std::size_t kPerByte = 8 / Group;
  const std::size_t whole = std::min(bytes.size(), width / 8);
  for (std::size_t k = 0; k < whole; ++k) {
    const auto& ones = kGroupOnes<Group>[bytes[k]];
    for (std::size_t g = 0; g < kPerByte; ++g) sums[k * kPerByte + g] += ones[g];
  }
  if (whole < bytes.size() && width % 8 != 0) {
    const auto last = static_cast<std::uint8_t>(bytes[whole] & (0xFFU << (8 - width % 8)));
    const auto& ones = kGroupOnes<Group>[last];
    for (std::size_t g = 0; g < kPerByte && whole * kPerByte + g < sums.size(); ++g)
      sums[whole * kPerByte + g] += ones[g];
  }
}

// Adds a row of samples to the column sums below it. The compiler leaves the plain loop scalar:
// the samples' bytes could alias the sums.
void add_row_plain(std::uint32_t* columns, std::span<const std::uint8_t> samples) noexcept {
  for (std::size_t i = 0; i < samples.size(); ++i) columns[i] += samples[i];
}

[[gnu::target("avx2")]] void add_row_avx2(std::uint32_t* columns, std::span<const std::uint8_t> samples) noexcept {
  std::size_t i = 0;
  for (; i + 8 <= samples.size(); i += 8) {
    const __m256i bytes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples.data() + i)));
    auto* sums = reinterpret_cast<__m256i*>(columns + i);
    _mm256_storeu_si256(sums, _mm256_add_epi32(_mm256_loadu_si256(sums), bytes));
  }
  add_row_plain(columns + i, samples.subspan(i));
}

void add_row_to_columns(std::uint32_t* columns, std::span<const std::uint8_t> samples) noexcept {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    add_row_avx2(columns, samples);
  } else {
    add_row_plain(columns, samples);
  }
}

// Column sums are 32-bit so that adding a row of bytes to them vectorises; a band taller than
// this many rows is added into the block sums in parts before they could overflow.
constexpr std::size_t kRowsPerColumnSum = std::size_t{1} << 24;

// Adds each block of `fx` columns (`C` samples a column; 0 for `c` known only at run time) of
// one band's column sums to its block's sums, and clears the column sums for the next band.
template <std::size_t C>
void add_column_blocks(std::span<std::uint32_t> columns, std::size_t c, std::size_t width, std::size_t fx,
                       std::span<std::uint64_t> sums) noexcept {
  const std::size_t channels = C != 0 ? C : c;
  const std::size_t out_width = sums.size() / channels;
  for (std::size_t ox = 0; ox < out_width; ++ox) {
    const std::size_t x_end = std::min((ox + 1) * fx, width);
    std::uint64_t* sum = sums.data() + ox * channels;
    const std::uint32_t* column = columns.data() + ox * fx * channels;
    for (std::size_t x = ox * fx; x < x_end; ++x, column += channels) {
      for (std::size_t k = 0; k < channels; ++k) sum[k] += column[k];
    }
  }
  std::fill(columns.begin(), columns.end(), 0);
}

void add_column_blocks(std::span<std::uint32_t> columns, std::size_t c, std::size_t width, std::size_t fx,
                       std::span<std::uint64_t> sums) noexcept {
  switch (c) {
    case 1: add_column_blocks<1>(columns, c, width, fx, sums); return;
    case 3: add_column_blocks<3>(columns, c, width, fx, sums); return;
    case 4: add_column_blocks<4>(columns, c, width, fx, sums); return;
    default: add_column_blocks<0>(columns, c, width, fx, sums);
  }
}

// (total + n / 2) / n for the totals of blocks of n samples: a multiplication by the reciprocal
// and one correction instead of a division per sample. The product is off by less than one
// for every total below 2^50, so the correction lands on the exact quotient.
class RoundedMean {
 public:
  explicit RoundedMean(std::uint64_t n) noexcept : n_(n), inverse_(1.0 / static_cast<double>(n)) {}
  [[nodiscard]] std::uint8_t operator()(std::uint64_t total) const noexcept {
    const std::uint64_t a = total + n_ / 2;
    auto q = static_cast<std::uint64_t>(static_cast<double>(a) * inverse_);
    if (q * n_ > a) {
      --q;
    } else if ((q + 1) * n_ <= a) {
      ++q;
    }
    return static_cast<std::uint8_t>(q);
  }

 private:
  std::uint64_t n_;
  double inverse_;
};

// The rounded means of blocks of n samples looked up by their total when n is small enough for
// a table of every total (the common reductions by a few samples each way).
class BlockMeans {
 public:
  explicit BlockMeans(std::uint64_t n) : mean_(n) {
    if (n > kMaxTabled) return;
    table_.resize(n * 255 + 1);
    for (std::size_t total = 0; total < table_.size(); ++total) table_[total] = mean_(total);
  }
  [[nodiscard]] std::uint8_t operator()(std::uint64_t total) const noexcept {
    return total < table_.size() ? table_[total] : mean_(total);
  }

 private:
  static constexpr std::uint64_t kMaxTabled = 256;
  RoundedMean mean_;
  std::vector<std::uint8_t> table_;
};

std::vector<std::uint8_t> unpack_reduced(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                                         std::uint32_t components, std::uint8_t bits, Reduction reduction) {
  const std::size_t c = components;
  const std::size_t fx = reduction.x;
  const std::size_t fy = reduction.y;
  const std::size_t out_width = reduced_side(width, reduction.x);
  const std::size_t out_height = reduced_side(height, reduction.y);
  std::vector<std::uint8_t> out(out_width * out_height * c);
  const RowUnpacker rows(data, width, components, bits);
  // Sums of one band of fy source rows per delivered sample. 1-bit single-channel rows averaged
  // over a byte or more are counted straight from their packed bytes (the sum is then a count
  // of 1 bits); narrower blocks are cheaper to sum from spread samples.
  const bool count_bits = bits == 1 && components == 1 && fx >= 8;
  // Blocks of 2 or 4 bits are counted a packed byte at a time.
  const bool count_groups = bits == 1 && components == 1 && (fx == 2 || fx == 4);
  const bool counts = count_bits || count_groups;
  std::vector<std::uint64_t> sums(out_width * c);
  // Bytes are summed straight from the data; narrower or wider samples are spread into `row`.
  std::vector<std::uint8_t> row(counts || bits == 8 ? 0 : rows.per_row());
  std::vector<std::uint32_t> columns(counts ? 0 : rows.per_row());
  std::vector<std::uint64_t> row_ones(count_bits ? out_width : 0);
  std::span<const std::uint8_t> previous;
  // Blocks wholly below the data average to 0, as `out` already holds.
  const std::size_t bands_with_data = std::min(out_height, (rows.rows_with_data() + fy - 1) / fy);
  BlockMeans whole_blocks(fx * fy);
  for (std::size_t oy = 0; oy < bands_with_data; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const std::size_t y_end = std::min<std::size_t>((oy + 1) * fy, height);
    for (std::size_t y = oy * fy; y < y_end; ++y) {
      if (count_bits) {
        // Masks repeat rows a lot (blank lines, bars, margins): a row the same as the one
        // before it adds the same counts again.
        const auto bytes = rows.packed(y);
        const bool repeated = y > 0 && bytes.size() == previous.size() &&
                              (bytes.empty() || std::memcmp(bytes.data(), previous.data(), bytes.size()) == 0);
        if (!repeated) {
          for (std::size_t ox = 0; ox < out_width; ++ox) row_ones[ox] = ones_between(bytes, ox * fx, (ox + 1) * fx);
        }
        for (std::size_t ox = 0; ox < out_width; ++ox) sums[ox] += row_ones[ox];
        previous = bytes;
        continue;
      }
      if (count_groups) {
        if (fx == 2) {
          add_group_ones<2>(rows.packed(y), width, sums);
        } else {
          add_group_ones<4>(rows.packed(y), width, sums);
        }
        continue;
      }
      if (y != oy * fy && (y - oy * fy) % kRowsPerColumnSum == 0) add_column_blocks(columns, c, width, fx, sums);
      std::span<const std::uint8_t> samples = rows.packed(y);
      if (bits == 8) {
        samples = samples.first(std::min(samples.size(), columns.size()));
      } else {
        rows.row(y, row.data());
        samples = row;
      }
      // What short data leaves out of the row adds nothing.
      add_row_to_columns(columns.data(), samples);
    }
    // The band's column sums, then each block's columns together.
    if (!counts) add_column_blocks(columns, c, width, fx, sums);
    const std::uint64_t block_height = y_end - oy * fy;
    std::uint8_t* out_row = out.data() + oy * out_width * c;
    // Only the last band and the last column hold smaller blocks.
    if (block_height != fy) whole_blocks = BlockMeans(fx * block_height);
    const std::size_t whole_columns = width / fx;
    for (std::size_t i = 0; i < whole_columns * c; ++i) {
      out_row[i] = whole_blocks(counts ? sums[i] * 255 : sums[i]);  // counted rows have one channel
    }
    if (whole_columns < out_width) {
      const RoundedMean mean((width - whole_columns * fx) * block_height);
      for (std::size_t k = 0; k < c; ++k) {
        out_row[whole_columns * c + k] = mean(counts ? sums[whole_columns] * 255 : sums[whole_columns * c + k]);
      }
    }
  }
  return out;
}

}  // namespace

std::uint32_t reduction_factor(std::uint32_t side, std::uint32_t target) noexcept {
  if (target == 0) return 1;
  const std::uint64_t factor = side / (2 * std::uint64_t{target});
  return factor >= 2 ? static_cast<std::uint32_t>(factor) : 1;
}

std::vector<std::uint8_t> unpack_samples(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                                         std::uint32_t components, std::uint8_t bits, Reduction reduction) {
  if (reduction.x == 0 || reduction.y == 0) reduction = {};
  if (reduction != Reduction{}) return unpack_reduced(data, width, height, components, bits, reduction);
  const std::size_t per_row = static_cast<std::size_t>(width) * components;
  if (bits == 8) {
    // Rows are already one byte per sample and unpadded: copy what the data holds.
    std::vector<std::uint8_t> out(per_row * height, 0);
    std::copy_n(data.begin(), std::min(data.size(), out.size()), out.begin());
    return out;
  }
  std::vector<std::uint8_t> out(per_row * height, 0);
  const RowUnpacker rows(data, width, components, bits);
  const std::size_t rows_with_data = std::min<std::size_t>(height, rows.rows_with_data());
  for (std::size_t y = 0; y < rows_with_data; ++y) rows.row(y, out.data() + y * per_row);
  return out;
}

std::vector<std::uint16_t> unpack_wide_samples(std::span<const std::uint8_t> data, std::uint32_t width,
                                               std::uint32_t height, std::uint32_t components, std::uint8_t bits) {
  const std::size_t per_row = static_cast<std::size_t>(width) * components;
  std::vector<std::uint16_t> out(per_row * height, 0);
  if (bits == 0 || bits > 16) return out;
  const std::size_t row_bytes = (per_row * bits + 7) / 8;
  for (std::size_t y = 0; y < height && y * row_bytes < data.size(); ++y) {
    const auto row = data.subspan(y * row_bytes, std::min(row_bytes, data.size() - y * row_bytes));
    for (std::size_t i = 0; i < per_row; ++i) {
      out[y * per_row + i] = static_cast<std::uint16_t>(packed_sample(row, i, bits));
    }
  }
  return out;
}

}  // namespace quirelet::pdf_raster
