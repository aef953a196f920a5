// `render`: one page drawn into a PNG, JPEG, TIFF or PAM file.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "command_words.hpp"
#include "commands.hpp"
#include "page_document.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/page_image_encoding.hpp"

namespace quirelet::cli {
namespace {

constexpr std::uint8_t kJpegQuality = 90;

std::optional<PageImageFormat> format_of_extension(std::string extension) {
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "png") return PageImageFormat::Png;
  if (extension == "jpg" || extension == "jpeg") return PageImageFormat::Jpeg;
  if (extension == "tif" || extension == "tiff") return PageImageFormat::Tiff;
  if (extension == "pam") return PageImageFormat::Pam;
  return std::nullopt;
}

// The extension of the last path component; none for a name that only begins with a dot.
std::optional<std::string> extension_of(const std::string& path) {
  const std::filesystem::path name = std::filesystem::path(path).filename();
  const std::string text = name.string();
  const std::size_t dot = text.find_last_of('.');
  if (dot == std::string::npos || dot == 0 || text == "..") return std::nullopt;
  return text.substr(dot + 1);
}

// Shortest text that reads back to the same float, without exponent and without ".0".
std::string dpi_text(float dpi) {
  if (std::isnan(dpi)) return "NaN";
  if (std::isinf(dpi)) return dpi < 0 ? "-inf" : "inf";
  // The shortest digits come in scientific form; they are then written out without exponent,
  // so 1e30 prints as a one and thirty zeros rather than the float's exact binary value.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, dpi, std::chars_format::scientific);
  const std::string_view text(buffer, written.ptr);
  const std::size_t e = text.find('e');
  const bool negative = text.starts_with('-');
  std::string digits;
  for (const char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  // The decimal point goes after `point` digits.
  const int point = exponent + 1;
  std::string out = negative ? "-" : "";
  if (point <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

// "{dpi} dpi", or, when the pixmap size limits lowered the scale, the resolution drawn at and the
// one asked for: a success line must not claim a resolution the image does not have.
std::string resolution_text(float asked_dpi, float drawn_scale) {
  const float drawn_dpi = drawn_scale * 72.0F;
  if (!(drawn_scale > 0) || drawn_dpi >= asked_dpi * (1.0F - 1e-6F)) return dpi_text(asked_dpi) + " dpi";
  // Two decimals say enough of a resolution the limits chose.
  return dpi_text(std::round(drawn_dpi * 100.0F) / 100.0F) + " dpi (lowered from " + dpi_text(asked_dpi) +
         " dpi by the limit of 8192 pixels a side and 64 megapixels)";
}

std::string pam_header(std::uint32_t width, std::uint32_t height) {
  return "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
         "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
}

std::vector<std::uint8_t> pam_file(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels) {
  const std::string header = pam_header(width, height);
  std::vector<std::uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

// An uncompressed page goes out as its header and then the page's own pixels: joining them in
// memory first would hold the page twice at the command's peak.
CommandResult write_pam_file(const std::string& path, std::uint32_t width, std::uint32_t height,
                             std::span<const std::uint8_t> pixels) {
  const std::string header = pam_header(width, height);
  const std::array<std::span<const std::uint8_t>, 2> pieces{base::byte_view(header), pixels};
  return write_output_file(path, pieces);
}

}  // namespace

std::optional<PageImageFormat> page_image_format(const std::string& out_path) {
  const auto extension = extension_of(out_path);
  return extension ? format_of_extension(*extension) : std::nullopt;
}

engine::EncodedImage encode_page_image(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                       PageImageFormat format, std::uint8_t quality) {
  switch (format) {
    case PageImageFormat::Png: return engine::encode_page_png(width, height, pixels);
    case PageImageFormat::Jpeg: return engine::encode_page_jpeg(width, height, pixels, quality);
    case PageImageFormat::Tiff: return engine::encode_page_tiff(width, height, pixels);
    case PageImageFormat::Pam: return pam_file(width, height, pixels);
  }
  return std::unexpected("unknown image format");
}

CommandResult run_render(Words words) {
  static constexpr OptionRule kOptions[] = {{"--out", OptionKind::OutputFile}, {"--page"}, {"--dpi"}, {"--password"}};
  const auto read = read_command_words(words, {"render", kOptions, 1});
  if (!read) return std::unexpected(read.error());
  const std::vector<std::string>& positional = read->positional;
  if (positional.empty()) return std::unexpected(CliError::message("render: missing file"));
  std::uint64_t page = 1;
  if (const auto value = read->first("--page")) {
    const auto number = read_unsigned(*value);
    if (!number) return std::unexpected(CliError::message("bad --page"));
    if (*number == 0) return std::unexpected(CliError::message("--page must be at least 1"));
    page = *number;
  }
  const auto dpi = read_float(read->first("--dpi").value_or("96"));
  if (!dpi) return std::unexpected(CliError::message("bad --dpi"));
  // A resolution of zero, below zero or not finite draws nothing the user could have meant.
  if (!std::isfinite(*dpi) || *dpi <= 0) {
    return std::unexpected(CliError::message("bad --dpi: expected a positive number, got " + *read->first("--dpi")));
  }
  const auto out = read->first("--out");
  if (!out) return std::unexpected(CliError::message("render: missing --out (.png, .jpg, .tif or .pam)"));
  const auto format = page_image_format(*out);
  if (!format)
    return std::unexpected(CliError::message("render: --out " + *out + ": use a .png, .jpg, .tif or .pam name"));

  const auto input = InputFile::open(positional.front());
  if (!input) return std::unexpected(input.error());
  render::RenderDocument document = open_one_page_document(input->bytes(), read->first("--password"), page - 1);
  if (!document.is_parsed()) {
    if (auto error = unparsed_file_error("render", input->bytes(), read->first("--password")))
      return std::unexpected(std::move(*error));
  }
  render::RenderRequest request;
  request.page = page - 1;
  request.scale = *dpi / 72.0F;
  const render::RenderResult result = document.run_job(request);
  if (auto unchanged = input->unchanged(); !unchanged) return unchanged;
  if (result.error) return std::unexpected(CliError::message(*result.error));

  const std::span<const std::uint8_t> pixels(reinterpret_cast<const std::uint8_t*>(result.pixels.data()),
                                             result.pixels.size() * sizeof(std::uint32_t));
  if (*format == PageImageFormat::Pam) {
    if (auto written = write_pam_file(*out, result.width, result.height, pixels); !written) return written;
  } else {
    auto encoded = encode_page_image(pixels, result.width, result.height, *format, kJpegQuality);
    if (!encoded) return std::unexpected(CliError::message(encoded.error()));
    if (auto written = write_output_file(*out, *encoded); !written) return written;
  }
  print_error_line("rendered page " + std::to_string(page) + " at " + resolution_text(*dpi, result.scale) + ": " +
                   std::to_string(result.width) + "\u00D7" + std::to_string(result.height) + " px in " +
                   std::to_string(result.elapsed_ms) + " ms");
  return {};
}

}  // namespace quirelet::cli
