#include "forms/form_data_files.hpp"

#include <filesystem>
#include <vector>

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

std::string form_data_file_name(std::string_view document_name) {
  // The two endings are removed one after the other and case-sensitively: "Form.pdf.PDF" keeps
  // its ".pdf" because the lower-case ending is no longer last once ".PDF" is gone.
  while (document_name.ends_with(".pdf")) document_name.remove_suffix(4);
  while (document_name.ends_with(".PDF")) document_name.remove_suffix(4);
  return std::string(document_name) + ".xfdf";
}

xfdf::FormDataFormat form_data_format_for(std::string_view path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension.size() < 2) return xfdf::FormDataFormat::Xfdf;
  return xfdf::form_data_format_from_extension(std::string_view(extension).substr(1))
      .value_or(xfdf::FormDataFormat::Xfdf);
}

std::string merged_notice(std::size_t file_count, std::string_view path) {
  if (file_count == 1) return ui::fill_placeholders(ui::tr("Merged 1 file into {path}"), {{"path", std::string(path)}});
  return ui::fill_placeholders(ui::tr("Merged {n} files into {path}"),
                               {{"n", std::to_string(file_count)}, {"path", std::string(path)}});
}

}  // namespace quirelet::gui
