// Descendant CIDFont metrics. W and W2 ranges may each cover up to 65536 CIDs and a hostile
// array may repeat them many times, so the groups are first collected as segments and then
// written once per CID, latest segment first, skipping CIDs already written.
#include "cid_metrics.hpp"

#include <cmath>
#include <limits>

#include "quirelet/pdf-syntax/filter_chain.hpp"

namespace quirelet::pdf_interpret {
namespace {

using pdf_syntax::SyntaxObject;

// Upper end for ranged groups in W and W2 and for bracketed runs in W. It also sets the size of
// the table in FreeCids, so a larger value costs memory on each call of materialize.
constexpr std::uint32_t kLastRangedCid = 0xFFFF;

// The CIDs first to last, both included, that share one value. A bracketed run gives one segment
// per CID, a ranged group gives a single one.
template <typename T>
struct Segment {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  T value{};
};

// Smallest CID at or above a start that no later segment wrote yet, over 0..65535.
class FreeCids {
 public:
  // One slot per CID 0..65535 and one more for 65536, which is never taken and so ends each
  // search. A slot that holds its own index is free.
  FreeCids() : next_(kLastRangedCid + 2) {
    for (std::uint32_t i = 0; i < next_.size(); ++i) next_[i] = i;
  }
  // Follows the links to a free slot, then points the slots it passed straight at it, so ranges
  // that cover taken CIDs again cost little. After 5, 6 and 7 are taken, find(5) walks up to 8,
  // returns it and leaves 5, 6 and 7 linked to 8.
  std::uint32_t find(std::uint32_t cid) {
    std::uint32_t root = cid;
    while (next_[root] != root) root = next_[root];
    while (next_[cid] != root) cid = std::exchange(next_[cid], root);
    return root;
  }
  // The CID must be free, as one just returned by find. The link to cid + 1 may lead to a taken
  // slot; find follows on from there.
  void take(std::uint32_t cid) { next_[cid] = cid + 1; }

