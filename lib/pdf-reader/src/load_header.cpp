/*
 * Reads the landmarks of a file's frame: the version line, the binary comment after it and the
 * cross-reference offset before the end marker. The loader cuts its view at the returned start
 * before it runs the other two steps, so the startxref offset counts from the header and not from
 * bytes ahead of it. A header error ends the load, while a startxref error can still lead to a
 * rebuilt table.
 */
#include <algorithm>

#include "byte_search.hpp"
#include "load_steps.hpp"
#include "quirelet/pdf-reader/parser.hpp"

namespace quirelet::pdf_reader::detail {
namespace {

TolerantError bad_header() {
  return errors::Parse{ParseErrorKind::InvalidFileHeader};
}
TolerantError bad_start() {
  return errors::Xref{XrefErrorKind::Start};
}

ByteView skip_spaces(ByteView input) noexcept {
  while (!input.empty() && input.front() == ' ') input = input.subspan(1);
  return input;
}

}  // namespace

std::expected<FileHeader, TolerantError> read_file_header(ByteView file, bool strict) {
  FileHeader header;
  // The fallback to 0 is not a match in itself: the starts_with test below turns away a file in
  // which nothing was found.
  header.start = find_forward(file, "%PDF-").value_or(0);
  const ByteView view = file.subspan(header.start);
  if (!starts_with(view, "%PDF-")) return std::unexpected(bad_header());
  std::size_t pos = 5;
  while (pos < view.size() && (is_digit(view[pos]) || view[pos] == '.')) ++pos;
  header.version.assign(view.begin() + 5, view.begin() + static_cast<std::ptrdiff_t>(pos));
  const std::size_t extra_start = pos;
  while (pos < view.size() && view[pos] != '\r' && view[pos] != '\n') ++pos;
  if (pos == view.size()) return std::unexpected(bad_header());
  // For a line "%PDF-1.7 x" the version is "1.7" and pos has moved past extra_start, which only
  // strict mode refuses; even one trailing space counts.
  if (strict && pos > extra_start) return std::unexpected(bad_header());
  return header;
}

std::optional<Bytes> read_binary_marker(ByteView view) {
  const auto line_feed = find_forward(view, "\n");
  if (!line_feed || *line_feed + 1 >= view.size() || view[*line_feed + 1] != '%') return std::nullopt;
  const std::size_t begin = *line_feed + 2;
  std::size_t end = begin;
  while (end < view.size() && view[end] != '\r' && view[end] != '\n') ++end;
  if (end == view.size()) return std::nullopt;
  const ByteView rest = view.subspan(begin, end - begin);
  // all_of holds for an empty range, so a bare "%" line gives an empty marker rather than none.
  if (!std::ranges::all_of(rest, [](std::uint8_t byte) { return byte >= 0x80; })) return std::nullopt;
  return Bytes(rest.begin(), rest.end());
}

std::expected<std::size_t, TolerantError> read_startxref(ByteView view) {
  const std::size_t window_start = view.size() - std::min<std::size_t>(view.size(), 512);
  const ByteView window = view.subspan(window_start);
  const auto eof = find_backward(window, "%%EOF", window.size());
  if (!eof || *eof < 26) return std::unexpected(bad_start());
  std::optional<std::size_t> keyword;
  // With eof at 100 this tries 91 down to 75, so the keyword nearest the marker wins. The lower
  // limit on eof above keeps these unsigned subtractions from wrapping.
  for (std::size_t p = *eof - 9 + 1; p-- > *eof - 25;) {
    if (starts_with(window.subspan(p), "startxref")) {
      keyword = p;
      break;
    }
  }
  if (!keyword) return std::unexpected(bad_start());
  auto rest = parse_eol(skip_spaces(window.subspan(*keyword + 9)));
  if (!rest) return std::unexpected(bad_start());
  const auto offset = parse_integer(skip_spaces(*rest));
  if (!offset) return std::unexpected(bad_start());
  rest = parse_eol(skip_spaces(offset->rest));
  if (!rest || !starts_with(*rest, "%%EOF")) return std::unexpected(bad_start());
  // An offset equal to the view's size still passes.
  if (offset->value < 0 || static_cast<std::uint64_t>(offset->value) > view.size()) return std::unexpected(bad_start());
  return static_cast<std::size_t>(offset->value);
}

}  // namespace quirelet::pdf_reader::detail
