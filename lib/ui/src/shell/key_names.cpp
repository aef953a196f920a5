/*
 * Translates between key names and GLFW key codes in both directions. Letters, digits and function
 * keys are computed from their offset in the group, since GLFW numbers each group consecutively.
 * The rest come from one table that both functions scan from the top, so the order of its rows
 * decides which code or name wins.
 */
#include "quirelet/ui/shell/key_names.hpp"

#include <GLFW/glfw3.h>

#include <array>
#include <utility>

namespace quirelet::ui::shell {
namespace {

struct NamedKey {
  std::string_view name;
  int key;
};

// Canonical names first: key_name returns the first name of a code.
constexpr NamedKey kNamedKeys[] = {
    {"ArrowDown", GLFW_KEY_DOWN},
    {"ArrowLeft", GLFW_KEY_LEFT},
    {"ArrowRight", GLFW_KEY_RIGHT},
    {"ArrowUp", GLFW_KEY_UP},
    {"Escape", GLFW_KEY_ESCAPE},
    {"Tab", GLFW_KEY_TAB},
    {"Backspace", GLFW_KEY_BACKSPACE},
    {"Enter", GLFW_KEY_ENTER},
    {"Space", GLFW_KEY_SPACE},
    {"Insert", GLFW_KEY_INSERT},
    {"Delete", GLFW_KEY_DELETE},
    {"Home", GLFW_KEY_HOME},
    {"End", GLFW_KEY_END},
    {"PageUp", GLFW_KEY_PAGE_UP},
    {"PageDown", GLFW_KEY_PAGE_DOWN},
    {"Comma", GLFW_KEY_COMMA},
    {"Backslash", GLFW_KEY_BACKSLASH},
    {"Slash", GLFW_KEY_SLASH},
    {"OpenBracket", GLFW_KEY_LEFT_BRACKET},
    {"CloseBracket", GLFW_KEY_RIGHT_BRACKET},
    {"Backtick", GLFW_KEY_GRAVE_ACCENT},
    {"Minus", GLFW_KEY_MINUS},
    {"Period", GLFW_KEY_PERIOD},
    {"Equals", GLFW_KEY_EQUAL},
    {"Semicolon", GLFW_KEY_SEMICOLON},
    {"Quote", GLFW_KEY_APOSTROPHE},
    {",", GLFW_KEY_COMMA},
    {"\\", GLFW_KEY_BACKSLASH},
    {"/", GLFW_KEY_SLASH},
    {"[", GLFW_KEY_LEFT_BRACKET},
    {"]", GLFW_KEY_RIGHT_BRACKET},
    {"`", GLFW_KEY_GRAVE_ACCENT},
    {"-", GLFW_KEY_MINUS},
    {".", GLFW_KEY_PERIOD},
    {"=", GLFW_KEY_EQUAL},
    {";", GLFW_KEY_SEMICOLON},
    {"'", GLFW_KEY_APOSTROPHE},
    {"Enter", GLFW_KEY_KP_ENTER},
};

}  // namespace

// Names must match exactly, case included: A is found, a is not.
std::optional<int> key_from_name(std::string_view name) noexcept {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return GLFW_KEY_A + (name[0] - 'A');
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return GLFW_KEY_0 + (name[0] - '0');
  // Num7 gives the same code as 7, that of the digit row and not of the keypad, so key_name turns
  // it back into 7.
  if (name.size() == 4 && name.starts_with("Num") && name[3] >= '0' && name[3] <= '9') {
    return GLFW_KEY_0 + (name[3] - '0');
  }
  // Names of two or three characters that begin with F are settled here and never reach the table.
  // A lone F was already taken as a letter.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    // F12 gives n = 12 and so the code of F1 plus 11. A leading zero, as in F01, is refused.
    if (n >= 1 && n <= 25 && name[1] != '0') return GLFW_KEY_F1 + (n - 1);
    return std::nullopt;
  }
  // Enter stands in two rows and the first gives the main key; the keypad row serves key_name
  // alone, which calls that key Enter as well.
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) return k.key;
  }
  return std::nullopt;
}

// The views point at static storage, so callers may keep them. A code that has no name gives an
// empty view.
std::string_view key_name(int key) noexcept {
  static constexpr std::array<std::string_view, 26> kLetters = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                                "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                                "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static constexpr std::array<std::string_view, 10> kDigits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static constexpr std::array<std::string_view, 25> kFunction = {
      "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12", "F13",
      "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24", "F25"};
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return kLetters[static_cast<std::size_t>(key - GLFW_KEY_A)];
  if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return kDigits[static_cast<std::size_t>(key - GLFW_KEY_0)];
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F25) return kFunction[static_cast<std::size_t>(key - GLFW_KEY_F1)];
  for (const NamedKey& k : kNamedKeys) {
    if (k.key == key) return k.name;
  }
  return {};
}

}  // namespace quirelet::ui::shell
