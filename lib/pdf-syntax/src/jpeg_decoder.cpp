#include "jpeg_decoder.hpp"

#include <csetjmp>
#include <cstdio>
#include <new>

namespace quirelet::pdf_syntax::detail {

// All of it plain C data: a jump back over it destroys nothing.
struct JpegSession {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  int max_scans;
  bool created;
};

namespace {

[[noreturn]] void jump_back(j_common_ptr cinfo) {
  // cinfo is the first member of the session, so this is the session itself.
  JpegSession* session = reinterpret_cast<JpegSession*>(cinfo);
  std::longjmp(session->jump, 1);
}

// Warnings about damaged data are the decoder's business; nothing goes to standard error.
void ignore_message(j_common_ptr /*cinfo*/, int /*level*/) {}
void ignore_output(j_common_ptr /*cinfo*/) {}

// A progressive JPEG can hold any number of scans, each a full pass over the image: counted
// here, since this libjpeg has no limit of its own.
void count_scans(j_common_ptr cinfo) {
  JpegSession* session = reinterpret_cast<JpegSession*>(cinfo);
  if (session->cinfo.input_scan_number > session->max_scans) jump_back(cinfo);
}

bool guarded_open(JpegSession* s, const std::uint8_t* data, std::size_t size) {
  if (setjmp(s->jump) != 0) return false;
  jpeg_create_decompress(&s->cinfo);
  s->created = true;
  jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
  return jpeg_read_header(&s->cinfo, TRUE) == JPEG_HEADER_OK;
}

bool guarded_output_size(JpegSession* s, J_COLOR_SPACE out_space, unsigned scale) {
  if (setjmp(s->jump) != 0) return false;
  s->cinfo.out_color_space = out_space;
  s->cinfo.scale_num = 1;
  s->cinfo.scale_denom = scale;
  jpeg_calc_output_dimensions(&s->cinfo);
  return true;
}

bool guarded_decode(JpegSession* s, std::uint8_t* out, std::size_t stride, std::size_t rows) {
  if (setjmp(s->jump) != 0) return false;
  if (!jpeg_start_decompress(&s->cinfo)) return false;
  if (s->cinfo.output_height != rows || std::size_t{s->cinfo.output_width} * s->cinfo.output_components != stride) {
    return false;
  }
  while (s->cinfo.output_scanline < s->cinfo.output_height) {
    JSAMPROW row = out + std::size_t{s->cinfo.output_scanline} * stride;
    if (jpeg_read_scanlines(&s->cinfo, &row, 1) != 1) return false;
  }
  return true;
}

}  // namespace

void JpegSessionDeleter::operator()(JpegSession* session) const noexcept {
  if (session->created) jpeg_destroy_decompress(&session->cinfo);
  delete session;
}

std::unique_ptr<JpegDecoder> JpegDecoder::open(std::span<const std::uint8_t> data) {
  std::unique_ptr<JpegDecoder> decoder(new (std::nothrow) JpegDecoder());
  if (!decoder) return nullptr;
  decoder->session_.reset(new (std::nothrow) JpegSession{});
  JpegSession* s = decoder->session_.get();
  if (s == nullptr) return nullptr;
  s->cinfo.err = jpeg_std_error(&s->errors);
  s->errors.error_exit = jump_back;
  s->errors.emit_message = ignore_message;
  s->errors.output_message = ignore_output;
  s->progress.progress_monitor = count_scans;
  s->max_scans = 0;
  if (!guarded_open(s, data.data(), data.size())) return nullptr;
  s->cinfo.progress = &s->progress;
  decoder->header_ = {s->cinfo.image_width, s->cinfo.image_height, s->cinfo.num_components, s->cinfo.jpeg_color_space,
                      s->cinfo.arith_code != FALSE};
  return decoder;
}

bool JpegDecoder::decode(J_COLOR_SPACE out_space, int max_scans, JpegPixels& out, unsigned scale) {
  JpegSession* s = session_.get();
  s->max_scans = max_scans;
  if (!guarded_output_size(s, out_space, scale)) return false;
  const std::size_t stride = std::size_t{s->cinfo.output_width} * static_cast<std::size_t>(s->cinfo.output_components);
  const std::size_t rows = s->cinfo.output_height;
  out.samples.assign(stride * rows, 0);
  if (!guarded_decode(s, out.samples.data(), stride, rows)) return false;
  out.width = s->cinfo.output_width;
  out.height = s->cinfo.output_height;
  out.channels = s->cinfo.output_components;
  return true;
}

}  // namespace quirelet::pdf_syntax::detail
