// Page labels go with their pages through `edit --delete`, `--move` and `--insert-blank`:
// `info` and qpdf read every page's old label in the result. `extract`, `split` and `combine`
// make files without labels.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using quirelet::testing::ProgramStreams;
using Labels = std::vector<std::string>;

// Six front pages i to vi, then the chapters from 223 (written as `first`), each page showing its
// label as text.
std::string book(std::string_view first = "223") {
  // The builder numbers objects in the order they are added, and the references written here rely
  // on it: 1 is the catalog, 2 the page tree, 3 the font. Page i, counted from 0, is object 4 + 2i
  // and its content stream 5 + 2i, so the seventh page, "223", is object 16 with its text in 17.
  // An object added in between would shift every later reference.
  quirelet::testing::PdfBuilder pdf;
  const Labels texts{"i", "ii", "iii", "iv", "v", "vi", "223", "224", "225"};
  std::string kids;
  for (std::size_t i = 0; i < texts.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  // The keys in /Nums are page indexes from 0, so 6 starts the second range at the seventh page.
  // `first` goes in as raw text, which lets a test write 223.0 or 2.5 there.
  pdf.add("<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >> 6 << /S /D /St " + std::string(first) +
          " >>] >> >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(texts.size()) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 24 Tf 20 100 Td (" + texts[i] + ") Tj ET");
  }
  return pdf.build("/Root 1 0 R");
}

