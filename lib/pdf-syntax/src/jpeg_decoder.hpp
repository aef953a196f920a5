#pragma once
// Private: one JPEG decode through libjpeg, with errors as return values. libjpeg reports
// errors by calling a function that must not return; ours jumps back into the small functions
// of jpeg_decoder.cpp that made the call. Those hold only plain C state, so the jump skips no
// destructor; everything with one (the sample buffer, this object) lives outside them.
// clang-format off
#include <cstddef>
#include <cstdio>  // jpeglib.h uses size_t and FILE without including their headers
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quirelet::pdf_syntax::detail {

struct JpegSession;
struct JpegSessionDeleter {
  void operator()(JpegSession* session) const noexcept;
};

struct JpegHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int components = 0;
  J_COLOR_SPACE color_space = JCS_UNKNOWN;  // as libjpeg reads the frame and its markers
  bool arithmetic = false;                  // arithmetic rather than Huffman coding
};

struct JpegPixels {
  std::vector<std::uint8_t> samples;  // interleaved, row after row
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;
};

class JpegDecoder {
 public:
  // Reads the headers of `data`, which must outlive the decoder. Nothing on any failure.
  [[nodiscard]] static std::unique_ptr<JpegDecoder> open(std::span<const std::uint8_t> data);

  [[nodiscard]] const JpegHeader& header() const noexcept { return header_; }
  // Decodes the whole image into `out_space` (no conversion when it is the frame's own space),
  // stopping with a failure after `max_scans` scans, at 1/`scale` of its size each way (1, 2, 4
  // or 8; a partial block still gives a pixel). False on any decoder error.
  [[nodiscard]] bool decode(J_COLOR_SPACE out_space, int max_scans, JpegPixels& out, unsigned scale = 1);

 private:
  JpegDecoder() = default;
  std::unique_ptr<JpegSession, JpegSessionDeleter> session_;
  JpegHeader header_;
};

}  // namespace quirelet::pdf_syntax::detail
