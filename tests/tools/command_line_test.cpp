// The command line every tool command shares: numbers, options and paths,
// and the registry's help and reporting of failures.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "arguments.h"
#include "command_error.h"
#include "command_registry.h"
#include "numbers.h"

namespace tavelmorine::test {
namespace {

using command_line::parseArguments;
using command_line::UsageError;

struct NumberCase {
    const char* text;
    std::optional<double> value;  // nullopt: refused
};

// The whole text must be the number. C's strtod would take a leading space, a plus sign,
// hexadecimal, nan and inf, and would stop quietly before the x in "0.3x"; these rows pin that all
// of those are refused.
TEST(Numbers, OnlyWholeFiniteTextsCount) {
    const NumberCase cases[] = {
        {"0.25", 0.25}, {"-1.5", -1.5}, {"1e3", 1000.0}, {"1.5", 1.5},  {"0", 0.0},     {"nan", {}},
        {"NaN", {}},    {"inf", {}},    {"-inf", {}},    {"1e999", {}}, {"", {}},       {" 1", {}},
        {"1 ", {}},     {"0.3x", {}},   {"1,5", {}},     {"+1", {}},    {"0x1p-1", {}}, {"--1", {}},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(command_line::parseFiniteNumber(c.text), c.value) << "'" << c.text << "'";
    }
    // Subnormals are finite numbers; what would round to zero is out of range.
    EXPECT_EQ(command_line::parseFiniteNumber("1e-310"), 1e-310);
    EXPECT_FALSE(command_line::parseFiniteNumber("1e-400"));
}

// 9223372036854775807 is the largest signed 64-bit value, so the text one higher must be refused,
// neither wrapped nor clamped. "1.0" and "1e3" are refused by their spelling, though their values
// are whole.
TEST(Numbers, WholeNumbersRefuseFractionsAndOverflow) {
    EXPECT_EQ(command_line::parseWholeNumber("42"), 42);
    EXPECT_EQ(command_line::parseWholeNumber("-7"), -7);
    EXPECT_EQ(command_line::parseWholeNumber("9223372036854775807"), 9223372036854775807LL);
    for (const char* refused : {"9223372036854775808", "1.0", "1e3", "", "12 ", "0x10", "+3"}) {
        EXPECT_FALSE(command_line::parseWholeNumber(refused)) << "'" << refused << "'";
    }
}

// The option wrappers turn a refused text into a UsageError that names both the option and the
// text, so the user sees which of several options was wrong.
TEST(Numbers, OptionValuesNameTheOption) {
    EXPECT_EQ(command_line::numberOption("--param", "1.5"), 1.5);
    try {
        command_line::numberOption("--param", "nan");
        FAIL() << "accepted nan";
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(), "--param expects a number, not 'nan'");
    }
    try {
        command_line::wholeNumberOption("--host-version", "2.4");
        FAIL() << "accepted 2.4";
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(), "--host-version expects a whole number, not '2.4'");
    }
}

// An entry takes a value unless its second field is false, as for --quick.
constexpr command_line::AcceptedOption kOptions[] = {{"--block"}, {"--case"}, {"--quick", false}};

// "--case" takes the next word, while "--block=64" is split at the equals sign. "--quick" takes
// nothing, so "in" after it is a path. "-x" with its single dash is a path too. "--" is dropped
// and ends the options, which makes "--odd" a path instead of an unknown option.
TEST(Arguments, OptionsAnywhereInBothSpellingsAndRepeatedInOrder) {
    const std::vector<std::string> words = {"--case", "a", "plug.so", "--block=64", "--quick", "in",
                                            "--case", "b", "-x",      "--",         "--odd"};
    const command_line::ParsedArguments parsed = parseArguments(words, kOptions);
    EXPECT_EQ(parsed.paths, (std::vector<std::string>{"plug.so", "in", "-x", "--odd"}));
    // Options keep the order they were typed in, repeats included, and a flag is stored with an
    // empty value.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"--case", "a"}, {"--block", "64"}, {"--quick", ""}, {"--case", "b"}};
    EXPECT_EQ(parsed.options, expected);
}