 private:
  std::vector<std::uint32_t> next_;
};

// With 1..3 = 500 followed by 2..2 = 700, CID 2 gets 700 first; the earlier segment then fills 1
// and 3 and jumps over 2.
template <typename T>
std::unordered_map<std::uint32_t, T> materialize(const std::vector<Segment<T>>& segments) {
  std::unordered_map<std::uint32_t, T> map;
  FreeCids free;
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    // FreeCids has no slot for these CIDs. try_emplace leaves an existing entry alone, so the
    // later segment wins here too.
    if (it->first > kLastRangedCid) {
      map.try_emplace(it->first, it->value);  // only single CIDs of W2 runs get here
      continue;
    }
    // Searching again from the CID just taken moves on to the next free one. When none is left,
    // find gives 65536, which is above the segment's end, and the loop stops.
    for (std::uint32_t cid = free.find(it->first); cid <= it->last; cid = free.find(cid)) {
      map.emplace(cid, it->value);
      free.take(cid);
    }
  }
  return map;
}

std::optional<float> number_of(const SyntaxObject& object) {
  const auto* number = object.as_number();
  if (!number) return std::nullopt;
  return static_cast<float>(number->as_f64());
}

// Numbers that are not integers, are negative or exceed 2^32 - 1 give nothing instead of being
// rounded or wrapped, so a bad CID ends the walk in the caller.
std::optional<std::uint32_t> unsigned_of(const SyntaxObject& object) {
  const auto* number = object.as_number();
  if (!number || !number->is_integer()) return std::nullopt;
  const std::int64_t value = number->integer_value();
  if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::vector<SyntaxObject> array_entry(const SyntaxDict& dict, std::string_view key) {
  const auto array = dict.get_array(key);
  return array ? resolved_elements(*array) : std::vector<SyntaxObject>{};
}

// `widths` must be an array, which the caller has tested. Starting at CID 10, [500 600] gives 10 =
// 500 and 11 = 600. An element that is not a number, or a CID past 65535, ends this run only; the
// caller goes on with the next group.
void add_width_run(std::uint32_t first, const SyntaxObject& widths, std::vector<Segment<float>>& out) {
  std::uint32_t cid = first;
  for (const SyntaxObject& element : resolved_elements(*widths.as_array())) {
    const auto width = number_of(element);
    if (!width || cid > kLastRangedCid) return;
    out.push_back({cid, cid, *width});
    ++cid;
  }
}

// False when a triple is incomplete or would run past the last CID: the whole map is dropped.
bool add_vertical_run(std::uint32_t first, const SyntaxObject& values,
                      std::vector<Segment<std::array<float, 3>>>& out) {
  const auto elements = resolved_elements(*values.as_array());
  std::uint32_t cid = first;
  // Each CID takes three elements: w1y, v1x, v1y. Something other than a number in the first place
  // ends the run and keeps it, while in the second or third place it makes the run fail.
  for (std::size_t i = 0; i < elements.size() && number_of(elements[i]); i += 3) {
    if (i + 2 >= elements.size()) return false;
    const auto v1x = number_of(elements[i + 1]);
    const auto v1y = number_of(elements[i + 2]);
    if (!v1x || !v1y) return false;
    const auto at = static_cast<std::uint32_t>(cid);
    out.push_back({at, at, {*number_of(elements[i]), *v1x, *v1y}});
    // Tested before the increment, which would wrap to CID 0.
    if (at == std::numeric_limits<std::uint32_t>::max()) return false;
    ++cid;
  }
  return true;
}

}  // namespace

// Callers see a shortened array, not an error. Skipping a bad element instead would move the later
// ones into the wrong place of their group.
std::vector<SyntaxObject> resolved_elements(const pdf_syntax::SyntaxArray& array) {
  std::vector<SyntaxObject> elements;
  auto iter = array.iter();
  while (!iter.at_end()) {
    auto next = iter.next_maybe_ref();
    if (!next) break;
    if (!next->is_ref()) {
      elements.push_back(std::move(*next).value());
      continue;
    }
    auto resolved = iter.context().resolve_object(next->ref());
    if (!resolved) break;
    elements.push_back(std::move(*resolved));
  }
  return elements;
}

float read_default_width(const SyntaxDict& descendant) {
  const auto width = descendant.get_f32("DW");
  // An infinite or NaN width is replaced by the default too.
  return width && std::isfinite(*width) ? *width : 1000.0f;
}

std::array<float, 2> read_default_vertical(const SyntaxDict& descendant) {
  const auto values = array_entry(descendant, "DW2");
  // The two values stand or fall together: a single usable number is never paired with a default.
  if (values.size() == 2) {
    const auto vy = number_of(values[0]);
    const auto w1y = number_of(values[1]);
    if (vy && w1y) return {*vy, *w1y};
  }
  return {880, -1000};
}

// The second element tells the two group forms apart. In 1 [500 600] 10 20 700 the index goes 0,
// 2, 5: CIDs 1 and 2 get 500 and 600, and 10 to 20 get 700. Nothing separates groups, so after a
// broken one the next start is unknown; the walk ends and keeps what it has.
std::unordered_map<std::uint32_t, float> read_cid_widths(const SyntaxDict& descendant) {
  const auto elements = array_entry(descendant, "W");
  std::vector<Segment<float>> segments;
  std::size_t i = 0;
  while (i < elements.size()) {
    const auto first = unsigned_of(elements[i]);
    if (!first || i + 1 >= elements.size()) break;
    if (elements[i + 1].as_array()) {
      add_width_run(*first, elements[i + 1], segments);
      i += 2;
      continue;
    }
    const auto last = unsigned_of(elements[i + 1]);
    const auto width = i + 2 < elements.size() ? number_of(elements[i + 2]) : std::nullopt;
    if (!last || !width) break;
    // A range that is reversed or starts above 65535 adds nothing but is still stepped over, so
    // later groups stay aligned. 65000..70000 is cut to 65000..65535.
    if (*first <= kLastRangedCid && *first <= *last) {
      segments.push_back({*first, std::min(*last, kLastRangedCid), *width});
    }
    i += 3;
  }
  return materialize(segments);
}

std::unordered_map<std::uint32_t, std::array<float, 3>> read_cid_vertical_metrics(const SyntaxDict& descendant) {
  const auto elements = array_entry(descendant, "W2");
  std::vector<Segment<std::array<float, 3>>> segments;
  std::size_t i = 0;
  while (i < elements.size()) {
    const auto first = unsigned_of(elements[i]);
    if (!first || i + 1 >= elements.size()) break;
    if (elements[i + 1].as_array()) {
      if (!add_vertical_run(*first, elements[i + 1], segments)) return {};
      i += 2;
      continue;
    }
    const auto last = unsigned_of(elements[i + 1]);
    // A ranged group is five elements: first, last, w1y, v1x, v1y. A broken one ends the walk and
    // keeps the earlier groups, unlike a bad triple in a bracketed run, which empties the map.
    if (!last || i + 4 >= elements.size()) break;
    const auto w1y = number_of(elements[i + 2]);
    const auto v1x = number_of(elements[i + 3]);
    const auto v1y = number_of(elements[i + 4]);
    if (!w1y || !v1x || !v1y) break;
    if (*first <= kLastRangedCid && *first <= *last) {
      segments.push_back({*first, std::min(*last, kLastRangedCid), {*w1y, *v1x, *v1y}});
    }
    i += 5;
  }
  return materialize(segments);
}

Type0Font::CidToGid cid_to_gid_from_bytes(std::span<const std::uint8_t> bytes) {
  Type0Font::CidToGid maps;
  for (std::size_t n = 0; n + 1 < bytes.size(); n += 2) {
    // Bytes 00 05 01 02 map CID 0 to glyph 5 and CID 1 to glyph 258.
    const auto glyph = static_cast<std::uint32_t>((bytes[n] << 8) | bytes[n + 1]);
    const auto cid = static_cast<std::uint16_t>((n / 2) & 0xFFFF);
    maps.cid_to_gid[cid] = glyph;
    // Several CIDs may share a glyph; the reverse map then holds the one read last.
    maps.gid_to_cid[glyph] = cid;
  }
  return maps;
}

std::optional<Type0Font::CidToGid> read_cid_to_gid(const SyntaxDict& descendant) {
  const auto stream = descendant.get_stream("CIDToGIDMap");
  if (!stream) return std::nullopt;
  const auto decoded = pdf_syntax::stream_decoded_bytes(*stream);
  if (!decoded) return std::nullopt;
  return cid_to_gid_from_bytes(decoded->bytes());
}

}  // namespace quirelet::pdf_interpret
