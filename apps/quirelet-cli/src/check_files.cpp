#include "check_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "quirelet/base/utf.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;

// A folder being walked, with the folders above it, so a link that leads back up is seen.
struct Folder {
  dev_t device = 0;
  ino_t inode = 0;
  std::shared_ptr<const Folder> parent;
};

struct Pending {
  fs::path path;
  std::shared_ptr<const Folder> within;
};

bool is_ancestor(const std::shared_ptr<const Folder>& folder, const struct stat& info) {
  for (const Folder* f = folder.get(); f != nullptr; f = f->parent.get()) {
    if (f->device == info.st_dev && f->inode == info.st_ino) return true;
  }
  return false;
}

// Component by component, each by its bytes: "a" and everything in it come before "a-x".
bool path_before(const fs::path& a, const fs::path& b) {
  return std::ranges::lexicographical_compare(a, b, [](const fs::path& x, const fs::path& y) {
    return std::ranges::lexicographical_compare(x.native(), y.native(), [](char p, char q) {
      return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
    });
  });
}

}  // namespace

bool has_pdf_extension(const fs::path& path) {
  const std::string name = path.filename().native();
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0 || name == "..") return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (extension.size() != 3) return false;
  constexpr std::string_view kPdf = "pdf";
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = extension[i];
    const char folded = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (folded != kPdf[i]) return false;
  }
  return true;
}

std::vector<fs::path> gather_pdf_files(const std::vector<std::string>& paths) {
  std::vector<Pending> stack;
  for (const std::string& path : paths) stack.push_back(Pending{fs::path(path), nullptr});
  std::vector<fs::path> files;
  while (!stack.empty()) {
    Pending pending = std::move(stack.back());
    stack.pop_back();
    struct stat info{};
    const bool known = ::stat(pending.path.c_str(), &info) == 0;
    if (known && S_ISDIR(info.st_mode)) {
      if (is_ancestor(pending.within, info)) continue;
      auto folder = std::make_shared<const Folder>(Folder{info.st_dev, info.st_ino, pending.within});
      std::error_code error;
      fs::directory_iterator entries(pending.path, error);
      for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        stack.push_back(Pending{pending.path / entries->path().filename(), folder});
      }
      continue;
    }
    // The extension is trusted without a look inside: a damaged or missing file is what the
    // check is for, and a pipe with that name must not be opened here.
    if (has_pdf_extension(pending.path)) files.push_back(std::move(pending.path));
  }
  std::ranges::stable_sort(files, path_before);
  return files;
}

}  // namespace quirelet::cli
