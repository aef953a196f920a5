#pragma once
// The choices of the dialogs that move pages between the document and files (extract, split,
// replace), kept for the run, and what an extraction hands to its folder answer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/page_file_rules.hpp"
#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::gui {

// One file a folder answer writes.
struct FileToSave {
  std::string name;
  base::SharedBytes bytes;
};

// The replacement file of the Replace Pages dialog, read and counted, and the page runs chosen.
struct ReplacePagesState {
  std::optional<std::uint64_t> revision;  // of the document when the file was read
  std::uint64_t document = 0;
  std::string source_name;
  base::SharedBytes source_bytes;
  std::uint64_t source_page_count = 0;
  ReplaceRanges ranges;
};

struct PageFileForms {
  bool extract_delete_after = false;
  bool extract_separate_files = false;
  SplitForm split;
  std::optional<ReplacePagesState> replacement_source;
};

// Separate extracted files waiting for their folder, with what deleting the pages afterwards
// needs to know is still true.
struct PendingExtraction {
  std::optional<std::uint64_t> revision;
  std::vector<std::uint64_t> pages;
  std::uint64_t document = 0;
  bool delete_after = false;
  std::vector<FileToSave> files;
};

}  // namespace quirelet::gui
