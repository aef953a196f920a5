// Build step: turns a WOFF file from a web font package into the plain font program that the
// program compiles in. Usage: woff_to_sfnt <input.woff> <output>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "quirelet/fonts/woff.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: woff_to_sfnt <input.woff> <output>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> woff{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in && !in.eof()) {
    std::fprintf(stderr, "woff_to_sfnt: cannot read %s\n", argv[1]);
    return 1;
  }
  const auto sfnt = quirelet::fonts::decode_woff(woff);
  if (!sfnt) {
    const auto text = quirelet::fonts::message(sfnt.error());
    std::fprintf(stderr, "woff_to_sfnt: %s: %.*s\n", argv[1], static_cast<int>(text.size()), text.data());
    return 1;
  }
  const std::filesystem::path output = argv[2];
  const std::filesystem::path partial = output.string() + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sfnt->data()), static_cast<std::streamsize>(sfnt->size()));
    if (!out) {
      std::fprintf(stderr, "woff_to_sfnt: cannot write %s\n", partial.c_str());
      return 1;
    }
  }
  // Renamed only when complete, so an interrupted build never leaves a half font behind.
  std::error_code error;
  std::filesystem::rename(partial, output, error);
  if (error) {
    std::fprintf(stderr, "woff_to_sfnt: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
