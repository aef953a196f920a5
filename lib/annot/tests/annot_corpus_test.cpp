// The comments of the corpus files (themes annots and forms) as we list them, compared with the
// annotation dictionaries qpdf describes in its JSON output; and refreshing each comment's
// appearance changes nothing but that comment.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "annot_fixture.hpp"
#include "quirelet/annot/summaries.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::annot {
namespace {

using nlohmann::json;

// Only the name of the folder directly holding a file is looked at, so a file in a subfolder of
// annots or forms is left out.
std::vector<std::filesystem::path> themed_files() {
  std::vector<std::filesystem::path> files;
  for (const auto& path : testing::corpus_pdfs()) {
    const std::string folder = path.parent_path().filename().string();
    if (folder == "annots" || folder == "forms") files.push_back(path);
  }
  return files;
}

// A text as the summary reader gives it: NUL and white space trimmed, empty as absent; the
// contents keep the white space they begin with (only NULs go there).
std::optional<std::string> normalised(std::string text, bool keep_leading_white_space) {
  const auto is_blank = [](unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); };
  const auto is_trimmed = [&](unsigned char c) { return c == 0 || is_blank(c); };
  while (!text.empty() && is_trimmed(static_cast<unsigned char>(text.back()))) text.pop_back();
  // The end is trimmed before the start. With a NUL, a space, "hi" and a space, contents become "
  // hi" and other texts "hi"; a text of nothing but blanks is used up at the end already and
  // counts as absent even for contents.
  std::size_t start = 0;
  while (start < text.size() && (text[start] == '\0' || (!keep_leading_white_space && is_blank(text[start])))) ++start;
  text.erase(0, start);
  if (text.empty()) return std::nullopt;
  return text;
}

// What qpdf says of one comment. A text stays unset when its key is missing, when its value is not
// a string or when trimming leaves nothing, and these cases compare alike.
struct Expected {
  std::string kind;
  std::optional<std::string> author, contents, modified;
  bool comparable = true;  // false when a text is binary in qpdf's view
};

class QpdfObjects {
 public:
  // In qpdf's JSON the "qpdf" entry is an array whose second element maps object names to objects.
  // Only a reference to it is kept, so the parsed document has to outlive this object.
  explicit QpdfObjects(const json& doc) : objects_(doc.at("qpdf").at(1)) {}

  // The object's value (a stream's dictionary for a stream), or null.
  [[nodiscard]] const json* value(const std::string& ref) const {
    // The keys have the form "obj:5 0 R", so a reference string fits after the prefix as it
    // stands.
    const auto it = objects_.find("obj:" + ref);
    if (it == objects_.end()) return nullptr;
    const json& v = it->at("value");
    if (v.is_object() && v.contains("stream")) return &v.at("stream").at("dict");
    return &v;
  }
  // A direct value comes back as it is. A reference is followed one step only, and null means that
  // the object is not listed.
  [[nodiscard]] const json* resolve(const json& v) const {
    if (v.is_string() && v.get<std::string>().ends_with(" R")) return value(v.get<std::string>());
    return &v;
  }

 private:
  const json& objects_;
};

// A text entry in qpdf's form: "u:" is decoded text, "b:" bytes qpdf could not read as text.
void read_text(const QpdfObjects& objects, const json& dict, const char* key, std::optional<std::string>& out,
               bool& comparable) {
  if (!dict.contains(key)) return;
  const json* v = objects.resolve(dict.at(key));
  if (v == nullptr || !v->is_string()) return;
  const std::string s = v->get<std::string>();
  const bool contents = std::string_view(key) == "/Contents";
  if (s.starts_with("u:")) {
    out = normalised(s.substr(2), contents);
  } else if (s.starts_with("/")) {
    // A name standing where a text is expected is read as text without its slash.
    out = normalised(s.substr(1), contents);
  } else if (s.starts_with("b:")) {
    // The flag is only ever cleared here. The caller passes the same one for author, contents and
    // date, so a single binary entry takes all three out of the comparison.
    comparable = false;
  }
}

// The key is the page and the position in /Annots, both from 0. Entries that are skipped still use
// up their position, which keeps the keys in step with the page and index of our summaries.
std::map<std::pair<std::size_t, std::size_t>, Expected> qpdf_comments(const json& doc) {
  std::map<std::pair<std::size_t, std::size_t>, Expected> out;
  const QpdfObjects objects(doc);
  const auto& pages = doc.at("pages");
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const json* page = objects.value(pages[p].at("object").get<std::string>());
    if (page == nullptr || !page->is_object() || !page->contains("/Annots")) continue;
    const json* annots = objects.resolve(page->at("/Annots"));
    if (annots == nullptr || !annots->is_array()) continue;
    for (std::size_t i = 0; i < annots->size(); ++i) {
      const json* dict = objects.resolve((*annots)[i]);
      if (dict == nullptr || !dict->is_object() || !dict->contains("/Subtype")) continue;
      const json& subtype = dict->at("/Subtype");
      if (!subtype.is_string() || !subtype.get<std::string>().starts_with("/")) continue;
      Expected e;
      e.kind = subtype.get<std::string>().substr(1);
      // A subtype that is a bare slash gives an empty kind; it is kept and has to turn up in our
      // list too.
      if (!e.kind.empty() && !is_comment_subtype(e.kind)) continue;
      read_text(objects, *dict, "/T", e.author, e.comparable);
      read_text(objects, *dict, "/Contents", e.contents, e.comparable);
      read_text(objects, *dict, "/M", e.modified, e.comparable);
      out[{p, i}] = e;
    }
  }
  return out;
}

