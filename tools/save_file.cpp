// quirelet-save: loads a PDF file and writes it again, in full or as an incremental update.
// Used by bench/compare.py to time our writer against other tools, and handy by hand.
//
//   quirelet-save [--incremental] [--table] [--password=PW] IN OUT
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"

namespace {

std::optional<std::vector<std::uint8_t>> read_all(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_all(const char* path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Status 2 marks bad arguments, apart from the 1 that main returns when a file cannot be read,
// loaded, saved or written.
int usage() {
  std::fputs("usage: quirelet-save [--incremental] [--table] [--password=PW] IN OUT\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quirelet::cos;
  bool incremental = false;
  SaveOptions options;
  // Object streams are this tool's default, and --table turns them off.
  options.object_streams = true;
  std::optional<std::string> password;
  std::vector<const char*> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--incremental") {
      incremental = true;
    } else if (arg == "--table") {
      options.object_streams = false;
    } else if (arg.starts_with("--password=")) {
      password = std::string(arg.substr(11));
    } else if (arg.starts_with("--")) {
      // Tested after the known options, so a mistyped one ends the run and is not taken for a
      // path. An argument with a single dash still counts as a path.
      return usage();
    } else {
      paths.push_back(argv[i]);
    }
  }
  // Options may stand before, between or after the two paths, as only the paths are counted.
  if (paths.size() != 2) return usage();

  auto bytes = read_all(paths[0]);
  if (!bytes) {
    std::fprintf(stderr, "cannot read %s\n", paths[0]);
    return 1;
  }
  // No value means --password was not given, while "--password=" alone passes a present but empty
  // one. The span only views the string, which must stay unchanged until the load is done.
  std::optional<std::span<const std::uint8_t>> password_bytes;
  if (password) password_bytes = std::span(reinterpret_cast<const std::uint8_t*>(password->data()), password->size());
  auto document = load_document(SharedBytes(std::move(*bytes)), password_bytes, kMaxDocumentDecodeLimit);
  if (!document) {
    std::fprintf(stderr, "%s: %s\n", paths[0], document.error().describe().c_str());
    return 1;
  }
  // OUT is opened only after this has succeeded, so a failed save leaves an existing file alone.
  auto saved = incremental ? save(*document, options) : save_document(*document, options);
  if (!saved) {
    std::fprintf(stderr, "%s: %s\n", paths[0], saved.error().describe().c_str());
    return 1;
  }
  if (!write_all(paths[1], *saved)) {
    std::fprintf(stderr, "cannot write %s\n", paths[1]);
    return 1;
  }
  return 0;
}
