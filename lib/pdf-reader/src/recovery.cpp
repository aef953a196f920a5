#include "quirelet/pdf-reader/recovery.hpp"

#include <string>

#include "byte_search.hpp"
#include "load_log.hpp"
#include "quirelet/pdf-reader/parser.hpp"

namespace quirelet::pdf_reader {
namespace {

using detail::find_forward;
using detail::is_digit;
using detail::starts_with;

// The last occurrence of a word that ends at or before a position, for positions that only
// grow. Each call resumes where the previous one stopped, so a whole scan costs one pass even
// when a hostile file asks at every byte.
class LastOccurrence {
 public:
  LastOccurrence(ByteView data, std::string_view word) : data_(data), word_(word) {}
  std::optional<std::size_t> before(std::size_t end) {
    while (true) {
      const auto hit = find_forward(data_, word_, cursor_);
      if (!hit || *hit + word_.size() > end) {
        // Nothing more ends before `end`; later calls resume at the unfinished occurrence.
        if (hit)
          cursor_ = *hit;
        else
          cursor_ = data_.size();
        return last_;
      }
      last_ = *hit;
      cursor_ = *hit + 1;
    }
  }

 private:
  ByteView data_;
  std::string_view word_;
  std::size_t cursor_ = 0;
  std::optional<std::size_t> last_;
};

// Jumps over stream data while scanning. Searches for "endstream" and for the first digit
// after a "/Length" are remembered, since a file without "endstream" would otherwise make
// every later "stream" keyword search to the end again.
class StreamSkipper {
 public:
  explicit StreamSkipper(ByteView view) : view_(view), obj_(view, "obj"), length_(view, "/Length") {}

  // Where the walk continues after a "stream" keyword at `i`, or none to treat it as data.
  std::optional<std::size_t> skip(std::size_t i) {
    const auto data_start = data_start_after_keyword(i + 6);
    if (!data_start) return std::nullopt;
    if (i >= 3 && starts_with(view_.subspan(i - 3), "end")) return std::nullopt;
    if (const auto end = next_endstream(*data_start)) return *end + 9;
    return skip_by_direct_length(i, *data_start);
  }

 private:
  // The first data byte after a keyword that ends at `pos`: past its line end, and past the
  // spaces and tabs that some writers put before it. None without a line end.
  std::optional<std::size_t> data_start_after_keyword(std::size_t pos) const {
    while (pos < view_.size() && (view_[pos] == ' ' || view_[pos] == '\t')) ++pos;
    if (pos >= view_.size()) return std::nullopt;
    if (view_[pos] == '\n') return pos + 1;
    if (view_[pos] != '\r') return std::nullopt;
    return pos + 1 < view_.size() && view_[pos + 1] == '\n' ? pos + 2 : pos + 1;
  }

  std::optional<std::size_t> next_endstream(std::size_t from) {
    // The walk only moves forward, so an earlier answer stands until the walk passes it.
    if (endstream_searched_ && from >= endstream_from_ && (!endstream_ || from <= *endstream_)) return endstream_;
    endstream_ = find_forward(view_, "endstream", from);
    endstream_from_ = from;
    endstream_searched_ = true;
    return endstream_;
  }

  std::optional<std::size_t> skip_by_direct_length(std::size_t i, std::size_t data_start) {
    const auto obj = obj_.before(i);
    const auto length_key = length_.before(i);
    if (!obj || !length_key || *length_key < *obj + 3) return std::nullopt;
    const auto digits = first_digit_after(*length_key + 7, i);
    if (!digits) return std::nullopt;
    std::size_t pos = *digits;
    std::uint64_t length = 0;
    std::size_t count = 0;
    while (pos < view_.size() && is_digit(view_[pos])) {
      if (++count > 10) return std::nullopt;
      length = length * 10 + (view_[pos++] - '0');
    }
    while (pos < view_.size() && detail::is_scan_space(view_[pos])) ++pos;
    if (pos >= view_.size() || (view_[pos] != '/' && view_[pos] != '>')) return std::nullopt;
    if (data_start + length > view_.size()) return std::nullopt;
    return data_start + length;
  }

