// DCTDecode: the frame-header size guard, the choice of output colour space and the YCCK
// conversion around the JPEG decoder.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "image_codecs.hpp"
#include "jpeg_decoder.hpp"

namespace quirelet::pdf_syntax::detail {
namespace {

constexpr std::uint32_t kMaxDeclaredSide = 65536;  // the image dictionary's own width and height
constexpr std::uint32_t kMaxDecodeSide = 16384;
constexpr int kMaxScans = 100;
// libjpeg decodes every block a frame declares, filling what the data does not reach, so a few
// hundred bytes declaring 16384 x 16384 pixels cost a quarter of a billion. Huffman coding
// spends at least one bit on every 8 x 8 block of the full-resolution component, so a complete
// image has at most 512 pixels per byte of data: one that claims more is cut short, and is
// decoded at 1/2, 1/4 or 1/8 of its size (which blocks shrink to for nearly nothing) until it
// fits, a few million pixels always allowed. Arithmetic coding can spend far less than a bit
// on a block, and is left alone.
constexpr std::uint64_t kPixelsPerDataByte = 512;
constexpr std::uint64_t kPixelsWithoutData = std::uint64_t{1} << 22;
constexpr unsigned kMaxScale = 8;

// The smallest libjpeg scale at which the frame's pixels fit what `size` bytes can code.
unsigned scale_for(const JpegHeader& header, std::size_t size) noexcept {
  if (header.arithmetic) return 1;
  const std::uint64_t allowed = std::max(kPixelsWithoutData, std::uint64_t{size} * kPixelsPerDataByte);
  unsigned scale = 1;
  while (scale < kMaxScale &&
         std::uint64_t{(header.width + scale - 1) / scale} * ((header.height + scale - 1) / scale) > allowed) {
    scale *= 2;
  }
  return scale;
}

// The largest libjpeg scale (1, 2, 4 or 8) whose output still has at least the caller's target
// size along both axes: a frame shown much smaller than it is decodes for a fraction of the
// work and memory, the scaled inverse transform doing the averaging. 1 without a target.
unsigned target_scale(const JpegHeader& header, const ImageDecodeParams& image) noexcept {
  if (!image.target_size || image.target_size->first == 0 || image.target_size->second == 0) return 1;
  unsigned scale = 1;
  while (scale < kMaxScale) {
    const unsigned next = scale * 2;
    if ((header.width + next - 1) / next < image.target_size->first ||
        (header.height + next - 1) / next < image.target_size->second) {
      break;
    }
    scale = next;
  }
  return scale;
}

std::uint32_t read_be16(std::span<const std::uint8_t> data, std::size_t at) noexcept {
  return (std::uint32_t{data[at]} << 8) | data[at + 1];
}

// The offset of the 0xFF of the first start-of-frame marker, skipping the other segments by
// their lengths; nothing when there is none or a length leads past the end.
std::optional<std::size_t> find_frame_header(std::span<const std::uint8_t> data) noexcept {
  std::size_t at = 0;
  while (at + 1 < data.size()) {
    if (data[at] != 0xFF) {
      ++at;
      continue;
    }
    const std::uint8_t marker = data[at + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (at + 8 >= data.size()) return std::nullopt;
      return at;
    }
    if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || marker == 0xD9) {
      at += 2;
    } else if (marker == 0xFF) {
      at += 1;
    } else {
      if (at + 3 >= data.size()) return std::nullopt;
      at += 2 + read_be16(data, at + 2);
    }
  }
  return std::nullopt;
}

// The colour space asked of the decoder and the one reported for its output.
struct OutputChoice {
  J_COLOR_SPACE space = JCS_RGB;
  std::optional<ImageColorSpace> reported;
};

std::optional<OutputChoice> choose_output(const JpegHeader& header, const std::optional<SyntaxDict>& params,
                                          const ImageDecodeParams& image) {
  using Kind = ImageColorSpace::Kind;
  const ImageColorSpace rgb{Kind::RGB, 0};
  const ImageColorSpace cmyk{Kind::CMYK, 0};
  if (image.components && *image.components != 1 && *image.components != 3 && *image.components != 4) {
    if (*image.components == 0) return std::nullopt;
    // As many channels as the frame has, unconverted; what they mean is the caller's business.
    if (header.color_space == JCS_CMYK && header.components == 3) return OutputChoice{JCS_RGB, std::nullopt};
    return OutputChoice{header.color_space, std::nullopt};
  }
  std::optional<std::uint8_t> transform;
  if (params) transform = params->get_u8("ColorTransform");
  switch (header.color_space) {
    case JCS_YCbCr:
      if (transform && *transform != 1) return OutputChoice{JCS_YCbCr, rgb};
      return OutputChoice{JCS_RGB, rgb};
    case JCS_GRAYSCALE: return OutputChoice{JCS_GRAYSCALE, ImageColorSpace{Kind::Gray, 0}};
    case JCS_YCCK: return OutputChoice{JCS_YCCK, cmyk};
    case JCS_CMYK:
      if (header.components == 3) return OutputChoice{JCS_RGB, rgb};
      return OutputChoice{JCS_CMYK, cmyk};
    default: return OutputChoice{JCS_RGB, rgb};
  }
}

std::uint8_t to_byte(float value) noexcept {
  return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

// Adobe's YCCK to CMYK in single precision, each step rounded as it is written; K stays. Flat
// areas repeat the pixel before, whose converted inks are kept.
void ycck_to_cmyk(std::span<std::uint8_t> pixels) noexcept {
  std::array<std::uint8_t, 3> last_ycc{};
  std::array<std::uint8_t, 3> last_cmy{};
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    std::uint8_t* pixel = pixels.data() + i;
    if (i == 0 || std::memcmp(pixel, last_ycc.data(), 3) != 0) {
      std::memcpy(last_ycc.data(), pixel, 3);
      const float y = pixel[0];
      const float cb = pixel[1];
      const float cr = pixel[2];
      const float c = cr * -1.402f + (434.456f - y);
      const float m = (cb * 0.344f + (119.541f - y)) + cr * 0.714f;
      const float yellow = cb * -1.772f + (481.816f - y);
      last_cmy = {to_byte(c), to_byte(m), to_byte(yellow)};
    }
    std::memcpy(pixel, last_cmy.data(), 3);
  }
}

}  // namespace

