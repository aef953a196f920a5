#pragma once
// Writes single values in PDF file syntax. The output is a function of the value alone: no
// options, no indentation, and no line breaks except those around indirect objects and stream
// data. Every function appends to a byte array the caller owns and never fails.
#include <cstdint>
#include <string_view>
#include <vector>

#include "quirelet/cos/object.hpp"

namespace quirelet::cos {

// Appends `object`. A stream is written with its dictionary's /Length set (on a copy) to the
// length of its raw range, then its raw bytes unchanged; no filter is applied here.
void write_object(const CosObject& object, std::vector<std::uint8_t>& out);

// Appends a slash and `name` (without slash, escapes resolved), escaping white space, bytes
// outside printable ASCII and delimiters as "#XX". An empty name is a lone slash.
void write_name(std::string_view name, std::vector<std::uint8_t>& out);

// Appends "<<", each entry in order as key and value, and ">>".
void write_dictionary(const CosDictionary& dictionary, std::vector<std::uint8_t>& out);

// Appends "N G obj", LF, the object, LF, "endobj", LF.
void write_indirect_object(std::uint32_t number, std::uint16_t generation, const CosObject& object,
                           std::vector<std::uint8_t>& out);

}  // namespace quirelet::cos
