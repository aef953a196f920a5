/*
 * Splits JBIG2 data into segments and works out the page size. parse_image appends the segments of
 * the optional globals and then of the image data to one list, sorts it by number, and scans it
 * for stripe ends before it reads the page information, because a page of unknown height takes its
 * height from the stripes. Segment data are views into the input, so the input bytes must outlive
 * the returned image.
 */
#include "quirelet/jbig2/segment.hpp"

#include <algorithm>

namespace quirelet::jbig2 {
namespace {

constexpr auto kEof = Jbig2ErrorKind::UnexpectedEof;

// The data of a segment whose length is unknown runs to the end marker of its generic region
// (0x00 0x00 for MMR, 0xFF 0xAC otherwise) plus the 4-byte row count after it.
Jbig2Result<std::size_t> unknown_length_data_size(std::span<const std::uint8_t> rest) noexcept {
  // The region information takes 17 bytes, which puts the generic region flags, and their MMR bit,
  // at index 17.
  if (rest.size() < 18) return fail(kEof);
  const bool mmr = (rest[17] & 1) != 0;
  const std::uint8_t first = mmr ? 0x00 : 0xFF;
  const std::uint8_t second = mmr ? 0x00 : 0xAC;
  // The marker and 4 more bytes must fit: positions up to size - 6.
  for (std::size_t at = 18; at + 6 <= rest.size(); ++at) {
    // The size includes the 2 marker bytes and the 4-byte row count: a marker at 40 gives 46.
    if (rest[at] == first && rest[at + 1] == second) return at + 6;
  }
  return fail(Jbig2ErrorKind::SegmentError, 3);
}

Jbig2Result<std::uint32_t> read_referred_to(Jbig2Reader& reader, unsigned size) noexcept {
  if (size == 1) {
    const auto v = reader.read_u8();
    if (!v) return std::unexpected(v.error());
    return *v;
  }
  if (size == 2) {
    const auto v = reader.read_u16();
    if (!v) return std::unexpected(v.error());
    return *v;
  }
  return reader.read_u32();
}

// Reads the fields strictly in stream order, because earlier ones set the width of later ones: the
// segment number sizes the references, and a flag bit sizes the page association. The segment's
// data must follow its header directly.
Jbig2Result<Jbig2Segment> parse_one_header(Jbig2Reader& reader) noexcept {
  Jbig2Segment segment;
  const auto number = reader.read_u32();
  if (!number) return std::unexpected(number.error());
  segment.number = *number;
  const auto flags = reader.read_u8();
  if (!flags) return std::unexpected(flags.error());
  const auto type = segment_type_from_number(*flags & 0x3F);
  if (!type) return fail(Jbig2ErrorKind::SegmentError, 0);
  segment.type = *type;
  segment.retain = (*flags & 0x80) == 0;
  const bool long_page_association = (*flags & 0x40) != 0;

  const auto count_byte = reader.read_u8();
  if (!count_byte) return std::unexpected(count_byte.error());
  // The top three bits hold a count of 0 to 4, or 7 to announce the long form.
  std::uint32_t count = *count_byte >> 5;
  if (count == 5 || count == 6) return fail(Jbig2ErrorKind::SegmentError, 1);
  if (count == 7) {
    const auto rest = reader.read_bytes(3);
    if (!rest) return std::unexpected(rest.error());
    // The long form has a 29-bit count: bytes E0 00 01 00 give 256.
    count = (std::uint32_t{*count_byte & 0x1FU} << 24) | (std::uint32_t{(*rest)[0]} << 16) |
            (std::uint32_t{(*rest)[1]} << 8) | (*rest)[2];
    // Retention flags take one bit per reference plus one for the segment itself, so 256
    // references need 33 bytes. They are read only to step over them.
    const auto retention = reader.read_bytes(count / 8 + 1);
    if (!retention) return std::unexpected(retention.error());
  }

  // References must be lower than the segment's own number, so segment 256 refers to 255 at most,
  // which fits one byte, and segment 65536 to 65535 at most, which fits two.
  const unsigned ref_size = segment.number <= 256 ? 1 : segment.number <= 65536 ? 2 : 4;
  // Every referred-to number takes at least a byte: a count beyond the data is short data,
  // found before anything is reserved for it.
  if (reader.rest().size() / ref_size < count) return fail(kEof);
  segment.referred_to.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto ref = read_referred_to(reader, ref_size);
    if (!ref) return std::unexpected(ref.error());
    // Refusing the own number and higher ones rules out cycles, and places referred-to segments
    // earlier once the list is sorted.
    if (*ref >= segment.number) return fail(Jbig2ErrorKind::SegmentError, 2);
    segment.referred_to.push_back(*ref);
  }

  if (long_page_association) {
    const auto page = reader.read_u32();
    if (!page) return std::unexpected(page.error());
    segment.page_association = *page;
  } else {
    const auto page = reader.read_u8();
    if (!page) return std::unexpected(page.error());
    segment.page_association = *page;
  }

  const auto length = reader.read_u32();
  if (!length) return std::unexpected(length.error());
  segment.data_length = *length;
  segment.data_length_known = *length != kUnknownDataLength;
  std::size_t size = *length;
  if (!segment.data_length_known) {
    const auto found = unknown_length_data_size(reader.rest());
    if (!found) return std::unexpected(found.error());
    // Only the local size is replaced; data_length keeps the marker value, so code that needs the
    // real size must use segment.data.
    size = *found;
  }
  const auto data = reader.read_bytes(size);
  if (!data) return std::unexpected(data.error());
  segment.data = *data;
  return segment;
}

}  // namespace

