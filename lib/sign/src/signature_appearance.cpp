// The visible face of a signature: the signer's name large on the left, the chosen text lines
// on the right, in black Helvetica; no border, background or image.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/sign/pdf_signing.hpp"

namespace quirelet::sign {
namespace {

// Two decimals at most, without trailing zeros: 12.50 gives 12.5 and 100.00 gives 100. The format
// always writes a point, so stripping zeros stops there and cannot eat the zeros of 100. A tiny
// negative such as -0.001 would end as -0 and is written as 0.
std::string number_text(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text(buffer);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

// Sets font and absolute position for each line, so no line depends on the one before. It must run
// between BT and ET, and the name /Helv must match the font resource built below.
void write_line(std::string& content, std::string_view line, double size, double x, double y) {
  content += "/Helv " + number_text(size) + " Tf 1 0 0 1 " + number_text(x) + " " + number_text(y) + " Tm ";
  const auto encoded = fonts::encode_single_byte_text(line);
  const auto literal = fonts::pdf_literal_string(encoded);
  content.append(literal.begin(), literal.end());
  content += " Tj\n";
}

// A part of `text` at byte positions [from, from + count), or "00" when cut short or when it
// would split a multi-byte character.
std::string date_part(std::string_view text, std::size_t from, std::size_t count) {
  if (text.size() < from + count) return "00";
  const auto continuation = [&](std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  // The end of the text counts as a character boundary, so a part that reaches exactly to the end
  // is kept.
  if (continuation(from) || continuation(from + count)) return "00";
  return std::string(text.substr(from, count));
}

}  // namespace

// Parts that are missing become 00: "D:2031" gives "2031.00.00 00:00:00". A zone after the seconds
// is copied as written, except that Z drops whatever follows it.
std::string format_signature_date(std::string_view text) {
  if (text.starts_with("D:")) text.remove_prefix(2);
  std::string result = date_part(text, 0, 4) + "." + date_part(text, 4, 2) + "." + date_part(text, 6, 2) + " " +
                       date_part(text, 8, 2) + ":" + date_part(text, 10, 2) + ":" + date_part(text, 12, 2);
  if (text.size() > 14 && (static_cast<unsigned char>(text[14]) & 0xC0) != 0x80) {
    result += text[14] == 'Z' ? std::string(" Z") : " " + std::string(text.substr(14));
  }
  return result;
}

cos::CosObject build_signature_appearance(const std::array<double, 4>& rect, std::string_view display_name,
                                          const Certificate& signer, const SignOptions& options) {
  const double w = std::max(rect[2] - rect[0], 0.0);
  const double h = std::max(rect[3] - rect[1], 0.0);
  std::vector<std::string> lines;
  const auto labelled = [&](std::string_view label, const std::string& value) {
    lines.push_back(options.show_labels ? std::string(label) + value : value);
  };
  if (options.show_name) {
    lines.push_back(options.show_labels ? "Digitally signed by" : "");
    lines.emplace_back(display_name);
  }
  if (options.show_dn) labelled("DN: ", signer.subject.format());
  if (options.show_reason && options.reason && !options.reason->empty()) labelled("Reason: ", *options.reason);
  if (options.show_location && options.location && !options.location->empty()) {
    labelled("Location: ", *options.location);
  }
  if (options.show_date) labelled("Date: ", format_signature_date(options.date));
  // Removes the blank heading pushed when labels are off, along with other empty lines, before the
  // count below sets the starting font size.
  std::erase_if(lines, [](const std::string& line) { return line.empty(); });

  std::string content;
  // A rectangle without usable area still gets a form object, only with empty content.
  if (w > 1 && h > 1) {
    const double pad = std::min(std::max(0.06 * h, 1.0), 6.0);
    const double text_x = options.show_name ? 0.5 * w + pad : pad;
    const double text_w = std::max(w - text_x - pad, 1.0);
    content = "BT\n0 g\n";
    if (options.show_name) {
      const double w1 = fonts::standard_font_text_width(display_name, 1.0);
      const double avail = std::max(0.5 * w - 2 * pad, 1.0);
      // Width grows in proportion to size, so dividing by the width at size 1 gives the largest
      // size that fits on one line. With w 200, h 50 and a width of 5, pad is 3, avail is 94 and
      // the size is 18.8, under the cap of 20. The floor of 4 can make a long name wrap.
      const double size = std::max(std::min(avail / std::max(w1, 0.01), std::min(0.4 * h, 36.0)), 4.0);
      const auto name_lines = fonts::wrap_text_lines(display_name, size, avail);
      // Centres the block of name lines vertically, then drops from its top to the first baseline.
      double y = (static_cast<double>(name_lines.size()) * size * 1.1 + h) * 0.5 - 0.85 * size;
      for (const std::string& line : name_lines) {
        write_line(content, line, size, pad, y);
        y -= 1.1 * size;
      }
    }
    // At least 1, so the division below holds when there are no lines.
    const double n = static_cast<double>(std::max<std::size_t>(lines.size(), 1));
    double size = std::min(h / (n * 1.15), 12.0);
    std::vector<std::string> wrapped;
    // A smaller size also changes where lines break, so each pass wraps again. The exit comes
    // before the shrink, which keeps `wrapped` in step with `size`. At a size of 3 or less it
    // stops even if the text is still too tall; from 12 that takes at most 14 steps.
    for (;;) {
      wrapped.clear();
      for (const std::string& line : lines) {
        for (std::string& part : fonts::wrap_text_lines(line, size, text_w)) wrapped.push_back(std::move(part));
      }
      if (size <= 3 || static_cast<double>(wrapped.size()) * size * 1.15 <= h - 2 * pad) break;
      size *= 0.9;
    }
    double y = h - pad - 0.9 * size;
    for (const std::string& line : wrapped) {
      write_line(content, line, size, text_x, y);
      y -= 1.15 * size;
    }
    content += "ET\n";
  }

  cos::CosDictionary font;
  font.set("Type", cos::CosName{"Font"});
  font.set("Subtype", cos::CosName{"Type1"});
  font.set("BaseFont", cos::CosName{"Helvetica"});
  font.set("Encoding", cos::CosName{"WinAnsiEncoding"});
  cos::CosDictionary fonts_dict;
  fonts_dict.set("Helv", std::move(font));
  cos::CosDictionary resources;
  resources.set("Font", std::move(fonts_dict));
  cos::CosDictionary dict;
  dict.set("Type", cos::CosName{"XObject"});
  dict.set("Subtype", cos::CosName{"Form"});
  // The box starts at the origin, so the text positions above are relative to the rectangle, not
  // the page.
  dict.set("BBox", cos::CosArray{0.0, 0.0, w, h});
  dict.set("Resources", std::move(resources));
  return cos::CosStream::new_flate(std::move(dict), base::byte_view(content));
}

}  // namespace quirelet::sign
