// Every corpus file through inspect_document, compared with independent tools: pdfinfo (pages,
// information, encryption, tagging), pdffonts (fonts), pdfdetach (attachments and their bytes)
// and qpdf --json (outline titles, page labels, annotations, form fields).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quirelet/render/inspection.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::render {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Where our reading deliberately differs from an oracle's, by file and aspect. Each entry says
// why; an aspect that differs on a file not listed here fails the test.
const std::map<std::pair<std::string, std::string>, std::string_view> kExplained = {
#include "inspection_corpus_known.inc"
};

// Strips null characters as well as white space, at both ends only. Oracle values pass through it,
// and so do several of ours, so padding does not count as a difference; text of nothing but white
// space becomes empty.
std::string trim(std::string_view text) {
  const auto space = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0; };
  while (!text.empty() && space(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && space(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

// A final newline does not produce an extra empty line, but blank lines within the text are kept,
// so positions such as the header rows of pdffonts stay right.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every oracle runs under a time limit: poppler loops for ever on at least one corpus file.
std::vector<std::string> limited(std::string tool) {
  // The limit is in seconds. When it expires, timeout exits with 124, which the runners treat like
  // any other failure of the tool. Options and the file name are appended after the tool.
  return {"/usr/bin/timeout", "120", std::move(tool)};
}

std::vector<std::string> poppler_args(std::string tool, const std::optional<std::string>& password) {
  std::vector<std::string> args = limited(std::move(tool));
  // An empty password is still passed on; only a missing one leaves the option out. Callers add
  // the file name last, after their own options.
  if (password) {
    args.push_back("-upw");
    args.push_back(*password);
  }
  return args;
}

// pdfinfo's "Key: value" lines.
std::optional<std::map<std::string, std::string>> run_pdfinfo(const fs::path& file,
                                                              const std::optional<std::string>& password) {
  auto args = poppler_args("/usr/bin/pdfinfo", password);
  args.push_back(file.string());
  const auto run = testing::run_program(args);
  // No result means that the tool could not read the file, which inspect_one treats differently
  // from a file with missing fields.
  if (run.exit_code != 0) return std::nullopt;
  std::map<std::string, std::string> fields;
  for (const std::string& line : lines_of(run.output)) {
    const auto colon = line.find(':');
    // Splitting at the first colon keeps values that contain colons, such as times. emplace keeps
    // the first value if a key turns up twice.
    if (colon != std::string::npos) fields.emplace(line.substr(0, colon), trim(line.substr(colon + 1)));
  }
  return fields;
}

// One row of pdffonts, reduced to what can be compared: the name without its subset tag, the type
// in poppler's wording and whether the font program is in the file.
struct OracleFont {
  std::string name;
  std::string type;
  bool embedded = false;
};

// "ABCDEF+Helvetica" becomes "Helvetica". The length test comes first so that index 6 exists, and
// it asks for at least one character after the plus sign, so the name never becomes empty.
std::string without_subset_tag(std::string name) {
  if (name.size() >= 8 && name[6] == '+' &&
      std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
    name.erase(0, 7);
  return name;
}

std::optional<std::vector<OracleFont>> run_pdffonts(const fs::path& file, const std::optional<std::string>& password) {
  auto args = poppler_args("/usr/bin/pdffonts", password);
  args.push_back(file.string());
  const auto run = testing::run_program(args);
  if (run.exit_code != 0) return std::nullopt;
  const auto lines = lines_of(run.output);
  // The first two lines are the header and the dashes; a document without fonts has only these and
  // gives an empty list, not a failure.
  if (lines.size() < 2) return std::nullopt;
  // The dashes under the header give the column widths.
  std::vector<std::size_t> starts{0};
  // A column starts where a dash follows a space: for "---- ---" the starts are 0 and 5. The
  // columns are name, type, encoding, embedded, subset, unicode and object ID, so starts[3] is the
  // embedded column and starts[4] its end.
  for (std::size_t i = 1; i < lines[1].size(); ++i) {
    if (lines[1][i - 1] == ' ' && lines[1][i] == '-') starts.push_back(i);
  }
  if (starts.size() < 5) return std::nullopt;
  std::vector<OracleFont> fonts;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Shorter lines do not reach past the embedded column, and the substr calls below would have
    // nothing to read there.
    if (line.size() < starts[4]) continue;
    OracleFont font;
    // The character just before the type column is blank only if the name did not run over into
    // it.
    if (line[starts[1] - 1] == ' ') {
      // The name fits its column (and may hold spaces); the encoding column may be empty.
      font.name = without_subset_tag(trim(line.substr(0, starts[1])));
      font.type = trim(line.substr(starts[1], starts[2] - starts[1]));
      font.embedded = trim(line.substr(starts[3], starts[4] - starts[3])) == "yes";
    } else {
      // A long name pushes the rest to the right: read the single-word columns from the end.
      std::vector<std::string> words;
      std::istringstream in(line);
      for (std::string word; in >> word;) words.push_back(word);
      // The smallest complete row has eight words: name, type, encoding, three yes/no columns and
      // two numbers for the object ID.
      if (words.size() < 8) continue;
      font.name = without_subset_tag(words[0]);
      // The last seven words are encoding, three flags and the object ID's two numbers preceded by
      // nothing else, so the type is whatever lies between the name and the final six: with nine
      // words, words 1 and 2, as in "CID TrueType".
      for (std::size_t w = 1; w + 6 < words.size(); ++w) font.type += (w > 1 ? " " : "") + words[w];
      font.embedded = words[words.size() - 5] == "yes";
    }
    fonts.push_back(std::move(font));
  }
  return fonts;
}

// The names are returned in listing order, which matters because pdfdetach_save addresses an
// attachment by its position in that list.
std::optional<std::vector<std::string>> run_pdfdetach_list(const fs::path& file,
                                                           const std::optional<std::string>& password) {
  auto args = poppler_args("/usr/bin/pdfdetach", password);
  args.push_back("-list");
  args.push_back(file.string());
  const auto run = testing::run_program(args);
  if (run.exit_code != 0) return std::nullopt;
  std::vector<std::string> names;
  for (const std::string& line : lines_of(run.output)) {
    const auto colon = line.find(": ");
    // Entries look like "1: report.txt". Requiring a leading digit and ": " passes over the
    // summary line with the number of files, and cutting at the first ": " keeps any later one in
    // the name.
    if (colon != std::string::npos && colon > 0 && std::isdigit(static_cast<unsigned char>(line[0])))
      names.push_back(line.substr(colon + 2));
  }
  return names;
}

// The bytes pdfdetach saves for attachment `index` (from 1), written to a file of our naming.
std::optional<std::vector<std::uint8_t>> pdfdetach_save(const fs::path& file,
                                                        const std::optional<std::string>& password, std::size_t index,
                                                        const fs::path& folder) {
  // The output name is built from the index, so names stored in the PDF never become paths and
  // duplicates do not collide.
  const fs::path out = folder / ("attachment-" + std::to_string(index));
  auto args = poppler_args("/usr/bin/pdfdetach", password);
  for (const std::string& arg : {std::string("-save"), std::to_string(index), std::string("-o"), out.string()})
    args.push_back(arg);
  args.push_back(file.string());
  if (testing::run_program(args).exit_code != 0) return std::nullopt;
  auto bytes = testing::read_file(out);
  // The bytes are in memory by now; removing the file keeps at most one attachment on disk per
  // folder.
  fs::remove(out);
  return bytes;
}

std::optional<json> run_qpdf_json(const fs::path& file, const std::optional<std::string>& password) {
  std::vector<std::string> args = limited("/usr/bin/qpdf");
  args.push_back("--json");
  // Asking for these keys alone keeps the dump smaller. "qpdf" is the object table that references
  // are looked up in.
  for (const char* key : {"pages", "pagelabels", "outlines", "acroform", "qpdf"})
    args.push_back(std::string("--json-key=") + key);
  if (password) args.push_back("--password=" + *password);
  args.push_back(file.string());
  const auto run = testing::run_program(args);
  // qpdf exits with 3 when it succeeded with warnings, which is common for damaged files, and its
  // output is still complete enough to compare.
  if (run.exit_code != 0 && run.exit_code != 3) return std::nullopt;
  // The last argument turns exceptions off, so malformed output gives a discarded value, tested
  // next, instead of ending a worker thread with an exception.
  json parsed = json::parse(run.output, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

// qpdf writes text strings as "u:text" and binary ones as "b:hex".
std::string qpdf_text(const json& value) {
  // A missing or unexpected value counts as empty text; a "b:" string is returned with its prefix.
  if (!value.is_string()) return {};
  const std::string text = value.get<std::string>();
  return text.starts_with("u:") ? text.substr(2) : text;
}

// Takes the largest value that fits, again and again: 1994 gives m, cm, xc, iv. This is right only
// because the table descends and lists the subtractive pairs such as 900 and 4. Zero gives an
// empty text.
std::string roman(std::uint64_t n) {
  static const std::pair<std::uint64_t, const char*> kTable[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  for (const auto& [value, text] : kTable) {
    for (; n >= value; n -= value) out += text;
  }
  return out;
}

std::string upper(std::string text) {
  // toupper is undefined for negative values other than EOF, which a plain char above 127 can be,
  // so the character is converted to unsigned first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The label of page `index` from qpdf's per-page label dictionary (its /St already advanced).
std::string qpdf_label(const json& label, std::size_t index) {
  // The physical page number, counted from 1, stands in when the page has no label dictionary or
  // when the label comes out empty.
  const std::string physical = std::to_string(index + 1);
  if (!label.is_object()) return physical;
  std::string text = label.contains("/P") ? qpdf_text(label["/P"]) : std::string();
  const std::int64_t start =
      label.contains("/St") && label["/St"].is_number_integer() ? label["/St"].get<std::int64_t>() : 1;
  // Starts below 1 are raised to 1, which also keeps n - 1 in the letter style from wrapping
  // around.
  const std::uint64_t n = static_cast<std::uint64_t>(std::max<std::int64_t>(start, 1));
  const std::string style = label.contains("/S") && label["/S"].is_string() ? label["/S"].get<std::string>() : "";
  if (style == "/D") text += std::to_string(n);
  if (style == "/r") text += roman(n);
  if (style == "/R") text += upper(roman(n));
  if (style == "/a" || style == "/A") {
    // Letters repeat instead of counting on as in spreadsheets: 26 is "z", 27 is "aa" and 28 is
    // "bb", since 27 / 26 + 1 = 2 letters and 27 % 26 = 1 picks b.
    const std::string letters(static_cast<std::size_t>((n - 1) / 26 + 1), static_cast<char>('a' + (n - 1) % 26));
    text += style == "/A" ? upper(letters) : letters;
  }
  return text.empty() ? physical : text;
}

// Walks depth first with the parent before its children, in the same order as the overload below,
// so two outlines can be compared as flat lists. Differences in nesting alone do not show.
void flatten_titles(const json& items, std::vector<std::string>& out) {
  for (const json& item : items) {
    out.push_back(trim(item.value("title", std::string())));
    if (item.contains("kids")) flatten_titles(item["kids"], out);
  }
}
// Our titles are taken as they are, while qpdf's are trimmed above, so the inspection has to
// deliver them already trimmed.
void flatten_titles(const std::vector<OutlineItem>& items, std::vector<std::string>& out) {
  for (const OutlineItem& item : items) {
    out.push_back(item.title);
    flatten_titles(item.children, out);
  }
}

// qpdf's object table: "obj:N G R" -> value or stream dictionary.
const json* qpdf_object(const json& objects, const json& ref) {
  // The reference "5 0 R" is looked up as "obj:5 0 R". The result points into `objects`, which
  // must outlive it; null means that there is no such object or no reference.
  if (!ref.is_string()) return nullptr;
  const auto found = objects.find("obj:" + ref.get<std::string>());
  if (found == objects.end()) return nullptr;
  if (found->contains("value")) return &(*found)["value"];
  if (found->contains("stream")) return &(*found)["stream"]["dict"];
  return nullptr;
}
// A direct value is returned by its own address, so the argument must not be a temporary. Callers
// have to test for null, which a dangling reference gives.
const json* qpdf_resolve(const json& objects, const json& value) {
  if (value.is_string() && value.get<std::string>().ends_with(" R")) return qpdf_object(objects, value);
  return &value;
}

struct AnnotCounts {
  std::size_t comments = 0;
  std::size_t links = 0;
};

AnnotCounts qpdf_annotations(const json& doc) {
  // Subtypes that are not comments; anything else, unknown kinds included, counts as one. /Link is
  // here because it has its own counter.
  static const std::set<std::string> kNotComments = {"/3D",      "/Popup",     "/Movie",     "/Widget",      "/Screen",
                                                     "/TrapNet", "/RichMedia", "/Watermark", "/PrinterMark", "/Link"};
  AnnotCounts counts;
  // The "qpdf" entry is an array of two: a header first, then the object table.
  if (!doc.contains("qpdf") || doc["qpdf"].size() < 2) return counts;
  const json& objects = doc["qpdf"][1];
  for (const json& page : doc["pages"]) {
    const json* dict = qpdf_object(objects, page["object"]);
    if (dict == nullptr || !dict->is_object() || !dict->contains("/Annots")) continue;
    const json* annots = qpdf_resolve(objects, (*dict)["/Annots"]);
    if (annots == nullptr || !annots->is_array()) continue;
    for (const json& entry : *annots) {
      // Entries of /Annots may be references or dictionaries written in place, and /Subtype may be
      // a reference too, so each level is resolved before its type is tested.
      const json* annot = qpdf_resolve(objects, entry);
      if (annot == nullptr || !annot->is_object() || !annot->contains("/Subtype")) continue;
      const json* subtype = qpdf_resolve(objects, (*annot)["/Subtype"]);
      if (subtype == nullptr || !subtype->is_string()) continue;
      if (*subtype == "/Link") ++counts.links;
      if (!kNotComments.contains(subtype->get<std::string>())) ++counts.comments;
    }
  }
  return counts;
}

// The outcome for one file. A single worker fills it, and it is read only after the workers have
// finished, so it needs no lock.
struct FileReport {
  std::string file;
  bool inspected = false;
  std::vector<std::string> agreed;
  std::vector<std::pair<std::string, std::string>> differed;  // aspect, detail

  // The aspect, together with the file, is the key into kExplained, so renaming an aspect here
  // orphans its explanations. The detail is kept only for a difference.
  void check(const std::string& aspect, bool same, const std::string& detail) {
    if (same) {
      agreed.push_back(aspect);
    } else {
      differed.emplace_back(aspect, detail);
    }
  }
};

template <typename T>
std::string joined(const std::vector<T>& items) {
  std::string out = "[";
  for (const T& item : items) out += "\"" + item + "\" ";
  return out + "]";
}

// Gives the beginning of poppler's type name, not the whole: "Type 1" also matches "Type 1C", and
// "CID" matches "CID TrueType". Subtypes not listed, such as TrueType, are spelled alike on both
// sides.
std::string family(const std::string& subtype) {
  if (subtype == "Type1" || subtype == "MMType1") return "Type 1";
  if (subtype == "Type0") return "CID";
  if (subtype == "Type3") return "Type 3";
  return subtype;
}

void compare_fonts(const DocumentInspection& ours, const std::vector<OracleFont>& theirs, FileReport& report) {
  // pdffonts also lists fonts reached only through form XObjects, patterns and annotation
  // appearances; inspection lists the fonts of page resources. So every font we list must be
  // one pdffonts lists, with the same embedding and family of type.
  std::vector<std::string> missing;
  for (const FontSummary& font : ours.fonts) {
    const bool found = std::any_of(theirs.begin(), theirs.end(), [&](const OracleFont& other) {
      // Both sides have their own placeholder for a font without a name, and these are treated as
      // equal.
      const std::string name = font.name == "(unnamed)" ? "[none]" : font.name;
      // A TrueType font whose program is CFF is typed by poppler after its program.
      const bool same_family =
          other.type.starts_with(family(font.subtype)) || (font.subtype == "TrueType" && other.type.ends_with("(OT)"));
      return other.name == name && other.embedded == font.embedded && same_family;
    });
    if (!found) missing.push_back(font.name + "/" + font.subtype + (font.embedded ? "/emb" : "/not-emb"));
  }
  report.check("fonts", missing.empty(), "not listed by pdffonts: " + joined(missing));
}

void compare_attachments(const fs::path& file, const std::vector<std::uint8_t>& bytes,
                         const std::optional<std::string>& password, const DocumentInspection& ours,
                         const std::vector<std::string>& theirs, FileReport& report) {
  std::vector<std::string> our_names;
  for (const AttachmentSummary& a : ours.attachments) our_names.push_back(a.name);
  // Sorted copies are compared because the two lists may be in different orders. `theirs` itself
  // must stay unsorted, since its positions are the numbers given to pdfdetach below.
  std::vector<std::string> a = our_names, b = theirs;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  report.check("attachment names", a == b, "ours " + joined(our_names) + " pdfdetach " + joined(theirs));
  // The bytes are compared only when the names agree, so one missing file is not reported twice.
  // Files without attachments add nothing to the "attachment bytes" tally.
  if (a != b || theirs.empty()) return;

  std::string folder = (fs::temp_directory_path() / "quirelet-detach-XXXXXX").string();
  // mkdtemp replaces the X characters in the string itself, so `folder` holds the real path
  // afterwards. A separate folder for each call keeps the workers from overwriting one another's
  // files.
  if (::mkdtemp(folder.data()) == nullptr) return;
  // Several attachments may share a name. Marking ours as used lets each stand for only one of
  // theirs, so two files called a.txt must both be matched by content, whatever their order.
  std::vector<bool> used(ours.attachments.size(), false);
  std::vector<std::string> mismatched;
  std::optional<std::span<const std::uint8_t>> password_bytes;
  if (password) password_bytes = testing::bytes(*password);
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const auto saved = pdfdetach_save(file, password, i + 1, folder);
    bool matched = false;
    // If pdfdetach could not save the file, the loop does not run and the name is reported as a
    // mismatch.
    for (std::size_t k = 0; k < ours.attachments.size() && saved && !matched; ++k) {
      if (used[k] || ours.attachments[k].name != theirs[i]) continue;
      const auto extracted = extract_attachment(bytes, password_bytes, ours.attachments[k]);
      if (extracted && *extracted == *saved) used[k] = matched = true;
    }
    if (!matched) mismatched.push_back(theirs[i]);
  }
  fs::remove_all(folder);
  report.check("attachment bytes", mismatched.empty(), "differ from pdfdetach -save: " + joined(mismatched));
}

FileReport inspect_one(const fs::path& corpus, const fs::path& file, const std::optional<std::string>& password) {
  FileReport report;
  // The path relative to the corpus, with forward slashes, is the form used for the keys of
  // kExplained and of the password table.
  report.file = fs::relative(file, corpus).generic_string();
  const std::vector<std::uint8_t> bytes = testing::read_file(file);
  std::optional<std::span<const std::uint8_t>> password_bytes;
  if (password) password_bytes = testing::bytes(*password);
  const auto ours = inspect_document(base::SharedBytes(bytes), password_bytes);
  const auto info = run_pdfinfo(file, password);
  if (!ours) {
    // Refusing a file poppler opens is a disagreement; refusing one it cannot open is not.
    report.check("opens", !info.has_value(), ours.error().describe());
    return report;
  }
  report.inspected = true;
  // An oracle that fails on the file adds neither agreement nor difference for its aspects; the
  // other tools are still compared.
  if (info) {
    report.check("pages", info->count("Pages") && info->at("Pages") == std::to_string(ours->pages.size()),
                 "ours " + std::to_string(ours->pages.size()) + " pdfinfo " + info->at("Pages"));
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"Title", &ours->title},       {"Author", &ours->author},   {"Subject", &ours->subject},
        {"Keywords", &ours->keywords}, {"Creator", &ours->creator}, {"Producer", &ours->producer}};
    for (const auto& [key, value] : texts) {
      // A missing field and an empty one are equal here, on either side.
      const std::string theirs = info->count(key) ? trim(info->at(key)) : std::string();
      const std::string mine = value->has_value() ? trim(**value) : std::string();
      report.check(std::string("info ") + key, theirs == mine, "ours '" + mine + "' pdfinfo '" + theirs + "'");
    }
    // pdfinfo may add the permissions after "yes", so only the beginning of the value is tested.
    const bool encrypted = info->count("Encrypted") && info->at("Encrypted").starts_with("yes");
    report.check("encrypted", encrypted == ours->encrypted, "pdfinfo " + info->at("Encrypted"));
    const bool tagged = info->count("Tagged") && info->at("Tagged") == "yes";
    report.check("tagged", tagged == ours->tagged, std::string("pdfinfo ") + (tagged ? "yes" : "no"));
  }
  if (const auto fonts = run_pdffonts(file, password)) compare_fonts(*ours, *fonts, report);
  if (const auto names = run_pdfdetach_list(file, password))
    compare_attachments(file, bytes, password, *ours, *names, report);
  if (const auto doc = run_qpdf_json(file, password)) {
    std::vector<std::string> theirs_titles, our_titles;
    flatten_titles((*doc)["outlines"], theirs_titles);
    flatten_titles(ours->outline, our_titles);
    report.check("outline titles", theirs_titles == our_titles,
                 std::to_string(our_titles.size()) + " ours, " + std::to_string(theirs_titles.size()) + " qpdf");
    const json& pages = (*doc)["pages"];
    // Labels are compared page by page and need equal page counts. Comments and links are held
    // back by the same condition, because a different set of pages would make their totals differ
    // as well.
    if (pages.size() == ours->pages.size()) {
      std::string first_difference;
      // Stops at the first page that differs, since one wrong label range would otherwise report
      // every page after it.
      for (std::size_t i = 0; i < pages.size() && first_difference.empty(); ++i) {
        const std::string theirs = qpdf_label(pages[i]["label"], i);
        if (theirs != ours->pages[i].label)
          first_difference =
              "page " + std::to_string(i + 1) + ": ours '" + ours->pages[i].label + "' qpdf '" + theirs + "'";
      }
      report.check("page labels", first_difference.empty(), first_difference);
      // Only totals are compared, so a comment read from the wrong page would not show here.
      const AnnotCounts counts = qpdf_annotations(*doc);
      report.check("comments", counts.comments == ours->annotations.size(),
                   "ours " + std::to_string(ours->annotations.size()) + " qpdf " + std::to_string(counts.comments));
      report.check("links", counts.links == ours->links.size(),
                   "ours " + std::to_string(ours->links.size()) + " qpdf " + std::to_string(counts.links));
    }
    // qpdf lists one entry per widget; a field's name appears once per widget.
    std::set<std::string> theirs_fields, our_fields;
    if ((*doc)["acroform"].contains("fields")) {
      for (const json& field : (*doc)["acroform"]["fields"]) theirs_fields.insert(trim(field.value("fullname", "")));
    }
    // Sets make the comparison independent of order and of how many widgets a field has.
    for (const FieldSummary& field : ours->fields) our_fields.insert(trim(field.name));
    report.check("fields", theirs_fields == our_fields,
                 std::to_string(our_fields.size()) + " ours, " + std::to_string(theirs_fields.size()) + " qpdf");
  }
  return report;
}

TEST(InspectionCorpus, AgreesWithIndependentTools) {
  QUIRELET_REQUIRE_CORPUS();
  for (const char* tool : {"/usr/bin/pdfinfo", "/usr/bin/pdffonts", "/usr/bin/pdfdetach", "/usr/bin/qpdf"}) {
    // A single missing tool skips the whole test, so the tallies of different runs cover the same
    // aspects.
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const fs::path corpus = *testing::corpus_dir();
  const auto passwords = quirelet::testing::corpus_passwords();
  const std::vector<fs::path> files = testing::corpus_pdfs();
  // The vector has its final size before the workers start and is not resized, so each can write
  // to its own element without a lock.
  std::vector<FileReport> reports(files.size());
  std::atomic<std::size_t> next{0};
  {
    // A few workers: each file holds our inspection, qpdf's object dump and the oracles at once.
    std::vector<std::jthread> workers(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u));
    for (auto& worker : workers) {
      worker = std::jthread([&] {
        // fetch_add hands each index to exactly one worker, and a worker ends when it draws an
        // index past the last file.
        for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
          // The password table and the file list are only read by the workers, so sharing them
          // needs no lock.
          const auto found = passwords.find(fs::relative(files[i], corpus).generic_string());
          const std::optional<std::string> password =
              found == passwords.end() ? std::nullopt : std::optional<std::string>(found->second);
          reports[i] = inspect_one(corpus, files[i], password);
        }
      });
    }
  }

  std::map<std::string, std::pair<std::size_t, std::size_t>> tally;  // aspect -> agreed, explained
  std::size_t inspected = 0;
  for (const FileReport& report : reports) {
    if (report.inspected) ++inspected;
    for (const std::string& aspect : report.agreed) {
      ++tally[aspect].first;
      // An explanation for something that agrees is stale and would hide a later change.
      if (kExplained.contains({report.file, aspect}))
        ADD_FAILURE() << report.file << ": " << aspect << " agrees now; drop its explanation";
    }
    for (const auto& [aspect, detail] : report.differed) {
      // An explained difference is counted but does not fail the test; the explanation covers the
      // whole aspect for that file, whatever the detail says.
      if (kExplained.contains({report.file, aspect})) {
        ++tally[aspect].second;
        continue;
      }
      ADD_FAILURE() << report.file << ": " << aspect << " differs: " << detail;
    }
  }
  std::cout << files.size() << " files, " << inspected << " inspected\n";
  for (const auto& [aspect, counts] : tally)
    std::cout << "  " << aspect << ": " << counts.first << " agree, " << counts.second << " explained\n";
  // Refusing a file that pdfinfo cannot open either counts as agreement, so a run that opened
  // almost nothing could pass without this. Of 100 files at least 51 must be inspected, and an
  // empty corpus fails, as 0 is not greater than 0.
  EXPECT_GT(inspected, files.size() / 2);
}

}  // namespace
}  // namespace quirelet::render