std::expected<ImageFilterOutput, FilterError> decode_dct_filter(std::span<const std::uint8_t> input,
                                                                const std::optional<SyntaxDict>& params,
                                                                const ImageDecodeParams& image) {
  if (image.width >= kMaxDeclaredSide || image.height >= kMaxDeclaredSide || input.size() < 2) {
    return std::unexpected(FilterError::Image);
  }
  const std::optional<std::size_t> frame = find_frame_header(input);
  if (!frame) return std::unexpected(FilterError::Image);

  // A frame header may not claim more pixels than the image dictionary declares: the decoder
  // then reads a copy that says the declared size. Callers without a size get no guard beyond
  // the decoder's own limits.
  std::vector<std::uint8_t> patched;
  std::span<const std::uint8_t> data = input;
  const std::uint64_t frame_pixels = std::uint64_t{read_be16(input, *frame + 5)} * read_be16(input, *frame + 7);
  const std::uint64_t declared = std::uint64_t{image.width} * image.height;
  if (declared != 0 && frame_pixels > declared) {
    patched.assign(input.begin(), input.end());
    patched[*frame + 5] = static_cast<std::uint8_t>(image.height >> 8);
    patched[*frame + 6] = static_cast<std::uint8_t>(image.height);
    patched[*frame + 7] = static_cast<std::uint8_t>(image.width >> 8);
    patched[*frame + 8] = static_cast<std::uint8_t>(image.width);
    data = patched;
  }

  const std::unique_ptr<JpegDecoder> decoder = JpegDecoder::open(data);
  if (!decoder) return std::unexpected(FilterError::Image);
  const JpegHeader& header = decoder->header();
  if (header.width > kMaxDecodeSide || header.height > kMaxDecodeSide) return std::unexpected(FilterError::Image);
  const std::optional<OutputChoice> choice = choose_output(header, params, image);
  if (!choice) return std::unexpected(FilterError::Image);

  JpegPixels pixels;
  const unsigned scale = std::max(scale_for(header, data.size()), target_scale(header, image));
  if (!decoder->decode(choice->space, kMaxScans, pixels, scale)) {
    return std::unexpected(FilterError::Image);
  }
  if (choice->space == JCS_YCCK) ycck_to_cmyk(pixels.samples);

  ImageInfo info;
  info.width = pixels.width;
  info.height = pixels.height;
  info.bits_per_component = 8;
  info.color_space = choice->reported;
  return ImageFilterOutput{std::move(pixels.samples), std::move(info)};
}

}  // namespace quirelet::pdf_syntax::detail
