// The edit script between two lists of word hashes: common prefix and suffix trimmed, large
// middles split at words that occur once on each side (patience anchoring), small ones finished
// by Myers' shortest edit script.
#include <algorithm>
#include <unordered_map>

#include "myers.hpp"
#include "quirelet/compare/text_comparison.hpp"
#include "quirelet/crypt/primitives.hpp"

namespace quirelet::compare {
namespace {

// Above this many words (old plus new) a middle is split at unique words before Myers runs.
constexpr std::size_t kMyersLimit = 3000;
// Splitting levels after which the rest is reported as one replacement.
constexpr std::uint64_t kMaxDepth = 9;

using Hashes = std::span<const std::uint64_t>;

void append(std::vector<DiffOp>& out, DiffOp op, std::size_t count) {
  out.insert(out.end(), count, op);
}

void replace_all(std::vector<DiffOp>& out, std::size_t m, std::size_t n) {
  append(out, DiffOp::Delete, m);
  append(out, DiffOp::Insert, n);
}

struct Occurrences {
  std::uint32_t old_count = 0;
  std::uint32_t new_count = 0;
  std::size_t old_position = 0;
  std::size_t new_position = 0;
};

struct Anchor {
  std::size_t a = 0;
  std::size_t b = 0;
};

// Pairs of positions of the hashes that occur exactly once in each list, by old position.
std::vector<Anchor> unique_pairs(Hashes a, Hashes b) {
  std::unordered_map<std::uint64_t, Occurrences> seen;
  seen.reserve(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    Occurrences& entry = seen[a[i]];
    ++entry.old_count;
    entry.old_position = i;
  }
  for (std::size_t j = 0; j < b.size(); ++j) {
    const auto found = seen.find(b[j]);
    if (found == seen.end()) continue;
    ++found->second.new_count;
    found->second.new_position = j;
  }
  std::vector<Anchor> pairs;
  for (const auto& [hash, entry] : seen) {
    if (entry.old_count == 1 && entry.new_count == 1) pairs.push_back({entry.old_position, entry.new_position});
  }
  std::ranges::sort(pairs, [](const Anchor& l, const Anchor& r) { return l.a != r.a ? l.a < r.a : l.b < r.b; });
  return pairs;
}

// The longest run of pairs whose new positions strictly increase, by patience sorting.
std::vector<Anchor> longest_increasing(const std::vector<Anchor>& pairs) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> tops;  // index into pairs of each pile's top
  std::vector<std::size_t> predecessor(pairs.size(), kNone);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto pile = std::ranges::lower_bound(tops, pairs[i].b, {}, [&](std::size_t t) { return pairs[t].b; });
    const std::size_t index = static_cast<std::size_t>(pile - tops.begin());
    if (index > 0) predecessor[i] = tops[index - 1];
    if (pile == tops.end()) {
      tops.push_back(i);
    } else {
      *pile = i;
    }
  }
  std::vector<Anchor> anchors;
  for (std::size_t at = tops.empty() ? kNone : tops.back(); at != kNone; at = predecessor[at]) {
    anchors.push_back(pairs[at]);
  }
  std::ranges::reverse(anchors);
  return anchors;
}

void diff_anchored(Hashes a, Hashes b, std::vector<DiffOp>& out, std::uint64_t depth) {
  const std::vector<Anchor> pairs = unique_pairs(a, b);
  if (pairs.empty()) return replace_all(out, a.size(), b.size());
  std::size_t x = 0;
  std::size_t y = 0;
  for (const Anchor& anchor : longest_increasing(pairs)) {
    diff_token_hashes(a.subspan(x, anchor.a - x), b.subspan(y, anchor.b - y), out, depth + 1);
    out.push_back(DiffOp::Equal);
    x = anchor.a + 1;
    y = anchor.b + 1;
  }
  diff_token_hashes(a.subspan(x), b.subspan(y), out, depth + 1);
}

}  // namespace

std::uint64_t token_hash(std::string_view text) noexcept {
  // The terminator keeps a word from hashing like the same bytes fed as part of a longer run.
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0xFF);
  return crypt::siphash13(0, 0, bytes);
}

void diff_token_hashes(Hashes a, Hashes b, std::vector<DiffOp>& out, std::uint64_t depth) {
  const std::size_t shorter = std::min(a.size(), b.size());
  std::size_t prefix = 0;
  while (prefix < shorter && a[prefix] == b[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
  append(out, DiffOp::Equal, prefix);
  const Hashes middle_a = a.subspan(prefix, a.size() - prefix - suffix);
  const Hashes middle_b = b.subspan(prefix, b.size() - prefix - suffix);
  const std::size_t m = middle_a.size();
  const std::size_t n = middle_b.size();
  if (m + n > kMyersLimit) {
    if (depth >= kMaxDepth) {
      replace_all(out, m, n);
    } else {
      diff_anchored(middle_a, middle_b, out, depth);
    }
  } else if (m > 0 && n > 0) {
    myers_edit_script(middle_a, middle_b, out);
  } else {
    replace_all(out, m, n);
  }
  append(out, DiffOp::Equal, suffix);
}

}  // namespace quirelet::compare