TEST(AnnotCorpus, CommentsListAsQpdfDescribesThem) {
  QUIRELET_REQUIRE_CORPUS();
  if (!std::filesystem::exists("/usr/bin/qpdf")) GTEST_SKIP() << "qpdf is not installed";
  std::size_t compared = 0;
  for (const auto& path : themed_files()) {
    SCOPED_TRACE(path.filename().string());
    const auto run =
        testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=pages", "--json-key=qpdf", path.string()});
    // qpdf exits with 3 when it had warnings but still wrote its output, so such files are
    // compared as well.
    if (run.exit_code != 0 && run.exit_code != 3) continue;  // qpdf cannot read it either
    // With exceptions turned off, broken JSON gives a discarded value, and the file is passed over
    // instead of ending the test.
    const json description = json::parse(run.output, nullptr, false);
    if (description.is_discarded()) continue;
    auto loaded =
        cos::load_document(base::SharedBytes(testing::read_file(path)), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!loaded) continue;  // encrypted files need a password
    const auto expected = qpdf_comments(description);
    const auto ours = collect_comment_summaries(*loaded);
    // The map points into `ours`, which therefore must not change while the map is in use.
    std::map<std::pair<std::size_t, std::size_t>, const CommentSummary*> by_address;
    for (const auto& s : ours) by_address[{s.page, s.index}] = &s;
    // Equal sizes, together with finding each expected address below, mean that neither side lists
    // a comment the other lacks.
    EXPECT_EQ(by_address.size(), expected.size());
    for (const auto& [address, e] : expected) {
      SCOPED_TRACE("page " + std::to_string(address.first) + " comment " + std::to_string(address.second));
      const auto found = by_address.find(address);
      ASSERT_NE(found, by_address.end());
      const CommentSummary& s = *found->second;
      EXPECT_EQ(s.kind, e.kind);
      // The kind has been checked by now; only the texts are given up when qpdf could not read one
      // of them.
      if (!e.comparable) continue;
      EXPECT_EQ(s.author, e.author);
      EXPECT_EQ(s.contents, e.contents);
      EXPECT_EQ(s.modified, e.modified);
      ++compared;
    }
  }
  // Files that cannot be read are skipped without failing, so this number shows how much the test
  // really covered.
  std::cout << compared << " comments compared with qpdf\n";
}

TEST(AnnotCorpus, RefreshingAnAppearanceChangesOnlyThatComment) {
  QUIRELET_REQUIRE_CORPUS();
  std::size_t refreshed = 0;
  for (const auto& path : themed_files()) {
    SCOPED_TRACE(path.filename().string());
    auto loaded =
        cos::load_document(base::SharedBytes(testing::read_file(path)), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!loaded) continue;
    const auto pages = annot_list_page_ids(*loaded);
    if (!pages) continue;
    for (std::size_t p = 0; p < pages->size(); ++p) {
      for (const auto& item : read_page_annots(*loaded, (*pages)[p])) {
        // A comment written directly in the /Annots array has no object number to refresh it by,
        // so only references are tried.
        const cos::ObjectId* ref = item.as_reference();
        if (ref == nullptr) continue;
        // Each comment is refreshed in its own clone, so the changes of one refresh are never
        // counted against the next.
        cos::CosDocument copy = loaded->clone();
        const auto before = *copy.get_object(ref->number);
        // Numbers from here on belong to objects the refresh adds, such as a new appearance
        // stream, and may differ freely.
        const std::uint32_t first_new = copy.next_number();
        const std::set<std::uint32_t> changed_before(copy.changed_numbers().begin(), copy.changed_numbers().end());
        const auto result = regenerate_annotation_appearance(copy, *ref);
        for (const auto number : copy.changed_numbers()) {
          // Objects already marked as changed in the fresh clone say nothing about the refresh.
          if (changed_before.contains(number)) continue;
          EXPECT_TRUE(number == ref->number || number >= first_new) << "object " << number << " changed";
        }
        // A refresh that is refused has to leave the comment's object equal to the copy taken
        // before it.
        if (!result) {
          EXPECT_EQ(*copy.get_object(ref->number), before);
          continue;
        }
        ++refreshed;
        const auto* dict = copy.get_object(ref->number)->dictionary_of();
        ASSERT_NE(dict, nullptr);
        // Only a Circle or a Square may have an appearance without content, which is what a shape
        // with neither border nor fill colour gives.
        EXPECT_FALSE(test::appearance_text(copy, *dict).empty() && dict->get_name("Subtype") != "Circle" &&
                     dict->get_name("Subtype") != "Square");
        EXPECT_FALSE(test::save_bytes(copy).empty());
      }
    }
  }
  std::cout << refreshed << " appearances refreshed\n";
}

}  // namespace
}  // namespace quirelet::annot
