#pragma once
// The rules of moving form data through files: the name an export proposes, the format a chosen
// file name asks for, reading a picked file, and the notice a merge ends with.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/xfdf/records.hpp"

namespace quirelet::gui {

// The document's name without its trailing ".pdf" endings (then its ".PDF" endings), and ".xfdf".
[[nodiscard]] std::string form_data_file_name(std::string_view document_name);
// The format of the chosen file's extension; XFDF for none or an unknown one.
[[nodiscard]] xfdf::FormDataFormat form_data_format_for(std::string_view path);

// "Merged 1 file into {path}" or "Merged {n} files into {path}", translated.
[[nodiscard]] std::string merged_notice(std::size_t file_count, std::string_view path);

}  // namespace quirelet::gui
