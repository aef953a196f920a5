/*
 * Checks how an argument list becomes either launch options or a request to print the version, how
 * file URLs decode into paths, and how a renderer name maps to a choice. Most command line cases
 * go through one helper that unwraps the variant, and they compare whole lists, so an argument
 * that lands in the wrong place fails the case too.
 */
#include "launch_options.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace quirelet::gui {
namespace {

// On the wrong alternative this records a failure and returns default options, so std::get can't
// throw and a calling loop still reaches its remaining cases.
LaunchOptions parse(const std::vector<std::string>& args) {
  auto parsed = parse_command_line(args);
  EXPECT_TRUE(std::holds_alternative<LaunchOptions>(parsed));
  return std::holds_alternative<LaunchOptions>(parsed) ? std::get<LaunchOptions>(std::move(parsed)) : LaunchOptions{};
}

using Commands = std::vector<std::pair<std::string, std::string>>;

TEST(CommandLine, VersionWinsWhereverItStands) {
  for (const auto& args :
       {std::vector<std::string>{"--version", "a.pdf"}, std::vector<std::string>{"a.pdf", "--version"},
        std::vector<std::string>{"--control", "x", "--version", "--control"}}) {
    EXPECT_TRUE(std::holds_alternative<PrintVersion>(parse_command_line(args)));
  }
}

TEST(CommandLine, ArgumentsBecomePathsCommandsAndTheControlFile) {
  // A command takes the next argument unseen: --zoom --page 3 gives zoom the value --page and
  // leaves 3 as a path. For "--" alone, stripping the dashes leaves an empty name, and with
  // nothing after it the value is empty too.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> paths;
    Commands commands;
    std::optional<std::string> control;
    bool create_images;
  } cases[] = {
      {"a trailing --control clears it",
       {"--control", "x.json", "a.pdf", "--control"},
       {"a.pdf"},
       {},
       std::nullopt,
       false},
      {"the last --control wins", {"--control", "c1.json", "--control", "c2.json"}, {}, {}, "c2.json", false},
      {"a command without value", {"--zoom"}, {}, {{"zoom", ""}}, std::nullopt, false},
      {"a command takes the next argument",
       {"--zoom", "150", "b.pdf"},
       {"b.pdf"},
       {{"zoom", "150"}},
       std::nullopt,
       false},
      {"even one starting with dashes", {"--zoom", "--page", "3"}, {"3"}, {{"zoom", "--page"}}, std::nullopt, false},
      {"every leading pair of dashes goes", {"----zoom", "1"}, {}, {{"zoom", "1"}}, std::nullopt, false},
      {"no equals form", {"--zoom=50", "x"}, {}, {{"zoom=50", "x"}}, std::nullopt, false},
      {"two dashes alone", {"--"}, {}, {{"", ""}}, std::nullopt, false},
      {"single dash and short arguments are paths", {"-x", "y"}, {"-x", "y"}, {}, std::nullopt, false},
      {"--create-images anywhere", {"a.png", "--create-images", "b.png"}, {"a.png", "b.png"}, {}, std::nullopt, true},
      {"file URLs are decoded", {"file:///tmp/My%20Files/x.pdf"}, {"/tmp/My Files/x.pdf"}, {}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LaunchOptions options = parse(c.args);
    EXPECT_EQ(options.paths, c.paths);
    EXPECT_EQ(options.commands, c.commands);
    EXPECT_EQ(options.control_file, c.control);
    EXPECT_EQ(options.create_images, c.create_images);
    // Parsing must leave something here to dereference, and it is false even in the case that sets
    // create_images.
    EXPECT_FALSE(*options.creator_started);
  }
}

TEST(FileUrl, DecodingFollowsTheUrlRules) {
  // The slash before a drive letter goes, so /C:/x.pdf becomes C:/x.pdf. Escapes that are not two
  // hex digits (%zz, %4) stay as written, while a foreign host or bytes that don't form UTF-8
  // (%FF) leave the whole URL unchanged.
  const struct {
    const char* url;
    const char* path;
  } cases[] = {
      {"file:///C:/My%20Files/x.pdf", "C:/My Files/x.pdf"},
      {"file://localhost/C:/x.pdf", "C:/x.pdf"},
      {"file:///tmp/a%zz.pdf", "/tmp/a%zz.pdf"},
      {"file:///tmp/a%4", "/tmp/a%4"},
      {"file:///tmp/%e6%97%a5.pdf", "/tmp/日.pdf"},
      {"file://host/share/x.pdf", "file://host/share/x.pdf"},
      {"file:///C:/%FF.pdf", "file:///C:/%FF.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(decode_file_url(c.url), c.path);
  }
  // Capitals are no URL: the argument is a path as it stands.
  EXPECT_EQ(parse({"FILE:///C:/x.pdf"}).paths, std::vector<std::string>{"FILE:///C:/x.pdf"});
}

TEST(RendererChoice, ValuesAreTrimmedAndCaseBlind) {
  EXPECT_EQ(renderer_choice_of(" OpenGL "), RendererChoice::OpenGl);
  EXPECT_EQ(renderer_choice_of("gl"), RendererChoice::OpenGl);
  EXPECT_EQ(renderer_choice_of("glow"), RendererChoice::OpenGl);
  EXPECT_EQ(renderer_choice_of("wgpu"), RendererChoice::Gpu);
  // An unknown name is no error: like empty text, it falls back to Auto.
  EXPECT_EQ(renderer_choice_of("vulkan"), RendererChoice::Auto);
  EXPECT_EQ(renderer_choice_of(""), RendererChoice::Auto);
}

}  // namespace
}  // namespace quirelet::gui
