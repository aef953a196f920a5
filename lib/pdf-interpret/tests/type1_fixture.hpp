#pragma once
// A small Type 1 font program written in the test: a cleartext part and an eexec-encrypted
// binary part holding the Private dictionary and encrypted charstrings, as a FontFile holds it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quirelet::pdf_interpret::testing {

// One charstring operand or operator.
struct Type1Op {
  int value;
  bool is_operator = false;
};
inline Type1Op op(int code) {
  return {code, true};
}

enum : int { kHsbw = 13, kRmoveto = 21, kRlineto = 5, kClosepath = 9, kEndchar = 14 };

// Charstring numbers and operators in their byte forms.
inline std::string type1_charstring(const std::vector<Type1Op>& ops) {
  std::string out;
  for (const Type1Op& item : ops) {
    const int v = item.value;
    if (item.is_operator) {
      out.push_back(static_cast<char>(v));
    } else if (v >= -107 && v <= 107) {
      out.push_back(static_cast<char>(v + 139));
    } else if (v >= 108 && v <= 1131) {
      out.push_back(static_cast<char>((v - 108) / 256 + 247));
      out.push_back(static_cast<char>((v - 108) % 256));
    } else {
      out.push_back(static_cast<char>((-v - 108) / 256 + 251));
      out.push_back(static_cast<char>((-v - 108) % 256));
    }
  }
  return out;
}

// Type 1 encryption with key `r`, after `skip` zero bytes.
inline std::string type1_encrypt(const std::string& plain, std::uint16_t r, int skip) {
  std::string out;
  const auto put = [&](unsigned char byte) {
    const auto cipher = static_cast<unsigned char>(byte ^ (r >> 8));
    r = static_cast<std::uint16_t>((cipher + r) * 52845u + 22719u);
    out.push_back(static_cast<char>(cipher));
  };
  for (int i = 0; i < skip; ++i) put(0);
  for (const char c : plain) put(static_cast<unsigned char>(c));
  return out;
}

// A font named Test with a 0.001 font matrix and the given named charstrings (.notdef added).
inline std::string type1_program(const std::vector<std::pair<std::string, std::vector<Type1Op>>>& glyphs) {
  std::string clear =
      "%!PS-AdobeFont-1.0: Test 001\n11 dict begin\n/FontInfo 1 dict dup begin /FullName (Test) readonly def end "
      "readonly def\n/FontName /Test def\n/Encoding StandardEncoding def\n/PaintType 0 def\n/FontType 1 def\n"
      "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {0 0 1000 1000} readonly def\ncurrentdict end\n"
      "currentfile eexec\n";
  std::string priv =
      "dup /Private 8 dict dup begin\n/RD {string currentfile exch readstring pop} executeonly def\n"
      "/ND {noaccess def} executeonly def\n/NP {noaccess put} executeonly def\n/lenIV 4 def\n/password 5839 def\n"
      "/MinFeature {16 16} def\n/BlueValues [] def\n/Subrs 0 array\nND\n2 index /CharStrings " +
      std::to_string(glyphs.size() + 1) + " dict dup begin\n";
  const auto add = [&](const std::string& name, const std::vector<Type1Op>& ops) {
    const std::string data = type1_encrypt(type1_charstring(ops), 4330, 4);
    priv += "/" + name + " " + std::to_string(data.size()) + " RD " + data + " ND\n";
  };
  add(".notdef", {{0}, {500}, op(kHsbw), op(kEndchar)});
  for (const auto& [name, ops] : glyphs) add(name, ops);
  priv += "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";
  std::string trailer;
  for (int i = 0; i < 8; ++i) trailer += std::string(64, '0') + "\n";
  return clear + type1_encrypt(priv, 55665, 4) + "\n" + trailer + "cleartomark\n";
}

}  // namespace quirelet::pdf_interpret::testing