// Writes `number`, expected to be 1 or more, in a PDF numbering style named with its slash, as
// qpdf's JSON has it. Roman and letter styles are built in lower case and raised at the end; any
// other style gives an empty string.
std::string numeral(std::string_view style, std::int64_t number) {
  if (style == "/D") return std::to_string(number);
  std::string text;
  if (style == "/r" || style == "/R") {
    // Values fall from largest to smallest and the subtractive pairs have entries of their own, so
    // taking the largest that fits is enough: 14 takes 10, then 4, giving "xiv". Without the entry
    // for 4 it would come out as "xiiii".
    static constexpr std::pair<int, const char*> kRoman[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    for (const auto& [value, letters] : kRoman) {
      for (; number >= value; number -= value) text += letters;
    }
  } else if (style == "/a" || style == "/A") {
    // Letters repeat instead of carrying: 26 is "z", 27 gives 26 / 26 + 1 = 2 copies of 'a', "aa",
    // and 28 is "bb".
    text.assign(static_cast<std::size_t>((number - 1) / 26 + 1), static_cast<char>('a' + (number - 1) % 26));
  }
  if (style == "/R" || style == "/A") {
    for (char& c : text) c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Every page's label as qpdf reads the written number tree; plain numbers without one.
Labels qpdf_labels(const std::string& path) {
  // If qpdf fails, the count stays 0 and the label list comes back empty, so the caller's
  // comparison fails rather than std::stoi throwing on output that holds no number.
  const auto pages = quirelet::testing::run_program({"/usr/bin/qpdf", "--show-npages", path});
  const int count = pages.exit_code == 0 ? std::stoi(pages.output) : 0;
  const auto run = quirelet::testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=pagelabels", path});
  // A result without the "pagelabels" key becomes a null value, which the loop over `ranges`
  // visits zero times, so each page then gets its plain number.
  const nlohmann::json ranges = nlohmann::json::parse(run.output, nullptr, false).value("pagelabels", nlohmann::json());
  Labels labels;
  for (int page = 0; page < count; ++page) {
    const nlohmann::json* range = nullptr;
    for (const nlohmann::json& entry : ranges) {
      // The last range that starts at or before the page wins, which relies on qpdf listing the
      // ranges by rising index. For page index 8 of the book both 0 and 6 qualify, and 6 is kept.
      if (entry["index"].get<int>() <= page) range = &entry;
    }
    if (range == nullptr) {
      labels.push_back(std::to_string(page + 1));
      continue;
    }
    const nlohmann::json& label = (*range)["label"];
    std::string prefix = label.value("/P", "");
    // Version 2 of qpdf's JSON marks text strings with a leading "u:", which is not part of the
    // label.
    if (prefix.starts_with("u:")) prefix.erase(0, 2);
    // /St is the number of the range's first page, 1 when absent. Page index 8 in the range that
    // starts at 6 with /St 223 gives 223 + 2 = 225.
    const std::int64_t number = label.value("/St", 1) + (page - (*range)["index"].get<int>());
    // A range without /S has no numbering, so its pages show the prefix alone.
    labels.push_back(prefix + (label.contains("/S") ? numeral(label["/S"].get<std::string>(), number) : ""));
  }
  return labels;
}

class PageLabelCommands : public ProgramFolder {
 protected:
  // qpdf's labels of `file`, after checking that `info` lists the same ones first.
  Labels labels_of(const std::string& file) {
    const Labels judged = qpdf_labels(file);
    const ProgramStreams info = run({"info", file});
    EXPECT_EQ(info.exit_code, 0) << info.err;
    if (info.exit_code == 0) {
      const Labels listed = nlohmann::json::parse(info.out)["page_labels"];
      // `info` may list fewer labels than there are pages, so its list is held against equally
      // many leading labels from qpdf. std::min keeps the iterator inside `judged`; if `info`
      // lists more than qpdf found, the lengths differ and the check fails.
      EXPECT_EQ(listed, Labels(judged.begin(),
                               judged.begin() + static_cast<std::ptrdiff_t>(std::min(judged.size(), listed.size()))));
    }
    return judged;
  }
};

bool have_qpdf() {
  return std::filesystem::exists("/usr/bin/qpdf");
}

TEST_F(PageLabelCommands, EditsKeepEveryPagesLabel) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf missing";
  const std::string in = write("book.pdf", book());
  // The unedited book is checked first, so a later mismatch points to the edit and not to the
  // input or the label readers.
  ASSERT_EQ(labels_of(in), (Labels{"i", "ii", "iii", "iv", "v", "vi", "223", "224", "225"}));
  struct Case {
    const char* name;
    std::vector<std::string> words;
    Labels labels;
  };
  // Deleting page 3 leaves "iv" as the third page, so the numerals can't simply run on from "i".
  // Moving page 7 to the front parts "223" from "224", which then has to start a range of its own.
  // The blank page has no old label: it continues the front matter as "vii", and "223" moves on to
  // page 8.
  const Case cases[] = {
      {"deleting a front page", {"--delete", "3"}, {"i", "ii", "iv", "v", "vi", "223", "224", "225"}},
      {"deleting a front page, written in full",
       {"--delete", "3", "--full"},
       {"i", "ii", "iv", "v", "vi", "223", "224", "225"}},
      {"moving the first chapter page to the front",
       {"--move", "7:1"},
       {"223", "i", "ii", "iii", "iv", "v", "vi", "224", "225"}},
      {"inserting a blank page after the front matter",
       {"--insert-blank", "7"},
       {"i", "ii", "iii", "iv", "v", "vi", "vii", "223", "224", "225"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> words{"edit", in, "--out", path("out.pdf")};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const ProgramStreams got = run(words);
    ASSERT_EQ(got.exit_code, 0) << got.err;
    EXPECT_EQ(labels_of(path("out.pdf")), c.labels);
  }
}

// A first number written as a real without a fraction is that number, for `info` and for the
// edit that rewrites the labels alike (qpdf reads only integers, so it judges the edited file);
// one with a fraction starts at 1.
TEST_F(PageLabelCommands, AWholeRealFirstNumberIsThatNumber) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf missing";
  // Reads the labels from `info` alone, because labels_of would also ask qpdf, which doesn't take
  // a real as a first number.
  const auto listed = [&](const std::string& file) {
    const ProgramStreams info = run({"info", file});
    EXPECT_EQ(info.exit_code, 0) << info.err;
    return info.exit_code == 0 ? nlohmann::json::parse(info.out)["page_labels"].get<Labels>() : Labels{};
  };
  const std::string in = write("book.pdf", book("223.0"));
  // `info` lists the first eight labels.
  EXPECT_EQ(listed(in), (Labels{"i", "ii", "iii", "iv", "v", "vi", "223", "224"}));
  // Deleting page 1 forces the labels to be rewritten: the numerals now start at 2 and the
  // chapters at page index 5.
  const ProgramStreams edited = run({"edit", in, "--out", path("out.pdf"), "--delete", "1"});
  ASSERT_EQ(edited.exit_code, 0) << edited.err;
  EXPECT_EQ(labels_of(path("out.pdf")), (Labels{"ii", "iii", "iv", "v", "vi", "223", "224", "225"}));

  EXPECT_EQ(listed(write("fraction.pdf", book("2.5"))), (Labels{"i", "ii", "iii", "iv", "v", "vi", "1", "2"}));
}

// Extracting, splitting and combining make new files numbered from one: no labels are carried.
TEST_F(PageLabelCommands, NewFilesStartWithoutLabels) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf missing";
  const std::string in = write("book.pdf", book());
  const std::string plain = write("plain.pdf", text_document({"one", "two"}));
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string result;
    std::size_t pages;
  };
  // The book's nine pages split by five give parts of 5 and 4 pages, and combining adds its nine
  // to the two of `plain`, 11 in all. The split command runs twice into the same folder, once for
  // each part checked, and has to succeed both times.
  const Case cases[] = {
      {"extract", {"extract", in, "--pages", "8,1,2", "--out", path("extract.pdf")}, path("extract.pdf"), 3},
      {"split, first part", {"split", in, "--every", "5", "--out-dir", path("parts")}, path("parts/book-p1-5.pdf"), 5},
      {"split, second part", {"split", in, "--every", "5", "--out-dir", path("parts")}, path("parts/book-p6-9.pdf"), 4},
      {"combine", {"combine", plain, in, "--out", path("combined.pdf")}, path("combined.pdf"), 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramStreams got = run(c.words);
    ASSERT_EQ(got.exit_code, 0) << got.err;
    Labels numbers;
    for (std::size_t page = 1; page <= c.pages; ++page) numbers.push_back(std::to_string(page));
    EXPECT_EQ(labels_of(c.result), numbers);
    const auto json = quirelet::testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=pagelabels", c.result});
    // Plain numbers would also come from a written range that counts from 1, so the label list
    // itself has to be empty too.
    EXPECT_EQ(nlohmann::json::parse(json.output)["pagelabels"].size(), 0u);
  }
}

}  // namespace
}  // namespace quirelet::cli
