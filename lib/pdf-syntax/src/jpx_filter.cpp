// JPXDecode through OpenJPEG: a memory stream over the input, components sampled to 8 bits
// and interleaved, alpha split off, then packed at the image's bit depth.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "image_codecs.hpp"
#include "jpx_codestream.hpp"
#include "quirelet/pdf-syntax/image_limits.hpp"
#include "quirelet/pdf-syntax/predictor.hpp"

namespace quirelet::pdf_syntax::detail {
namespace {

// OpenJPEG keeps every component as 32-bit samples and fills the whole image even when the
// data codes almost nothing, so a header may claim far more than the data holds: the decoded
// size is bounded before anything is allocated, by the image limits every decoder shares.
// OpenJPEG builds its code-block structures for the full resolution even when asked for a
// smaller one, so the full image is bounded too, more loosely.
constexpr std::uint64_t kMaxFullSamples = std::uint64_t{1} << 30;
// What one decode may cost OpenJPEG: its 32-bit tile and image buffers at the decoded size
// and a few kilobytes of bookkeeping per code-block of the full image. A header of tiny
// code-blocks over a huge area otherwise asks for tens of gigabytes from a hundred bytes.
constexpr std::uint64_t kMaxWorkingBytes = std::uint64_t{1} << 30;
constexpr std::uint64_t kBytesPerDecodedSample = 8;
constexpr std::uint64_t kBytesPerCodeBlock = 2048;
// The time a decode takes follows the samples it produces, and OpenJPEG produces every
// declared sample whatever the data holds: 89 bytes declaring a 6000 x 7000 colour image kept
// it busy for seconds. So the data bounds the samples decoded, at 4,096 per byte (1/512 of a
// bit per sample: real images take far more, only a nearly blank page codes tighter and it
// loses little at a lower resolution), with a million always allowed. An image that
// claims more is decoded at a lower resolution, or refused when its resolution levels run out.
constexpr std::uint64_t kSamplesPerDataByte = 4096;
constexpr std::uint64_t kSamplesWithoutData = std::uint64_t{1} << 20;

struct CodecDeleter {
  void operator()(opj_codec_t* codec) const noexcept { opj_destroy_codec(codec); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* stream) const noexcept { opj_stream_destroy(stream); }
};
struct ImageDeleter {
  void operator()(opj_image_t* image) const noexcept { opj_image_destroy(image); }
};
struct CodestreamInfoDeleter {
  void operator()(opj_codestream_info_v2_t* info) const noexcept { opj_destroy_cstr_info(&info); }
};

struct MemoryStream {
  std::span<const std::uint8_t> data;
  std::size_t position = 0;
};

OPJ_SIZE_T read_memory(void* buffer, OPJ_SIZE_T size, void* user) {
  auto* stream = static_cast<MemoryStream*>(user);
  const std::size_t left = stream->data.size() - stream->position;
  if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t n = std::min<std::size_t>(size, left);
  std::memcpy(buffer, stream->data.data() + stream->position, n);
  stream->position += n;
  return n;
}

OPJ_OFF_T skip_memory(OPJ_OFF_T count, void* user) {
  auto* stream = static_cast<MemoryStream*>(user);
  if (count < 0) {
    const auto back = std::min<std::size_t>(static_cast<std::size_t>(-count), stream->position);
    stream->position -= back;
    return -static_cast<OPJ_OFF_T>(back);
  }
  const auto ahead = std::min<std::size_t>(static_cast<std::size_t>(count), stream->data.size() - stream->position);
  stream->position += ahead;
  return static_cast<OPJ_OFF_T>(ahead);
}

OPJ_BOOL seek_memory(OPJ_OFF_T position, void* user) {
  auto* stream = static_cast<MemoryStream*>(user);
  if (position < 0 || static_cast<std::uint64_t>(position) > stream->data.size()) return OPJ_FALSE;
  stream->position = static_cast<std::size_t>(position);
  return OPJ_TRUE;
}

void ignore_message(const char* /*message*/, void* /*user*/) {}

std::optional<OPJ_CODEC_FORMAT> codec_format(std::span<const std::uint8_t> data) {
  static constexpr std::uint8_t kJp2[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
  static constexpr std::uint8_t kJ2k[] = {0xFF, 0x4F, 0xFF, 0x51};
  if (data.size() >= sizeof(kJp2) && std::equal(std::begin(kJp2), std::end(kJp2), data.begin())) return OPJ_CODEC_JP2;
  if (data.size() >= sizeof(kJ2k) && std::equal(std::begin(kJ2k), std::end(kJ2k), data.begin())) return OPJ_CODEC_J2K;
  return std::nullopt;
}

std::uint32_t ceil_div(std::uint32_t value, std::uint64_t divisor) {
  return static_cast<std::uint32_t>((value + divisor - 1) / divisor);
}

// Code-blocks of every component over the whole image; a block never reaches past its tile.
std::uint64_t code_block_count(opj_codec_t* codec, const opj_image_t& image) {
  const std::unique_ptr<opj_codestream_info_v2_t, CodestreamInfoDeleter> info(opj_get_cstr_info(codec));
  if (!info || info->m_default_tile_info.tccp_info == nullptr || info->nbcomps != image.numcomps) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  std::uint64_t total = 0;
  for (std::uint32_t c = 0; c < image.numcomps; ++c) {
    const opj_tccp_info_t& coding = info->m_default_tile_info.tccp_info[c];
    const opj_image_comp_t& comp = image.comps[c];
    if (coding.cblkw > 10 || coding.cblkh > 10 || comp.dx == 0 || comp.dy == 0) {
      return std::numeric_limits<std::uint64_t>::max();
    }
    const std::uint64_t block_w =
        std::max<std::uint64_t>(1, std::min<std::uint64_t>(std::uint64_t{1} << coding.cblkw, info->tdx / comp.dx));
    const std::uint64_t block_h =
        std::max<std::uint64_t>(1, std::min<std::uint64_t>(std::uint64_t{1} << coding.cblkh, info->tdy / comp.dy));
    total += std::uint64_t{ceil_div(image.x1 - image.x0, block_w * comp.dx)} *
             ceil_div(image.y1 - image.y0, block_h * comp.dy);
  }
  return total;
}

// The largest resolution reduction OpenJPEG will take: one level fewer than every component
// codes, and every tile keeps at least one pixel each way (OpenJPEG fails on tiles reduced
// to nothing).
std::uint32_t most_reduction(opj_codec_t* codec, const opj_image_t& image) {
  const std::unique_ptr<opj_codestream_info_v2_t, CodestreamInfoDeleter> info(opj_get_cstr_info(codec));
  if (!info || info->m_default_tile_info.tccp_info == nullptr || info->nbcomps != image.numcomps) return 0;
  std::uint32_t resolutions = 33;
  for (std::uint32_t c = 0; c < image.numcomps; ++c) {
    resolutions = std::min(resolutions, info->m_default_tile_info.tccp_info[c].numresolutions);
  }
  const std::uint64_t smallest_tile = std::min(info->tdx, info->tdy);
  std::uint32_t most = 0;
  while (most + 1 < resolutions && most < 31 && (std::uint64_t{2} << most) <= smallest_tile) ++most;
  return most;
}

struct DecodedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t samples = 0;  // of every component
};

DecodedSize decoded_size(const opj_image_t& image, std::uint32_t reduce) {
  const std::uint64_t scale_x = std::uint64_t{image.comps[0].dx} << reduce;
  const std::uint64_t scale_y = std::uint64_t{image.comps[0].dy} << reduce;
  DecodedSize size{ceil_div(image.x1 - image.x0, scale_x), ceil_div(image.y1 - image.y0, scale_y), 0};
  size.samples = std::uint64_t{size.width} * size.height * image.numcomps;
  return size;
}

// The largest reduction up to `most` that still gives at least the caller's target size.
std::uint32_t reduction_for(const opj_image_t& image, std::uint32_t most,
                            const std::optional<std::pair<std::uint32_t, std::uint32_t>>& target) {
  if (!target || target->first == 0 || target->second == 0) return 0;
  std::uint32_t reduce = 0;
  while (reduce < most) {
    const DecodedSize next = decoded_size(image, reduce + 1);
    if (next.width < target->first || next.height < target->second) break;
    ++reduce;
  }
  return reduce;
}

std::optional<ImageColorSpace> color_space_of(const opj_image_t& image, std::uint8_t channels) {
  using Kind = ImageColorSpace::Kind;
  if (image.icc_profile_buf != nullptr && image.icc_profile_len > 0) {
    if (channels == 1) return ImageColorSpace{Kind::Gray, 0};
    if (channels == 3) return ImageColorSpace{Kind::RGB, 0};
    if (channels == 4) return ImageColorSpace{Kind::CMYK, 0};
    return std::nullopt;
  }
  // A colour box that names a space of another channel count than the codestream holds is
  // not believed: the samples are passed on for what they are.
  if (image.color_space == OPJ_CLRSPC_GRAY && channels == 1) return ImageColorSpace{Kind::Gray, 0};
  if (image.color_space == OPJ_CLRSPC_SRGB && channels == 3) return ImageColorSpace{Kind::RGB, 0};
  if (image.color_space == OPJ_CLRSPC_CMYK && channels == 4) return ImageColorSpace{Kind::CMYK, 0};
  return ImageColorSpace{Kind::Other, channels};
}

// One component sample at 8 bits: signed samples moved to unsigned, clamped to the precision,
// scaled with rounding (or cut to the top bits for deeper samples).
std::uint8_t to_8bit(std::int32_t value, const opj_image_comp_t& comp) noexcept {
  const std::uint32_t precision = comp.prec;
  std::int64_t v = value;
  if (comp.sgnd != 0) v += std::int64_t{1} << (precision - 1);
  const std::int64_t max = (std::int64_t{1} << precision) - 1;
  v = std::clamp<std::int64_t>(v, 0, max);
  if (precision == 8) return static_cast<std::uint8_t>(v);
  if (precision > 8) return static_cast<std::uint8_t>(v >> (precision - 8));
  return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

// Interleaves the components into `width` x `height` pixels, sampling smaller (subsampled)
// components by position.
std::vector<std::uint8_t> interleave(const opj_image_t& image, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t count = image.numcomps;
  std::vector<std::uint8_t> out(std::size_t{width} * height * count);
  for (std::uint32_t c = 0; c < count; ++c) {
    const opj_image_comp_t& comp = image.comps[c];
    std::vector<std::uint32_t> column(width);
    for (std::uint32_t x = 0; x < width; ++x) {
      column[x] = static_cast<std::uint32_t>(std::uint64_t{x} * comp.w / width);
    }
    for (std::uint32_t y = 0; y < height; ++y) {
      const std::uint64_t row = std::uint64_t{y} * comp.h / height;
      const OPJ_INT32* source = comp.data + row * comp.w;
      std::uint8_t* target = out.data() + (std::size_t{y} * width) * count + c;
      for (std::uint32_t x = 0; x < width; ++x) target[std::size_t{x} * count] = to_8bit(source[column[x]], comp);
    }
  }
  return out;
}

// Components sampled more coarsely than every fourth pixel do not occur in real files, and
// OpenJPEG reads outside its own buffers on some such headers: they are not decoded.
constexpr std::uint32_t kMaxSubsampling = 4;

bool subsampling_supported(const opj_image_t& image) {
  for (std::uint32_t c = 0; c < image.numcomps; ++c) {
    const opj_image_comp_t& comp = image.comps[c];
    if (comp.dx < 1 || comp.dx > kMaxSubsampling || comp.dy < 1 || comp.dy > kMaxSubsampling) return false;
  }
  return true;
}

bool components_usable(const opj_image_t& image) {
  for (std::uint32_t c = 0; c < image.numcomps; ++c) {
    const opj_image_comp_t& comp = image.comps[c];
    if (comp.data == nullptr || comp.w == 0 || comp.h == 0 || comp.prec < 1 || comp.prec > 31) return false;
  }
  return true;
}

}  // namespace

std::expected<ImageFilterOutput, FilterError> decode_jpx_filter(std::span<const std::uint8_t> input,
                                                                const ImageDecodeParams& params) {
  const std::optional<OPJ_CODEC_FORMAT> format = codec_format(input);
  if (!format) return std::unexpected(FilterError::Image);
  const std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(*format));
  if (!codec) return std::unexpected(FilterError::Image);
  opj_set_info_handler(codec.get(), ignore_message, nullptr);
  opj_set_warning_handler(codec.get(), ignore_message, nullptr);
  opj_set_error_handler(codec.get(), ignore_message, nullptr);
  opj_dparameters_t settings;
  opj_set_default_decoder_parameters(&settings);
  settings.flags = 0;  // palettes and channel definitions applied, no dump
  if (!opj_setup_decoder(codec.get(), &settings)) return std::unexpected(FilterError::Image);
  // The lenient mode, which decodes what a truncated codestream holds, reads freed or unset
  // memory inside OpenJPEG 2.5 on some damaged inputs (found by fuzzing); a truncated image
  // fails instead.
  opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);

