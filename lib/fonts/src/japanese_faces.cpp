/*
 * Holds four compiled-in Japanese font programs and decides in which order to try them as
 * fallbacks. The selection functions take a table as a span and return raw pointers into it, so
 * the table must outlive the list; the built-in table is static and lasts until the program ends.
 * Once a face is picked, face_program turns its bytes into a shared buffer.
 */
#include "quirelet/fonts/japanese_faces.hpp"

#include <algorithm>
#include <array>
#include <mutex>

#include "quirelet/base/embedded_bytes.hpp"

QUIRELET_EMBEDDED_FILE(quirelet_face_shippori_mincho_regular)
QUIRELET_EMBEDDED_FILE(quirelet_face_biz_udpgothic_regular)
QUIRELET_EMBEDDED_FILE(quirelet_face_biz_udpgothic_bold)
QUIRELET_EMBEDDED_FILE(quirelet_face_biz_udmincho_regular)

namespace quirelet::fonts {
namespace {

constexpr std::array<std::string_view, 2> kJapaneseAndLatin{"Jpan", "Latn"};

const std::array<JapaneseFallbackFont, 4>& face_table() {
  static const std::array<JapaneseFallbackFont, 4> kFaces{{
      {"Shippori Mincho", "Regular", kJapaneseAndLatin, QUIRELET_EMBEDDED_BYTES(quirelet_face_shippori_mincho_regular)},
      {"BIZ UDPGothic", "Regular", kJapaneseAndLatin, QUIRELET_EMBEDDED_BYTES(quirelet_face_biz_udpgothic_regular)},
      {"BIZ UDPGothic", "Bold", kJapaneseAndLatin, QUIRELET_EMBEDDED_BYTES(quirelet_face_biz_udpgothic_bold)},
      {"BIZ UDMincho", "Regular", kJapaneseAndLatin, QUIRELET_EMBEDDED_BYTES(quirelet_face_biz_udmincho_regular)},
  }};
  return kFaces;
}

// A face keeps the first position it was given. The same address offered again, or null from a
// failed find_face, changes nothing, so callers can list preferences without checking.
void append_once(std::vector<const JapaneseFallbackFont*>& list, const JapaneseFallbackFont* face) {
  if (face != nullptr && std::ranges::find(list, face) == list.end()) list.push_back(face);
}

const JapaneseFallbackFont* find_face(std::span<const JapaneseFallbackFont> table, std::string_view family,
                                      std::string_view style) {
  const auto found = std::ranges::find_if(
      table, [&](const JapaneseFallbackFont& face) { return face.family == family && face.style == style; });
  return found == table.end() ? nullptr : &*found;
}

}  // namespace

bool JapaneseFallbackFont::covers(std::string_view script) const noexcept {
  return std::ranges::find(scripts, script) != scripts.end();
}

std::span<const JapaneseFallbackFont> builtin_japanese_faces() noexcept {
  return face_table();
}

std::vector<const JapaneseFallbackFont*> japanese_sans_first_faces(std::span<const JapaneseFallbackFont> table) {
  std::vector<const JapaneseFallbackFont*> list;
  for (const auto& face : table) {
    if (face.covers("Jpan")) list.push_back(&face);
  }
  // The partition is stable, so both groups stay in table order. The built-in table gives gothic
  // Regular, gothic Bold, Shippori Mincho, BIZ UDMincho.
  std::ranges::stable_partition(list, [](const JapaneseFallbackFont* face) { return face->family == "BIZ UDPGothic"; });
  return list;
}

std::vector<const JapaneseFallbackFont*> ui_cjk_face(bool prefer_simplified_chinese,
                                                     std::span<const JapaneseFallbackFont> table) {
  std::vector<const JapaneseFallbackFont*> list;
  for (const auto& face : table) {
    if (face.covers("Hans") || face.covers("Jpan")) list.push_back(&face);
  }
  const std::string_view preferred = prefer_simplified_chinese ? "Hans" : "Jpan";
  std::ranges::stable_sort(list, [&](const JapaneseFallbackFont* a, const JapaneseFallbackFont* b) {
    // false sorts before true, hence the negated tests: script coverage decides first, the gothic
    // family second, and ties keep table order. No built-in face covers Hans, so preferring
    // Simplified Chinese still puts the two gothic faces first there.
    const auto key = [&](const JapaneseFallbackFont* face) {
      return std::pair{!face->covers(preferred), face->family != "BIZ UDPGothic"};
    };
    return key(a) < key(b);
  });
  return list;
}

std::vector<const JapaneseFallbackFont*> choose_fallback_face(bool serif, bool bold,
                                                              std::span<const JapaneseFallbackFont> table) {
  std::vector<const JapaneseFallbackFont*> list;
  if (!serif) {
    // With bold false both lookups find the same face, and append_once drops the second.
    append_once(list, find_face(table, "BIZ UDPGothic", bold ? "Bold" : "Regular"));
    append_once(list, find_face(table, "BIZ UDPGothic", "Regular"));
  }
  append_once(list, find_face(table, "Shippori Mincho", "Regular"));
  append_once(list, find_face(table, "BIZ UDMincho", "Regular"));
  // What is left follows, Regular before other styles. For serif text the built-in order is
  // Shippori Mincho, BIZ UDMincho, gothic Regular, gothic Bold, whatever the value of bold.
  for (const auto& face : table) {
    if (face.covers("Jpan") && face.style == "Regular") append_once(list, &face);
  }
  for (const auto& face : table) {
    if (face.covers("Jpan")) append_once(list, &face);
  }
  return list;
}

base::SharedBytes face_program(const JapaneseFallbackFont& face) {
  // One buffer per compiled-in program, made on first use: the programs are megabytes each and
  // most runs never need one.
  struct Slot {
    std::once_flag made;
    base::SharedBytes bytes;
  };
  // Slots pair with face_table by index, so both arrays must have the same length.
  static std::array<Slot, 4> slots;
  const auto& table = face_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Compares address and length, not contents: a copied face struct still finds its slot, while
    // a face with other bytes gets a fresh buffer on each call.
    if (table[i].data.data() != face.data.data() || table[i].data.size() != face.data.size()) continue;
    // Threads may ask at the same time; one makes the copy and the others wait for it.
    std::call_once(slots[i].made, [&] {
      slots[i].bytes = base::SharedBytes(std::vector<std::uint8_t>(face.data.begin(), face.data.end()));
    });
    return slots[i].bytes;
  }
  return base::SharedBytes(std::vector<std::uint8_t>(face.data.begin(), face.data.end()));
}

}  // namespace quirelet::fonts
