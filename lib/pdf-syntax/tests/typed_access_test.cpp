#include "quirelet/pdf-syntax/typed_access.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "quirelet/pdf-syntax/object.hpp"
#include "typed_fixture.hpp"

namespace quirelet::pdf_syntax {
namespace {

using quirelet::testing::bytes;
using testing::builder_with_catalog;
using testing::object_offset;
using testing::open_xref;
using testing::set_xref_offset;

SyntaxObjectId id(int num, int gen = 0) {
  return SyntaxObjectId{num, gen};
}

// A dictionary read from text under a detached context.
SyntaxDict detached_dict(std::string_view text) {
  SyntaxReader reader(bytes(text));
  std::optional<SyntaxDict> dict = reader.read_dict(SyntaxContext::detached(false));
  EXPECT_TRUE(dict.has_value()) << text;
  return dict.value_or(SyntaxDict());
}

TEST(TypedResolve, MissingIdsAndWrongTypesNeverRepair) {
  auto builder = builder_with_catalog();
  builder.add("5");           // 3: a number
  builder.add("<< /A 1 >>");  // 4: a dictionary
  const std::string file = builder.build("/Root 1 0 R");
  const auto xref = open_xref(file);
  ASSERT_TRUE(xref);
  const SyntaxContext context = SyntaxContext::bound(*xref);

  EXPECT_FALSE(context.resolve_dict(id(3)).has_value()) << "a number asked for as a dictionary";
  EXPECT_FALSE(context.resolve_u32(id(4)).has_value()) << "a dictionary asked for as a number";
  EXPECT_FALSE(context.resolve_dict(id(99)).has_value()) << "an id the map lacks";
  EXPECT_FALSE(context.resolve_dict(id(4, 1)).has_value()) << "the generation counts";
  EXPECT_FALSE(xref->map->repaired());

  EXPECT_EQ(context.resolve_u32(id(3)), 5U);
  EXPECT_EQ(context.resolve_dict(id(4))->get_i32("A"), 1);
  EXPECT_FALSE(SyntaxContext::detached(false).resolve_u32(id(3)).has_value()) << "no document";
}

TEST(TypedResolve, WrongOffsetRepairsOnceAndRetries) {
  struct Case {
    std::string_view name;
    // Damages the table entry of object 3 (the dictionary << /V 7 >>) in `file`.
    void (*damage)(std::string& file);
    bool found_after_repair;
  };
  const Case cases[] = {
      {"offset into the middle of another object",
       [](std::string& f) { set_xref_offset(f, 3, object_offset(f, 4) + 3); }, true},
      {"offset of another object's header", [](std::string& f) { set_xref_offset(f, 3, object_offset(f, 4)); }, true},
      {"offset past the end of the file", [](std::string& f) { set_xref_offset(f, 3, 9999999); }, true},
      {"the object exists only with another generation",
       [](std::string& f) { f.replace(object_offset(f, 3), 7, "3 1 obj"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto builder = builder_with_catalog();
    builder.add("<< /V 7 >>");  // 3
    builder.add("<< /W 8 >>");  // 4
    std::string file = builder.build("/Root 1 0 R");
    c.damage(file);
    const auto xref = open_xref(file);
    ASSERT_TRUE(xref);
    const SyntaxContext context = SyntaxContext::bound(*xref);
    const std::optional<SyntaxDict> dict = context.resolve_dict(id(3));
    EXPECT_TRUE(xref->map->repaired());
    ASSERT_EQ(dict.has_value(), c.found_after_repair);
    if (dict) {
      EXPECT_EQ(dict->get_i32("V"), 7);
    }
    // Repaired maps are not rebuilt again: a second resolve reads the map as it now is.
    EXPECT_TRUE(context.resolve_dict(id(4)).has_value());
  }
}

TEST(TypedResolve, ReferenceCyclesGiveNothingWithoutRepair) {
  auto builder = builder_with_catalog();
  builder.add("<< /Self 3 0 R >>");  // 3: refers to itself
  builder.add("<< /Next 5 0 R >>");  // 4: A -> B
  builder.add("<< /Next 4 0 R >>");  // 5: B -> A
  const std::string file = builder.build("/Root 1 0 R");
  const auto xref = open_xref(file);
  ASSERT_TRUE(xref);
  const SyntaxContext context = SyntaxContext::bound(*xref);

  const std::optional<SyntaxDict> self = context.resolve_dict(id(3));
  ASSERT_TRUE(self.has_value());
  EXPECT_FALSE(self->get_dict("Self").has_value());

  const std::optional<SyntaxDict> a = context.resolve_dict(id(4));
  ASSERT_TRUE(a.has_value());
  const std::optional<SyntaxDict> b = a->get_dict("Next");
  ASSERT_TRUE(b.has_value());
  EXPECT_FALSE(b->get_dict("Next").has_value()) << "the second step of A -> B -> A";
  EXPECT_FALSE(xref->map->repaired());
  // The value carries the context it was read with: its own id last, and current.
  EXPECT_EQ(b->context().current_id(), id(5));
  ASSERT_EQ(b->context().resolving_ids().size(), 2U);
  EXPECT_EQ(b->context().resolving_ids()[1], id(5));
}

TEST(TypedResolve, LongChainsMoveTheGuardToTheHeap) {
  auto builder = builder_with_catalog();
  constexpr int kFirst = 3;
  constexpr int kLinks = 12;
  for (int i = 0; i < kLinks; ++i) {
    builder.add("<< /Depth " + std::to_string(i) + " /Next " + std::to_string(kFirst + i + 1) + " 0 R >>");
  }
  builder.add("<< /Depth 99 >>");
  const auto xref = open_xref(builder.build("/Root 1 0 R"));
  ASSERT_TRUE(xref);
  std::optional<SyntaxDict> node = SyntaxContext::bound(*xref).resolve_dict(id(kFirst));
  for (int i = 0; i < kLinks; ++i) {
    ASSERT_TRUE(node.has_value()) << i;
    node = node->get_dict("Next");
  }
  ASSERT_TRUE(node.has_value());
  EXPECT_EQ(node->get_i32("Depth"), 99);
  EXPECT_EQ(node->context().resolving_ids().size(), static_cast<std::size_t>(kLinks + 1));
  EXPECT_TRUE(node->context().record()->resolving_ids.spilled());
}

TEST(TypedResolve, MissingEndobjIsAccepted) {
  auto builder = builder_with_catalog();
  builder.add("<< /V 1 >>");
  std::string file = builder.build("/Root 1 0 R");
  const std::size_t at = file.find("endobj", object_offset(file, 3));
  file.replace(at, 6, "      ");
  const auto xref = open_xref(file);
  ASSERT_TRUE(xref);
  EXPECT_EQ(SyntaxContext::bound(*xref).resolve_dict(id(3))->get_i32("V"), 1);
  EXPECT_FALSE(xref->map->repaired());
}

TEST(DictGet, ReadsDirectValuesAndReferences) {
  auto builder = builder_with_catalog();
  builder.add("42");  // 3
  builder.add(
      "<< /Num 3 0 R /Commented 1 %x\n0 R /Neg -1 0 R /Name /N /Twice 1 "
      "/Twice 2 /Ty#70e /T >>");  // 4
  const auto xref = open_xref(builder.build("/Root 1 0 R"));
  ASSERT_TRUE(xref);
  const std::optional<SyntaxDict> dict = SyntaxContext::bound(*xref).resolve_dict(id(4));
  ASSERT_TRUE(dict.has_value());
  EXPECT_EQ(dict->get_u32("Num"), 42U) << "a reference is resolved whatever the type";
  EXPECT_EQ(dict->get_ref("Num"), id(3));
  EXPECT_EQ(dict->get_i32("Commented"), 1) << "a comment breaks a reference";
  EXPECT_FALSE(dict->get_i32("Neg").has_value()) << "-1 0 R names object 4294967295";
  EXPECT_FALSE(dict->get_string("Name").has_value()) << "no conversion between kinds";
  EXPECT_EQ(dict->get_i32("Twice"), 2) << "the later duplicate wins";
  EXPECT_EQ(dict->get_name("Type"), SyntaxName::copy_of(std::string_view("T")));
  EXPECT_TRUE(dict->contains_key("Type"));
  EXPECT_FALSE(dict->contains_key("Missing"));
  EXPECT_FALSE(xref->map->repaired());
}

TEST(DictGet, DetachedAndEmptyDictionaries) {
  const SyntaxDict detached = detached_dict("<< /R 3 0 R /V 5 >>");
  EXPECT_FALSE(detached.get_u32("R").has_value());
  EXPECT_EQ(detached.get_u32("V"), 5U);
  const SyntaxDict empty;
  EXPECT_FALSE(empty.get_u32("V").has_value());
  EXPECT_FALSE(empty.get_object(SyntaxName::copy_of(std::string_view("V"))).has_value());
  EXPECT_FALSE(empty.contains_key("V"));
  EXPECT_FALSE(empty.get_ref("V").has_value());
}

TEST(DictGet, RectanglesAndTriples) {
  struct Case {
    std::string_view name, dict;
    std::optional<SyntaxRect> rect;
    std::optional<std::array<std::uint8_t, 3>> triple;
  };
  const Case cases[] = {
      {"corners swapped", "<< /R [612 792 0 0] /W [1 2 1] >>", SyntaxRect{0, 0, 612, 792},
       std::array<std::uint8_t, 3>{1, 2, 1}},
      {"too few", "<< /R [0 0 612] /W [1 2] >>", std::nullopt, std::nullopt},
      {"extra elements", "<< /R [0 0 612 792 5] /W [1 2 1 0] >>", SyntaxRect{0, 0, 612, 792}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SyntaxDict dict = detached_dict(c.dict);
    EXPECT_EQ(dict.get_rect("R"), c.rect);
    SyntaxReader reader(dict.bytes(), *dict.lookup_offset(std::string_view("W")));
    EXPECT_EQ(reader.read_u8_triple(dict.context()), c.triple);
  }
}

TEST(ArrayNext, StopsAtTheFirstElementOfAnotherKind) {
  auto builder = builder_with_catalog();
  builder.add("<< /A 1 >>");                     // 3
  builder.add("[3 0 R 7 (s) 3 0 R /N 12 0 5]");  // 4
  const auto xref = open_xref(builder.build("/Root 1 0 R"));
  ASSERT_TRUE(xref);
  const std::optional<SyntaxArray> array = SyntaxContext::bound(*xref).resolve_array(id(4));
  ASSERT_TRUE(array.has_value());
  SyntaxArrayIter iter = array->iter();
  EXPECT_TRUE(iter.next_dict().has_value());
  EXPECT_FALSE(iter.next_dict().has_value()) << "7 is not a dictionary";
  EXPECT_EQ(iter.next_i32(), 7) << "and was not consumed";
  EXPECT_EQ(iter.next_string(), SyntaxString(SmallBytes::copy_of(bytes("s"))));
  EXPECT_FALSE(iter.next_u32().has_value()) << "a reference to a dictionary read as a number";
  EXPECT_EQ(iter.next_name(), SyntaxName::copy_of(std::string_view("N"))) << "the reference was consumed";
  EXPECT_EQ(iter.next_u32(), 12U) << "two integers and another token are no reference";
  EXPECT_EQ(iter.next_u32(), 0U);
  EXPECT_EQ(iter.next_u32(), 5U);
  EXPECT_FALSE(iter.next_object().has_value());
}

TEST(DictGet, ConcurrentFirstLookupsSeeEveryKey) {
  std::string text = "<<";
  for (int i = 0; i < 200; ++i) text += " /K" + std::to_string(i) + " " + std::to_string(i);
  text += " >>";
  for (int round = 0; round < 20; ++round) {
    const SyntaxDict dict = detached_dict(text);
    std::vector<std::jthread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&dict, &found, t] {
        for (int i = t; i < 200; i += 8) {
          if (dict.get_i32("K" + std::to_string(i)) == i) ++found;
        }
      });
    }
    threads.clear();
    EXPECT_EQ(found.load(), 200);
  }
}

}  // namespace
}  // namespace quirelet::pdf_syntax