  const std::optional<std::vector<std::uint8_t>> fitted = fit_tile_parts(input);
  MemoryStream memory{fitted ? std::span<const std::uint8_t>(*fitted) : input, 0};
  const std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(64 * 1024, OPJ_TRUE));
  if (!stream) return std::unexpected(FilterError::Image);
  opj_stream_set_user_data(stream.get(), &memory, nullptr);
  opj_stream_set_user_data_length(stream.get(), memory.data.size());
  opj_stream_set_read_function(stream.get(), read_memory);
  opj_stream_set_skip_function(stream.get(), skip_memory);
  opj_stream_set_seek_function(stream.get(), seek_memory);

  opj_image_t* raw_image = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw_image)) {
    opj_image_destroy(raw_image);
    return std::unexpected(FilterError::Image);
  }
  const std::unique_ptr<opj_image_t, ImageDeleter> image(raw_image);
  if (image->numcomps == 0 || image->numcomps > 255 || image->x1 <= image->x0 || image->y1 <= image->y0) {
    return std::unexpected(FilterError::Image);
  }
  if (!subsampling_supported(*image)) return std::unexpected(FilterError::Image);
  if (std::uint64_t{image->x1 - image->x0} * (image->y1 - image->y0) * image->numcomps > kMaxFullSamples) {
    return std::unexpected(FilterError::Image);
  }
  const std::uint32_t most = most_reduction(codec.get(), *image);
  std::uint32_t reduce = reduction_for(*image, most, params.target_size);
  const std::uint64_t allowed = std::max(kSamplesWithoutData, std::uint64_t{input.size()} * kSamplesPerDataByte);
  while (decoded_size(*image, reduce).samples > allowed && reduce < most) ++reduce;
  const auto [width, height, decoded_samples] = decoded_size(*image, reduce);
  if (width == 0 || height == 0 || decoded_samples > allowed || width > kMaxImageSide || height > kMaxImageSide ||
      std::uint64_t{width} * height > kMaxImageArea) {
    return std::unexpected(FilterError::Image);
  }
  const std::uint64_t blocks = code_block_count(codec.get(), *image);
  if (blocks > kMaxWorkingBytes / kBytesPerCodeBlock ||
      decoded_samples * kBytesPerDecodedSample + blocks * kBytesPerCodeBlock > kMaxWorkingBytes) {
    return std::unexpected(FilterError::Image);
  }
  if (reduce != 0 && !opj_set_decoded_resolution_factor(codec.get(), reduce)) {
    return std::unexpected(FilterError::Image);
  }
  if (!opj_decode(codec.get(), stream.get(), image.get())) return std::unexpected(FilterError::Image);
  (void)opj_end_decompress(codec.get(), stream.get());  // trailing damage after the image is no loss
  if (!components_usable(*image)) return std::unexpected(FilterError::Image);

  const std::uint32_t count = image->numcomps;
  const bool has_alpha = count >= 2 && image->comps[count - 1].alpha != 0;
  const auto channels = static_cast<std::uint8_t>(count - (has_alpha ? 1 : 0));
  const std::optional<ImageColorSpace> color_space = color_space_of(*image, channels);
  if (!color_space) return std::unexpected(FilterError::Image);

  std::vector<std::uint8_t> samples = interleave(*image, width, height);
  ImageInfo info;
  info.width = width;
  info.height = height;
  info.color_space = color_space;
  info.bits_per_component = params.bits_per_component.value_or(static_cast<std::uint8_t>(image->comps[0].prec));
  if (has_alpha) {
    std::vector<std::uint8_t> colour(std::size_t{width} * height * channels);
    std::vector<std::uint8_t> alpha(std::size_t{width} * height);
    for (std::size_t p = 0; p < alpha.size(); ++p) {
      std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(p * count), channels,
                  colour.begin() + static_cast<std::ptrdiff_t>(p * channels));
      alpha[p] = samples[p * count + channels];
    }
    samples = std::move(colour);
    info.alpha = std::move(alpha);
  }
  if (info.bits_per_component != 8) {
    auto packed = pack_samples(samples, info.bits_per_component, channels, width, height);
    if (!packed) return std::unexpected(FilterError::Image);
    samples = std::move(*packed);
    if (info.alpha) {
      auto packed_alpha = pack_samples(*info.alpha, info.bits_per_component, 1, width, height);
      if (!packed_alpha) return std::unexpected(FilterError::Image);
      info.alpha = std::move(*packed_alpha);
    }
  }
  return ImageFilterOutput{std::move(samples), std::move(info)};
}

}  // namespace quirelet::pdf_syntax::detail
