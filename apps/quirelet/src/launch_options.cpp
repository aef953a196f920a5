/*
 * Turns the command line into launch options or a version request, and reads the renderer choice
 * from the environment. File URLs among the arguments are decoded to paths on the way. Nothing
 * here reports an error: input that can't be used is kept as it was typed or falls back to a
 * default.
 */
#include "launch_options.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::gui {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool valid_utf8(std::string_view text) {
  return base::is_valid_utf8(base::byte_view(text));
}

}  // namespace

std::string decode_file_url(std::string_view argument) {
  std::string_view rest = argument.substr(7);
  if (rest.starts_with("localhost")) rest.remove_prefix(9);
  if (!rest.starts_with("/")) return std::string(argument);
  if (rest.size() > 2 && rest[2] == ':') rest.remove_prefix(1);
  std::string decoded;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // An incomplete or non-hexadecimal escape is copied literally, so "100%" keeps its percent
    // sign.
    if (rest[i] == '%' && i + 2 < rest.size()) {
      const int hi = hex_value(rest[i + 1]);
      const int lo = hex_value(rest[i + 2]);
      if (hi >= 0 && lo >= 0) {
        decoded += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    decoded += rest[i];
  }
  // Escapes can spell any bytes, so the check has to wait until all are decoded.
  if (!valid_utf8(decoded)) return std::string(argument);
  return decoded;
}

std::variant<LaunchOptions, PrintVersion> parse_command_line(const std::vector<std::string>& arguments) {
  LaunchOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--create-images") {
      options.create_images = true;
    } else if (argument == "--version") {
      // Whatever was gathered from earlier arguments is discarded.
      return PrintVersion{};
    } else if (argument == "--control") {
      if (i + 1 < arguments.size()) {
        options.control_file = arguments[++i];
      } else {
        options.control_file.reset();
      }
    } else if (argument.starts_with("--")) {
      std::string_view name = argument;
      while (name.starts_with("--")) name.remove_prefix(2);
      // The next argument is taken as the value even when it starts with dashes itself, so "--open
      // --version" is one command and prints no version. A command at the end gets an empty value.
      std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string();
      options.commands.emplace_back(std::string(name), std::move(value));
    } else if (argument.size() >= 7 && argument.starts_with("file://")) {
      options.paths.push_back(decode_file_url(argument));
    } else {
      options.paths.push_back(argument);
    }
  }
  return options;
}

// Blanks around the value and ASCII letter case don't matter, so " OpenGL " selects OpenGl; an
// unknown word means Auto.
RendererChoice renderer_choice_of(std::string_view value) {
  while (!value.empty() &&
         (value.front() == ' ' || value.front() == '\t' || value.front() == '\n' || value.front() == '\r')) {
    value.remove_prefix(1);
  }
  while (!value.empty() &&
         (value.back() == ' ' || value.back() == '\t' || value.back() == '\n' || value.back() == '\r')) {
    value.remove_suffix(1);
  }
  std::string lower(value);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "gl" || lower == "opengl" || lower == "glow") return RendererChoice::OpenGl;
  if (lower == "wgpu") return RendererChoice::Gpu;
  return RendererChoice::Auto;
}

RendererChoice read_renderer_choice() {
  const char* value = std::getenv("QUIRELET_RENDERER");
  if (value == nullptr || !valid_utf8(value)) return RendererChoice::Auto;
  return renderer_choice_of(value);
}

}  // namespace quirelet::gui
