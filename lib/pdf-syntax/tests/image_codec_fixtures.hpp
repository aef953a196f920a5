#pragma once
// Images for the codec tests, coded at test time by the libraries' own encoders: JPEG with
// libjpeg (baseline, progressive, any scan script, Adobe YCCK), JPEG 2000 with OpenJPEG.
// clang-format off
#include <cstddef>
#include <cstdio>  // jpeglib.h uses size_t and FILE without including their headers
#include <jpeglib.h>
// clang-format on
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace quirelet::pdf_syntax::fixtures {

using Bytes = std::vector<std::uint8_t>;

struct JpegSpec {
  std::uint32_t width = 16;
  std::uint32_t height = 16;
  int components = 3;
  J_COLOR_SPACE in_space = JCS_RGB;      // what the samples are
  J_COLOR_SPACE file_space = JCS_YCbCr;  // what the file stores (JCS_YCCK writes an Adobe marker)
  int quality = 95;
  bool progressive = false;
  std::vector<jpeg_scan_info> scans;  // a scan script of its own when not empty
};

// Interleaved samples coded as `spec` says.
inline Bytes encode_jpeg(std::span<const std::uint8_t> samples, const JpegSpec& spec) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = spec.width;
  cinfo.image_height = spec.height;
  cinfo.input_components = spec.components;
  cinfo.in_color_space = spec.in_space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, spec.file_space);
  jpeg_set_quality(&cinfo, spec.quality, TRUE);
  if (spec.progressive) jpeg_simple_progression(&cinfo);
  if (!spec.scans.empty()) {
    cinfo.scan_info = spec.scans.data();
    cinfo.num_scans = static_cast<int>(spec.scans.size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = std::size_t{spec.width} * static_cast<std::size_t>(spec.components);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<std::uint8_t*>(samples.data()) + cinfo.next_scanline * stride;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Smooth gradients with a little texture: what photographs look like to a DCT coder.
inline Bytes gradient_samples(std::uint32_t width, std::uint32_t height, int components) {
  Bytes out(std::size_t{width} * height * static_cast<std::size_t>(components));
  std::size_t i = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        const double v = 128 + 100 * std::sin((x + 3.0 * c) / 9.0) * std::cos((y + 5.0 * c) / 13.0);
        out[i++] = static_cast<std::uint8_t>(v);
      }
    }
  }
  return out;
}

inline double psnr(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = double(a[i]) - double(b[i]);
    sum += d * d;
  }
  if (sum == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

// OpenJPEG's output stream into a growing byte vector.
struct Jp2Sink {
  Bytes bytes;
  std::size_t position = 0;
};

inline Bytes encode_jpx(std::span<const std::uint8_t> samples, std::uint32_t width, std::uint32_t height,
                        std::uint32_t components, std::uint32_t precision, bool jp2, bool last_is_alpha) {
  std::vector<opj_image_cmptparm_t> parms(components);
  for (opj_image_cmptparm_t& p : parms) {
    p = {};
    p.dx = 1;
    p.dy = 1;
    p.w = width;
    p.h = height;
    p.prec = precision;
  }
  const OPJ_COLOR_SPACE space = components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
  opj_image_t* image = opj_image_create(components, parms.data(), space);
  image->x1 = width;
  image->y1 = height;
  for (std::uint32_t c = 0; c < components; ++c) {
    for (std::size_t p = 0; p < std::size_t{width} * height; ++p) image->comps[c].data[p] = samples[p * components + c];
  }
  if (last_is_alpha) image->comps[components - 1].alpha = 1;
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = 0;  // lossless
  params.cp_disto_alloc = 1;
  params.irreversible = 0;
  params.tcp_mct = components >= 3 ? 1 : 0;
  // Each resolution level halves the image; small test images take fewer than the default.
  while (params.numresolution > 1 && (1u << (params.numresolution - 1)) > std::min(width, height)) {
    --params.numresolution;
  }
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &params, image);
  Jp2Sink sink;
  opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
  opj_stream_set_user_data(stream, &sink, nullptr);
  opj_stream_set_write_function(stream, [](void* buffer, OPJ_SIZE_T n, void* user) -> OPJ_SIZE_T {
    auto* s = static_cast<Jp2Sink*>(user);
    if (s->bytes.size() < s->position + n) s->bytes.resize(s->position + n);
    std::memcpy(s->bytes.data() + s->position, buffer, n);
    s->position += n;
    return n;
  });
  opj_stream_set_skip_function(stream, [](OPJ_OFF_T n, void* user) -> OPJ_OFF_T {
    auto* s = static_cast<Jp2Sink*>(user);
    s->position = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(s->position) + n);
    if (s->bytes.size() < s->position) s->bytes.resize(s->position);
    return n;
  });
  opj_stream_set_seek_function(stream, [](OPJ_OFF_T n, void* user) -> OPJ_BOOL {
    static_cast<Jp2Sink*>(user)->position = static_cast<std::size_t>(n);
    return OPJ_TRUE;
  });
  const bool ok =
      opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ok ? sink.bytes : Bytes{};
}

// A JPEG 2000 codestream that declares a `width` x `height` image of `components` 8-bit
// components and `levels` decomposition levels, one tile, and codes nothing: every packet is
// empty, so the data is a few dozen bytes whatever the size. A comment of `padding` bytes
// (at most 65,531) makes the data longer without coding anything more.
inline Bytes empty_j2k(std::uint32_t width, std::uint32_t height, std::uint16_t components, std::uint8_t levels,
                       std::uint16_t padding = 0) {
  Bytes out;
  const auto u16 = [&out](std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  };
  const auto u32 = [&u16](std::uint32_t v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  };
  u16(0xFF4F);  // SOC
  u16(0xFF51);  // SIZ: no offsets, the tile is the image
  u16(38 + 3u * components);
  u16(0);
  for (const std::uint32_t v : {width, height, 0u, 0u, width, height, 0u, 0u}) u32(v);
  u16(components);
  for (std::uint16_t c = 0; c < components; ++c) out.insert(out.end(), {7, 1, 1});
  u16(0xFF52);  // COD: one layer, 64 x 64 code-blocks, the reversible wavelet
  u16(12);
  out.insert(out.end(), {0, 0, 0, 1, 0, levels, 4, 4, 0, 1});
  u16(0xFF5C);  // QCD: no quantisation
  u16(3 + 3u * levels + 1);
  out.push_back(0x40);
  out.insert(out.end(), 3u * levels + 1, 8 << 3);
  if (padding > 0) {
    u16(0xFF64);  // COM
    u16(4u + padding);
    u16(1);
    out.insert(out.end(), padding, 'x');
  }
  const std::uint32_t packets = std::uint32_t{components} * (levels + 1u);
  u16(0xFF90);  // SOT
  u16(10);
  u16(0);
  u32(14 + packets);
  out.insert(out.end(), {0, 1});
  u16(0xFF93);                           // SOD
  out.insert(out.end(), packets, 0x00);  // one empty packet header each
  u16(0xFFD9);                           // EOC
  return out;
}

}  // namespace quirelet::pdf_syntax::fixtures
