#pragma once
// A small CID-keyed CFF program written in the test: ROS Adobe-Identity-0, an FDArray of one or
// more Font DICTs, FDSelect format 0, a format-0 charset giving each glyph its CID, and Type 2
// charstrings that draw one square each.
#include <cstdint>
#include <string>
#include <vector>

namespace quirelet::pdf_interpret::testing {

struct CidGlyph {
  std::uint16_t cid;
  std::uint8_t fd = 0;  // the glyph's FDSelect entry
  int size = 500;       // side of the square the glyph draws; 0 draws nothing
};

namespace cff_detail {

inline void put_u16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xFF));
}

// Type 2 charstring and DICT operands of small values share the one- and two-byte forms.
inline void put_small(std::string& out, int v) {
  if (v >= -107 && v <= 107) {
    out.push_back(static_cast<char>(v + 139));
  } else if (v >= 108 && v <= 1131) {
    out.push_back(static_cast<char>((v - 108) / 256 + 247));
    out.push_back(static_cast<char>((v - 108) % 256));
  } else {
    out.push_back(static_cast<char>((-v - 108) / 256 + 251));
    out.push_back(static_cast<char>((-v - 108) % 256));
  }
}

// A DICT integer of fixed length, so that offsets can be written before they are known.
inline void put_dict_int32(std::string& out, std::uint32_t v) {
  out.push_back(29);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// An INDEX with 4-byte offsets.
inline std::string index(const std::vector<std::string>& items) {
  std::string out;
  put_u16(out, static_cast<unsigned>(items.size()));
  if (items.empty()) return out;
  out.push_back(4);
  std::uint32_t offset = 1;
  const auto put_offset = [&out](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
  };
  put_offset(offset);
  for (const auto& item : items) put_offset(offset += static_cast<std::uint32_t>(item.size()));
  for (const auto& item : items) out += item;
  return out;
}

inline std::string square(int size) {
  std::string out;
  if (size > 0) {
    put_small(out, 100);
    put_small(out, 0);
    out.push_back(21);  // rmoveto
    put_small(out, size);
    put_small(out, 0);
    put_small(out, 0);
    put_small(out, size);
    put_small(out, -size);
    put_small(out, 0);
    out.push_back(5);  // rlineto
  }
  out.push_back(14);  // endchar
  return out;
}

}  // namespace cff_detail

// Glyph 0 (.notdef, CID 0, FD 0) comes first and draws nothing; `glyphs` follow in order.
// `fd_count` Font DICTs share one empty-ish Private DICT.
inline std::string cid_keyed_cff(const std::vector<CidGlyph>& glyphs, int fd_count = 1) {
  using namespace cff_detail;
  const std::string header("\x01\x00\x04\x04", 4);
  const std::string names = index({"Test"});
  const std::string strings = index({"Adobe", "Identity"});
  const std::string global_subrs = index({});
  std::vector<std::string> charstrings{square(0)};
  for (const auto& glyph : glyphs) charstrings.push_back(square(glyph.size));
  const std::string charstring_index = index(charstrings);
  std::string charset(1, '\0');
  for (const auto& glyph : glyphs) put_u16(charset, glyph.cid);
  std::string fd_select(1, '\0');
  fd_select.push_back(0);
  for (const auto& glyph : glyphs) fd_select.push_back(static_cast<char>(glyph.fd));

  // Top DICT: ROS, CharStrings, charset, FDArray, FDSelect, all offsets 5 bytes long.
  const auto top_dict = [&](std::uint32_t cs, std::uint32_t cset, std::uint32_t fda, std::uint32_t fds) {
    std::string dict;
    put_dict_int32(dict, 391);
    put_dict_int32(dict, 392);
    put_small(dict, 0);
    dict += "\x0c\x1e";  // ROS
    put_dict_int32(dict, cs);
    dict.push_back(17);
    put_dict_int32(dict, cset);
    dict.push_back(15);
    put_dict_int32(dict, fda);
    dict += "\x0c\x24";
    put_dict_int32(dict, fds);
    dict += "\x0c\x25";
    return dict;
  };
  const std::size_t top_size = index({top_dict(0, 0, 0, 0)}).size();
  const auto start =
      static_cast<std::uint32_t>(header.size() + names.size() + top_size + strings.size() + global_subrs.size());
  const std::string private_dict("\x8b\x15", 2);  // nominalWidthX 0
  const auto cs = start;
  const auto cset = cs + static_cast<std::uint32_t>(charstring_index.size());
  const auto fds = cset + static_cast<std::uint32_t>(charset.size());
  const auto priv = fds + static_cast<std::uint32_t>(fd_select.size());
  const auto fda = priv + static_cast<std::uint32_t>(private_dict.size());
  std::string font_dict;
  put_small(font_dict, static_cast<int>(private_dict.size()));
  put_dict_int32(font_dict, priv);
  font_dict.push_back(18);  // Private
  const std::string fd_array = index(std::vector<std::string>(static_cast<std::size_t>(fd_count), font_dict));
  return header + names + index({top_dict(cs, cset, fda, fds)}) + strings + global_subrs + charstring_index + charset +
         fd_select + private_dict + fd_array;
}

}  // namespace quirelet::pdf_interpret::testing