// The cases are the complete set of accepted types. A number left out here makes parse_one_header
// fail, and with it the whole parse, rather than skip the segment.
std::optional<SegmentType> segment_type_from_number(std::uint8_t number) noexcept {
  switch (number) {
    case 0:
    case 4:
    case 6:
    case 7:
    case 16:
    case 20:
    case 22:
    case 23:
    case 36:
    case 38:
    case 39:
    case 40:
    case 42:
    case 43:
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 62: return static_cast<SegmentType>(number);
    default: return std::nullopt;
  }
}

// Appends to the list, so it can run once for globals and once for the image. Bytes after an
// end-of-file segment are ignored, and segments read before an error stay in the list.
Jbig2Result<void> parse_segment_headers(Jbig2Reader& reader, std::vector<Jbig2Segment>& segments) {
  while (!reader.at_end()) {
    auto segment = parse_one_header(reader);
    if (!segment) return std::unexpected(segment.error());
    const bool end_of_file = segment->type == SegmentType::EndOfFile;
    segments.push_back(std::move(*segment));
    if (end_of_file) break;
  }
  return {};
}

Jbig2Result<PageInformation> parse_page_information(std::span<const std::uint8_t> data) noexcept {
  Jbig2Reader reader(data);
  // The fields take 4 * 4 + 1 + 2 = 19 bytes, so after this check the reads below can be
  // dereferenced without tests.
  if (data.size() < 19) return fail(kEof);
  PageInformation info;
  info.width = *reader.read_u32();
  info.height = *reader.read_u32();
  // A resolution of zero leaves the field at its initial value.
  if (const std::uint32_t xres = *reader.read_u32(); xres != 0) info.x_resolution = xres;
  if (const std::uint32_t yres = *reader.read_u32(); yres != 0) info.y_resolution = yres;
  const std::uint8_t flags = *reader.read_u8();
  info.eventually_lossless = (flags & 0x01) != 0;
  info.might_contain_refinements = (flags & 0x02) != 0;
  info.default_pixel = (flags & 0x04) != 0;
  // Flags of 0x14 give a default pixel of 1 and operator 2.
  info.default_operator = static_cast<std::uint8_t>((flags >> 3) & 3);
  info.requires_auxiliary_buffers = (flags & 0x20) != 0;
  info.operator_overridden = (flags & 0x40) != 0;
  info.might_contain_coloured_segments = (flags & 0x80) != 0;
  const std::uint16_t striping = *reader.read_u16();
  info.striped = (striping & 0x8000) != 0;
  // The top bit is the striped flag, so 0x8100 means striped with a maximum of 256 rows.
  info.maximum_stripe_size = static_cast<std::uint16_t>(striping & 0x7FFF);
  return info;
}

Jbig2Result<Jbig2Image> parse_image(std::span<const std::uint8_t> data,
                                    std::optional<std::span<const std::uint8_t>> globals) {
  Jbig2Image image;
  if (globals) {
    Jbig2Reader reader(*globals);
    if (auto parsed = parse_segment_headers(reader, image.segments); !parsed) return std::unexpected(parsed.error());
  }
  Jbig2Reader reader(data);
  if (auto parsed = parse_segment_headers(reader, image.segments); !parsed) return std::unexpected(parsed.error());
  // A stable sort keeps globals ahead of image segments that have the same number.
  std::stable_sort(image.segments.begin(), image.segments.end(),
                   [](const Jbig2Segment& a, const Jbig2Segment& b) { return a.number < b.number; });

  for (const Jbig2Segment& segment : image.segments) {
    // The length test also guarantees that data[0] to data[3] exist.
    if (segment.type != SegmentType::EndOfStripe || !segment.data_length_known || segment.data_length != 4) continue;
    const std::uint32_t end_row = (std::uint32_t{segment.data[0]} << 24) | (std::uint32_t{segment.data[1]} << 16) |
                                  (std::uint32_t{segment.data[2]} << 8) | segment.data[3];
    // Adding 1 to this value below would wrap to 0.
    if (end_row == 0xFFFFFFFF) continue;
    image.has_end_of_stripe = true;
    // The segment holds the index of the stripe's last row, hence the + 1: end rows 99 and 199
    // give a height of 200.
    image.end_of_stripe_height = std::max(image.end_of_stripe_height, end_row + 1);
  }

  // If there are several page information segments, the one with the lowest number is used.
  const auto page_segment = std::find_if(image.segments.begin(), image.segments.end(),
                                         [](const Jbig2Segment& s) { return s.type == SegmentType::PageInformation; });
  if (page_segment == image.segments.end()) return fail(Jbig2ErrorKind::PageError, 2);
  const auto page = parse_page_information(page_segment->data);
  if (!page) return std::unexpected(page.error());
  image.page_width = page->width;
  image.page_height = page->height;
  // This height means unknown, so at least one usable stripe end is required.
  if (page->height == 0xFFFFFFFF) {
    if (!image.has_end_of_stripe) return fail(Jbig2ErrorKind::PageError, 3);
    image.page_height = image.end_of_stripe_height;
  }
  if (image.page_width == 0 || image.page_height == 0) return fail(Jbig2ErrorKind::PageError, 4);
  return image;
}

}  // namespace quirelet::jbig2