  // The first digit at or after `from` and before `limit`; the direct length must stand in
  // the dictionary, before the "stream" keyword.
  std::optional<std::size_t> first_digit_after(std::size_t from, std::size_t limit) {
    if (from != digit_from_) {
      digit_from_ = from;
      digit_searched_to_ = from;
      digit_ = std::nullopt;
    }
    while (!digit_ && digit_searched_to_ < limit) {
      if (is_digit(view_[digit_searched_to_]))
        digit_ = digit_searched_to_;
      else
        ++digit_searched_to_;
    }
    return digit_;
  }

  ByteView view_;
  LastOccurrence obj_;
  LastOccurrence length_;
  bool endstream_searched_ = false;
  std::size_t endstream_from_ = 0;
  std::optional<std::size_t> endstream_;
  std::size_t digit_from_ = static_cast<std::size_t>(-1);
  std::size_t digit_searched_to_ = 0;
  std::optional<std::size_t> digit_;
};

}  // namespace

std::vector<ObjectMarker> scan_object_markers(ByteView view) {
  std::vector<ObjectMarker> markers;
  StreamSkipper skipper(view);
  bool line_start = true;
  bool warned_large_number = false;
  std::size_t i = 0;
  while (i < view.size()) {
    if (view[i] == 's' && starts_with(view.subspan(i), "stream")) {
      if (const auto next = skipper.skip(i)) {
        i = *next;
        line_start = false;
        continue;
      }
    }
    if (line_start && is_digit(view[i])) {
      if (const auto id = looks_like_object_header(view.subspan(i))) {
        if (id->number > kMaxRecoveredObjectNumber) {
          if (!warned_large_number) {
            warned_large_number = true;
            detail::log_lazily(base::LogLevel::Warn, detail::kReaderTarget, [] {
              return "ignoring object headers numbered above " + std::to_string(kMaxRecoveredObjectNumber);
            });
          }
        } else if (markers.size() >= kMaxObjectMarkers) {
          detail::log_lazily(base::LogLevel::Warn, detail::kReaderTarget, [] {
            return "object marker scan stopped at the " + std::to_string(kMaxObjectMarkers) +
                   "-marker cap; reconstruction may be incomplete";
          });
          break;
        } else {
          markers.push_back({static_cast<std::uint32_t>(i), id->number, id->generation});
        }
      }
    }
    const std::uint8_t byte = view[i];
    if (byte == '\n' || byte == '\r')
      line_start = true;
    else if (byte != '\t' && byte != ' ')
      line_start = false;
    ++i;
  }
  return markers;
}

std::optional<TolerantDictionary> find_recovery_trailer(ByteView view, const TolerantXref& table) {
  std::size_t search_end = view.size();
  for (std::size_t examined = 0; examined < kMaxTrailerCandidates; ++examined) {
    const auto keyword = detail::find_backward(view, "trailer", search_end);
    if (!keyword) return std::nullopt;
    // The next candidate must start before this one.
    search_end = *keyword + 6;
    std::size_t pos = *keyword + 7;
    while (pos < view.size() && detail::is_scan_space(view[pos])) ++pos;
    if (pos == view.size()) continue;
    auto dictionary = parse_dictionary(view.subspan(pos), kObjectNestingBudget);
    if (!dictionary) continue;
    const auto root = dictionary->value.get("Root");
    if (!root) continue;
    const auto id = (*root)->as_reference();
    if (!id || !table.entries.contains(id->number)) continue;
    return std::move(dictionary->value);
  }
  return std::nullopt;
}

std::optional<XrefSection> recover_xref(ByteView view, const TolerantError& cause) {
  const std::vector<ObjectMarker> markers = scan_object_markers(view);
  if (markers.empty()) return std::nullopt;
  XrefSection section;
  for (const ObjectMarker& marker : markers) {
    section.xref.entries.insert_or_assign(marker.number, TolerantXrefNormal{marker.offset, marker.generation});
  }
  section.xref.size = section.xref.entries.rbegin()->first + 1;
  auto trailer = find_recovery_trailer(view, section.xref);
  if (!trailer) return std::nullopt;
  section.trailer = std::move(*trailer);
  detail::log_lazily(base::LogLevel::Warn, detail::kReaderTarget, [&] {
    return "reconstructed cross-reference table with " + std::to_string(section.xref.entries.size()) +
           " objects by scanning for indirect objects";
  });
  detail::log_lazily(base::LogLevel::Warn, detail::kReaderTarget, [&] {
    return "cross-reference resolution failed (" + cause.describe() + "); recovered by scanning for indirect objects";
  });
  return section;
}

}  // namespace quirelet::pdf_reader
