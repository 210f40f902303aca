/*
 * Turns the program's arguments into a set of options or into one error message. A single loop
 * walks the arguments from left to right, splits an inline "=value" off the name, picks a branch
 * by that name and stores the converted value in the result. Number and size texts go through
 * small parsers that accept the whole text or nothing. The first bad argument ends the loop, so
 * later ones are not looked at. The argc/argv overload only drops the program name and forwards to
 * the span overload.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace engine {
namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Accepts the text only when from_chars consumes it to the last character: "12" gives 12, while
// "12px" stops at 'p', so ptr differs from end and the result is empty. Leading spaces and a plus
// sign are refused by from_chars, and a number too large for int comes back through ec. A minus
// sign is accepted, so callers check the range themselves.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

std::optional<float> ParseSeconds(std::string_view text) {
  float value = 0.0f;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars also reads "inf" and "nan" as floats, so the finite check is what keeps them out; a
  // NaN would slip past the comparison with zero.
  if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(value) || value < 0.0f) {
    return std::nullopt;
  }
  return value;
}

// Splits at the first x: "1080x1920" gives "1080" and "1920". A second x, as in "10x20x30", stays
// in the height text and makes ParseInt refuse it, and a missing side is an empty text, refused as
// well.
std::optional<CommandLine::Size> ParseSize(std::string_view text) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<int> width = ParseInt(text.substr(0, x));
  const std::optional<int> height = ParseInt(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  if (*width < 1 || *height < 1 || *width > CommandLine::MaxScreenSide || *height > CommandLine::MaxScreenSide) {
    return std::nullopt;
  }
  return CommandLine::Size{*width, *height};
}

}  // namespace

CommandLineResult CommandLine::Parse(std::span<const std::string_view> args) {
  CommandLineResult result;
  CommandLine& options = result.options;
  // Returns a copy of the result as it stands, so the options read before the failing argument are
  // still filled in beside the error.
  auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // "--option=value" is taken as "--option value".
    std::string_view name = arg;
    // Being optional keeps "--script=" (a value that is empty) apart from "--script" (no inline
    // value, look at the next argument).
    std::optional<std::string_view> inlineValue;
    if (arg.starts_with("--")) {
      // Only the first '=' splits, so "--script=a=b" names the file "a=b". A short option is not
      // split: "-h=1" keeps its full text as the name and ends as an unknown option.
      if (const std::size_t equals = arg.find('='); equals != std::string_view::npos) {
        name = arg.substr(0, equals);
        inlineValue = arg.substr(equals + 1);
      }
    }
    // Taking the value from the next argument advances the loop's own index, so a branch must call
    // this at most once. The next argument is taken whatever it looks like: after "--script", the
    // text "--headless" becomes the path.
    auto value = [&]() -> std::optional<std::string_view> {
      if (inlineValue) return inlineValue;
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    auto noValue = [&]() { return !inlineValue.has_value(); };

    if (name == "--help" || name == "-h") {
      if (!noValue()) return fail("--help takes no value");
      options.help = true;
    } else if (name == "--headless") {
      if (!noValue()) return fail("--headless takes no value");
      options.headless = true;
    } else if (name == "--editor") {
      const std::optional<std::string_view> text = value();
      if (!text) return fail("--editor needs a level file");
      if (text->empty()) return fail("--editor needs a level file, not an empty path");
      options.editor = std::filesystem::path{std::string(*text)};
    } else if (name == "--data-dir" || name == "--script" || name == "--screenshot") {
      // The three path options share their checks; name still holds the one that was given, so
      // exactly one of the assignments below runs.
      const std::optional<std::string_view> text = value();
      if (!text) return fail(std::string(name) + " needs a path");
      if (text->empty()) return fail(std::string(name) + " needs a path, not an empty one");
      const std::filesystem::path path{std::string(*text)};
      if (name == "--data-dir") options.dataDir = path;
      if (name == "--script") options.script = path;
      if (name == "--screenshot") options.screenshot = path;
    } else if (name == "--seconds") {
      const std::optional<std::string_view> text = value();
      if (!text) return fail("--seconds needs a number of seconds");
      // Stored before it is checked, so a bad text leaves the option unset even if an earlier
      // --seconds had set it. With valid repeats the last one wins.
      options.seconds = ParseSeconds(*text);
      if (!options.seconds) return fail("--seconds: " + Quoted(*text) + " is not a number of seconds >= 0");
    } else if (name == "--size") {
      const std::optional<std::string_view> text = value();
      if (!text) return fail("--size needs WIDTHxHEIGHT in pixels");
      options.size = ParseSize(*text);
      if (!options.size) {
        return fail("--size: " + Quoted(*text) + " is not WIDTHxHEIGHT with sides from 1 to " +
                    std::to_string(MaxScreenSide));
      }
    } else {
      // Plain words without dashes land here too, since there are no positional arguments. The
      // message quotes the whole argument, including any "=value".
      return fail("unknown option " + Quoted(arg));
    }
  }
  return result;
}

CommandLineResult CommandLine::Parse(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  // With no arguments after the program name the list is empty and the defaults come back as a
  // success. The views point into argv, which need only live through the call, because the options
  // keep their own copies.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Parse(args);
}

std::string CommandLine::Usage() {
  return "usage: tethline [--editor LEVEL] [--data-dir DIR] [--headless] [--script FILE]\n"
         "                [--seconds S] [--screenshot FILE] [--size WxH] [--help]\n"
         "  --editor LEVEL     preview the level file LEVEL in the level editor; play (the button\n"
         "                     or Enter) plays it in the game, tutorials off\n"
         "  --data-dir DIR     keep settings (prefs.json) and analytics.jsonl in DIR\n"
         "                     (default: $XDG_DATA_HOME/tethline or ~/.local/share/tethline;\n"
         "                     with --editor, the folder editor/ inside it)\n"
         "  --headless         run without a window, in frames of 1/30 s, as fast as possible\n"
         "  --script FILE      play the steps of a JSON script (taps, drags, keys, screenshots);\n"
         "                     headless, the run ends after its last step\n"
         "  --seconds S        stop after S seconds of game time (headless default: one frame)\n"
         "  --screenshot FILE  write the last frame as a PNG picture when the run ends\n"
         "  --size WxH         the game screen in pixels (default 1080x1920)\n"
         "  --help             show this text\n";
}

}  // namespace engine
