// Bookmarks and destinations: chains that loop, open and closed items, named destinations and
// explicit views.
#include <gtest/gtest.h>

#include "inspection_fixture.hpp"

namespace quirelet::render {
namespace {

using test::build_document;
using test::DocumentSpec;
using test::inspect;

// Two pages (objects 3 and 4); outline root 5; items from 6.
DocumentSpec outline_document(std::vector<std::string> items, std::string catalog_extra = "") {
  DocumentSpec spec;
  spec.pages = {"", ""};
  spec.catalog = "/Outlines 5 0 R " + catalog_extra;
  spec.objects.push_back("<< /Type /Outlines /First 6 0 R >>");
  for (std::string& item : items) spec.objects.push_back(std::move(item));
  return spec;
}

TEST(Outline, ReadsTitlesDestinationsAndOpenState) {
  const DocumentInspection inspection = inspect(build_document(outline_document({
      "<< /Title (First) /Dest [4 0 R /XYZ null 700 0] /Count 3 /Next 7 0 R /First 9 0 R >>",
      "<< /Title (Second) /A << /S /GoTo /D [3 0 R /Fit] >> /Count 0 /Next 8 0 R >>",
      "<< /Title ( Web ) /A << /S /URI /URI (http://example.org) >> /Count -2 /Next 6 0 R >>",
      "<< /Title <FEFF004B0069006E0064> /Dest [3 /FitH 500] >>",
  })));
  ASSERT_EQ(inspection.outline.size(), 3u);  // the Next back to the first item ends the chain
  const OutlineItem& first = inspection.outline[0];
  EXPECT_EQ(first.title, "First");
  EXPECT_TRUE(first.open);
  ASSERT_TRUE(first.destination.has_value());
  EXPECT_EQ(*first.destination, (Destination{1, DestXyz{std::nullopt, 700.0F, std::nullopt}}));
  ASSERT_EQ(first.children.size(), 1u);
  EXPECT_EQ(first.children[0].title, "Kind");
  // An integer page is taken as it stands, even past the last page.
  EXPECT_EQ(first.children[0].destination, (Destination{3, DestFitH{500.0F}}));
  EXPECT_EQ(inspection.outline[1].destination, (Destination{0, DestFit{}}));
  EXPECT_FALSE(inspection.outline[1].open);
  EXPECT_EQ(inspection.outline[2].title, "Web");
  EXPECT_FALSE(inspection.outline[2].destination.has_value());
  EXPECT_FALSE(inspection.outline[2].open);
}

TEST(Outline, FollowsNamedDestinationsUpToEightLookups) {
  // Names tree: n0 -> n1 -> ... ; each name's value is the next name; the last is explicit.
  const auto chain_document = [](int names) {
    std::string pairs;
    for (int i = 0; i < names; ++i) {
      const std::string value = i + 1 < names ? "(n" + std::to_string(i + 1) + ")" : "[4 0 R /Fit]";
      pairs += "(n" + std::to_string(i) + ") " + value + " ";
    }
    return build_document(
        outline_document({"<< /Title (Named) /Dest (n0) >>"}, "/Names << /Dests << /Names [" + pairs + "] >> >>"));
  };
  EXPECT_EQ(inspect(chain_document(1)).outline.at(0).destination, (Destination{1, DestFit{}}));
  EXPECT_EQ(inspect(chain_document(8)).outline.at(0).destination, (Destination{1, DestFit{}}));
  EXPECT_FALSE(inspect(chain_document(9)).outline.at(0).destination.has_value());
  // The catalog's older /Dests dictionary serves when the name tree has no entry.
  const DocumentInspection old_style = inspect(build_document(
      outline_document({"<< /Title (Old) /Dest /chapter >>"}, "/Dests << /chapter << /D [3 0 R /FitV 72] >> >>")));
  EXPECT_EQ(old_style.outline.at(0).destination, (Destination{0, DestFitV{72.0F}}));
}

TEST(Outline, NamedDestinationsAreFoundUnderNamesAndDestsWrittenAsStreams) {
  // A stream's dictionary counts as a dictionary: /Names (object 7) and its /Dests (object 8)
  // are streams here.
  const std::string pdf = build_document(
      outline_document({"<< /Title (Named) /Dest (n0) >>", "<< /Length 0 /Dests 8 0 R >>\nstream\n\nendstream",
                        "<< /Length 0 /Names [(n0) [4 0 R /Fit]] >>\nstream\n\nendstream"},
                       "/Names 7 0 R"));
  for (const DocumentInspection& inspection : {inspect(pdf), test::collect_tolerant(pdf, 2)}) {
    ASSERT_EQ(inspection.outline.size(), 1u);
    EXPECT_EQ(inspection.outline[0].destination, (Destination{1, DestFit{}}));
  }
}

TEST(Outline, NamedDestinationTreesThatLoopOrShareObjectsResolveAsWritten) {
  // Root 9 lists itself and node 10 twice; node 10 lists itself and the root. Names "alpha" and
  // "beta" share the destination object 12; "gamma" is in two leaves and the first in tree order
  // counts. The link on the first page is object 13.
  DocumentSpec spec = outline_document(
      {
          "<< /Title (A) /Dest (alpha) /Next 7 0 R >>",
          "<< /Title (B) /A << /S /GoTo /D (beta) >> /Next 8 0 R >>",
          "<< /Title (C) /Dest (gamma) >>",
          "<< /Kids [10 0 R 9 0 R 10 0 R 11 0 R] >>",
          "<< /Names [(alpha) 12 0 R (gamma) [3 0 R /Fit]] /Kids [10 0 R 9 0 R] >>",
          "<< /Names [(beta) 12 0 R (gamma) [4 0 R /Fit]] >>",
          "[4 0 R /XYZ 10 20 0]",
          "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest (beta) >>",
      },
      "/Names << /Dests 9 0 R >>");
  spec.pages = {"/Annots [13 0 R]", ""};
  const std::string pdf = build_document(spec);
  const Destination shared{1, DestXyz{10.0F, 20.0F, std::nullopt}};
  for (const DocumentInspection& inspection : {inspect(pdf), test::collect_tolerant(pdf, 2)}) {
    ASSERT_EQ(inspection.outline.size(), 3u);
    EXPECT_EQ(inspection.outline[0].destination, shared);
    EXPECT_EQ(inspection.outline[1].destination, shared);
    EXPECT_EQ(inspection.outline[2].destination, (Destination{0, DestFit{}}));
    ASSERT_EQ(inspection.links.size(), 1u);
    const auto* target = std::get_if<Destination>(&inspection.links[0].target);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(*target, shared);
  }
}

TEST(Outline, ReadsTheSameThroughBothBackEnds) {
  const std::string pdf = build_document(outline_document({
      "<< /Title (A) /Dest [4 0 R /FitR 300 500 100 200] /Next 7 0 R >>",
      "<< /Title (B) /First 8 0 R /Count 1 >>",
      "<< /Title (C) /Dest [3 0 R] >>",
  }));
  const DocumentInspection cos = inspect(pdf);
  const DocumentInspection tolerant = test::collect_tolerant(pdf, 2);
  ASSERT_EQ(cos.outline.size(), 2u);
  ASSERT_EQ(tolerant.outline.size(), 2u);
  EXPECT_EQ(cos.outline[0].destination, (Destination{1, DestFitR{100, 200, 300, 500}}));
  EXPECT_EQ(tolerant.outline[0].destination, cos.outline[0].destination);
  EXPECT_EQ(cos.outline[1].children.at(0).destination, (Destination{0, DestUnknown{}}));
  EXPECT_EQ(tolerant.outline[1].children.at(0).destination, cos.outline[1].children.at(0).destination);
}

}  // namespace
}  // namespace quirelet::render