// An option that needs a value takes the next word whatever it looks like: here "--quick" becomes
// the value of --case and is not seen as a flag.
TEST(Arguments, AValueMayLookLikeANumberOrAnOption) {
    const std::vector<std::string> words = {"--block", "-3", "--case", "--quick"};
    const command_line::ParsedArguments parsed = parseArguments(words, kOptions);
    const std::vector<std::pair<std::string, std::string>> expected = {{"--block", "-3"}, {"--case", "--quick"}};
    EXPECT_EQ(parsed.options, expected);
    EXPECT_TRUE(parsed.paths.empty());
}

struct BadWords {
    std::vector<std::string> words;
    const char* message;
};

TEST(Arguments, BadOptionsAreUsageErrors) {
    // The first two rows give the same message, since only the part before the equals sign is
    // named. The leading "p" is an ordinary path and must not hide the error after it.
    const BadWords cases[] = {
        {{"p", "--gain", "2"}, "unknown option --gain"},
        {{"p", "--gain=2"}, "unknown option --gain"},
        {{"p", "--block"}, "--block needs a value"},
        {{"p", "--quick=yes"}, "--quick takes no value"},
    };
    for (const BadWords& c : cases) {
        try {
            parseArguments(c.words, kOptions);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const UsageError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// requirePaths gets one label per expected path and checks the count first, then that no path is
// empty.
TEST(Arguments, PathsAreCountedAndNamed) {
    const auto parse = [](std::vector<std::string> words) { return parseArguments(words, kOptions); };
    EXPECT_NO_THROW(command_line::requirePaths(parse({"a", "b"}), {"IN", "OUT"}));
    // One path is singular in the message, while 0 and 3 are plural. In the last row the count is
    // right, so the empty word is blamed by its label, OUT.
    const BadWords cases[] = {
        {{"a"}, "expected IN OUT, got 1 path"},
        {{"a", "b", "c"}, "expected IN OUT, got 3 paths"},
        {{}, "expected IN OUT, got 0 paths"},
        {{"a", ""}, "OUT must not be empty"},
    };
    for (const BadWords& c : cases) {
        try {
            command_line::requirePaths(parse(c.words), {"IN", "OUT"});
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const UsageError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// The search covers all words up to "--"; after that, --help is just a word for the command. Only
// the whole word counts, so "--helpful" does not ask for help.
TEST(Arguments, HelpIsAskedForBeforeTheEndOfOptions) {
    EXPECT_TRUE(command_line::wantsHelp(std::vector<std::string>{"a", "-h"}));
    EXPECT_TRUE(command_line::wantsHelp(std::vector<std::string>{"--help", "a"}));
    EXPECT_FALSE(command_line::wantsHelp(std::vector<std::string>{"a", "--", "--help"}));
    EXPECT_FALSE(command_line::wantsHelp(std::vector<std::string>{"--helpful"}));
}

// Commands registered in this test program, as a tool's files register theirs.
std::vector<std::string> gRunWith;

int runEcho(const command_line::Invocation& invocation) {
    // The words are copied so that a test can look at them after the run is over.
    gRunWith.assign(invocation.arguments.begin(), invocation.arguments.end());
    // None of the failures tested here gives 7, so seeing it proves that the command's own status
    // was passed on.
    return 7;
}
int runFailing(const command_line::Invocation&) { throw command_line::CommandError("plug.so: no such plug-in"); }
int runMisused(const command_line::Invocation&) { throw UsageError("expected PLUGIN, got 0 paths"); }
int runBroken(const command_line::Invocation&) { throw std::logic_error("index out of range"); }
int runOtherFailure(const command_line::Invocation&) { throw std::runtime_error("disk full"); }
std::string echoHelp(std::string_view program) { return "all about " + std::string(program) + " echo\n"; }

// Constructing these objects at namespace scope is what registers the commands, before main runs
// any test. Only echo brings a help function; the others leave that field out and get help put
// together from their name, arguments and summary.
const command_line::CommandRegistration kEcho{{"echo", "[WORDS]", "Keeps its words.", &runEcho, &echoHelp}};
const command_line::CommandRegistration kFailing{{"failing", "PLUGIN", "Fails.", &runFailing}};
const command_line::CommandRegistration kMisused{{"misused", "PLUGIN", "Is misused.", &runMisused}};
const command_line::CommandRegistration kBroken{{"broken", "", "Has a bug.", &runBroken}};
const command_line::CommandRegistration kOther{{"other", "", "Meets the system.", &runOtherFailure}};

struct ProgramRun {
    int status;
    std::string out;
    std::string errors;
};

// Runs the tool in this process with string streams in place of the console, so both outputs and
// the status can be compared.
ProgramRun run(std::vector<std::string> words) {
    std::ostringstream out;
    std::ostringstream errors;
    // Words left over from an earlier test would otherwise make it look as if echo had run.
    gRunWith.clear();
    const int status = command_line::runProgram("tool", words, out, errors);
    return {status, out.str(), errors.str()};
}

TEST(CommandRegistry, RunsTheNamedCommandWithTheWordsAfterIt) {
    // The --help here stands after "--", so it must reach the command as a word and not bring up
    // its help.
    const ProgramRun result = run({"echo", "a", "--", "--help"});
    EXPECT_EQ(result.status, 7);
    EXPECT_EQ(gRunWith, (std::vector<std::string>{"a", "--", "--help"}));
    // Joining both streams checks in one go that the registry itself printed nothing.
    EXPECT_EQ(result.out + result.errors, "");
}

// The kind of exception decides the report. A UsageError gives status 2 and a hint to --help, and
// the other failures give 1. A std::logic_error is marked as unexpected, while a
// std::runtime_error shows just its text. Output stays on the error stream in each case.
TEST(CommandRegistry, TellsEveryFailureTheSameWay) {
    struct Case {
        const char* command;
        int status;
        const char* errors;
    };
    const Case cases[] = {
        {"failing", 1, "tool failing: plug.so: no such plug-in\n"},
        {"other", 1, "tool other: disk full\n"},
        {"misused", 2, "tool misused: expected PLUGIN, got 0 paths\nrun 'tool misused --help' for the options\n"},
        {"broken", 1, "tool broken: unexpected failure: index out of range\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run({c.command});
        EXPECT_EQ(result.status, c.status) << c.command;
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(result.out, "") << c.command;
    }
}

TEST(CommandRegistry, HelpForTheProgramListsEveryCommand) {
    for (const char* asked : {"help", "--help", "-h"}) {
        const ProgramRun result = run({asked});
        EXPECT_EQ(result.status, 0) << asked;
        // rfind with position 0 can match only at the start, so this is a prefix test; the command
        // entries below may stand anywhere in the text.
        EXPECT_EQ(result.out.rfind("Usage: tool COMMAND [arguments]\n", 0), 0u) << result.out;
        EXPECT_NE(result.out.find("  echo [WORDS]\n      Keeps its words.\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("  failing PLUGIN\n      Fails.\n"), std::string::npos) << result.out;
    }
}

// The usage text goes to the error stream here, and the status is 2, whereas help that was asked
// for goes to normal output with status 0. An unknown name is reported first, with the usage after
// it.
TEST(CommandRegistry, NoCommandOrAnUnknownOneIsAUsageError) {
    const ProgramRun none = run({});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.errors.rfind("Usage: tool COMMAND", 0), 0u) << none.errors;
    const ProgramRun unknown = run({"frobnicate", "x"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.errors.rfind("tool: unknown command 'frobnicate'\n\nUsage: tool COMMAND", 0), 0u)
        << unknown.errors;
}

// For echo the empty gRunWith shows that it did not run; for failing the status does, since
// running it would have thrown and given 1.
TEST(CommandRegistry, HelpForACommandDoesNotRunIt) {
    const ProgramRun own = run({"echo", "x", "--help"});
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(own.out, "all about tool echo\n");
    EXPECT_TRUE(gRunWith.empty());
    const ProgramRun plain = run({"failing", "-h"});
    EXPECT_EQ(plain.status, 0);
    // This is the built-up help: a usage line from name and arguments, a blank line, then the
    // summary.
    EXPECT_EQ(plain.out, "usage: tool failing PLUGIN\n\nFails.\n");
}

}  // namespace
}  // namespace tavelmorine::test
