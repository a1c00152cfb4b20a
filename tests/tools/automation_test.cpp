/*
 * Automation text is followed from raw bytes to the value used at a given time. textOf checks the
 * bytes and yields text, parseAutomation turns that text into the points of an AsymAutomation, and
 * valueAt reads the lane between and beyond those points. Refusals come as RenderError, and the
 * tests compare the message text, so rewording a message means changing the expected strings here.
 */
#include <gtest/gtest.h>

#include "automation.h"
#include "render_error.h"

namespace tavelmorine::test {
namespace {

using render::AsymAutomation;
using render::parseAutomation;
using render::RenderError;

TEST(AutomationParse, AcceptsCommentsBlankLinesTabsAndCrlf) {
    const AsymAutomation lane = parseAutomation("# Asym lane\r\n\r\n  0\t0.1  # start\r\n1.5 1\n2e0 0\n", "lane.txt");
    // ASSERT rather than EXPECT, because the lines below index three points and must not run on a
    // shorter lane.
    ASSERT_EQ(3u, lane.points().size());
    EXPECT_EQ(0.0, lane.points()[0].seconds);
    EXPECT_EQ(0.1f, lane.points()[0].asym);
    EXPECT_EQ(1.5, lane.points()[1].seconds);
    EXPECT_EQ(1.0f, lane.points()[1].asym);
    EXPECT_EQ(2.0, lane.points()[2].seconds);
    EXPECT_EQ(0.0f, lane.points()[2].asym);
}

struct BadLane {
    const char* name;
    const char* text;
    const char* message;  // expected part of the error, with the line number
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadLane& c, std::ostream* out) { *out << c.name; }


// The parameter is one BadLane, so each bad text runs and is reported as its own test.
class AutomationErrors : public ::testing::TestWithParam<BadLane> {};

TEST_P(AutomationErrors, NameFileLineAndReason) {
    try {
        parseAutomation(GetParam().text, "lane.txt");
        // Reached only when the parser throws nothing, which means a bad lane was accepted.
        FAIL() << "accepted: " << GetParam().text;
    } catch (const RenderError& error) {
        // Only a part of the message has to match, so rows can leave out its ending.
        EXPECT_NE(std::string::npos, std::string(error.what()).find(GetParam().message)) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AutomationErrors,
    ::testing::Values(BadLane{"NotATime", "0 0.5\nabc 0.5\n", "lane.txt:2: 'abc' is not a time in seconds"},
                      BadLane{"ThreeWords", "# c\n0 0.5 0.7\n", "lane.txt:2: expected 'time_in_seconds value', got '0 0.5 0.7'"},
                      BadLane{"OneWord", "0.5\n", "lane.txt:1: expected 'time_in_seconds value', got '0.5'"},
                      BadLane{"NotANumber", "0 half\n", "lane.txt:1: 'half' is not a number"},
                      BadLane{"NanValue", "0 nan\n", "lane.txt:1: 'nan' is not a number"},
                      BadLane{"InfiniteTime", "inf 0.5\n", "lane.txt:1: 'inf' is not a time"},
                      BadLane{"CommaDecimal", "0 0,5\n", "lane.txt:1: '0,5' is not a number"},
                      BadLane{"NegativeTime", "-1 0.5\n", "lane.txt:1: time -1 is negative"},
                      BadLane{"TimeGoesBack", "1 0.5\n\n0.5 0.5\n", "lane.txt:3: time 0.5 comes before the previous line's"},
                      BadLane{"AboveOne", "0 1.01\n", "lane.txt:1: Asym 1.01 lies outside 0 to 1"},
                      BadLane{"BelowZero", "0 -0.1\n", "lane.txt:1: Asym -0.1 lies outside 0 to 1"},
                      BadLane{"Empty", "", "lane.txt: no automation points"},
                      BadLane{"OnlyComments", "# only a comment\n\n", "lane.txt: no automation points"}),
    [](const ::testing::TestParamInfo<BadLane>& param) { return std::string(param.param.name); });

// What a text editor or a shell may save: a UTF-8 byte-order mark is read
// past; UTF-16 (PowerShell's default) and other NUL bytes are refused by name.
TEST(AutomationText, ByteOrderMarksAndEncodings) {
    // The literal is split after \xBF because a hex escape swallows every hex digit that follows,
    // and the 0 would become part of it.
    const AsymAutomation lane = parseAutomation(render::textOf("\xEF\xBB\xBF" "0 0.25\n", "bom.txt"), "bom.txt");
    ASSERT_EQ(1u, lane.points().size());
    EXPECT_EQ(0.25f, lane.points()[0].asym);

    struct Refused {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The first two rows hold "0 1" and a newline, two bytes per character: 4 characters make 8
    // bytes, and the mark adds 2, hence 10. The lengths are given because a plain C string would
    // stop at the first NUL. Splitting the literals keeps \xFE from absorbing the 0 and \0 from
    // absorbing the 1 as an octal digit.
    const Refused cases[] = {
        {"UTF-16LE", std::string("\xFF\xFE" "0\0 \0" "1\0\n\0", 10), "lane.txt: is UTF-16 text (what PowerShell writes"},
        {"UTF-16BE", std::string("\xFE\xFF" "\0" "0\0 \0" "1\0\n", 10), "lane.txt: is UTF-16 text"},
        {"UTF-16 without a mark", std::string("0\0 \0" "1\0\n\0", 8), "lane.txt: holds NUL bytes, so it is not text"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            render::textOf(c.bytes, "lane.txt");
            ADD_FAILURE() << "accepted";
        } catch (const RenderError& error) {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.message)) << error.what();
        }
    }
}

// /dev/zero never ends, so the loader has to stop reading at its limit. The message also shows
// that length is judged before the NUL bytes are.
TEST(AutomationText, EndlessFileIsRefusedByName) {
    try {
        render::loadAutomation("/dev/zero");
        ADD_FAILURE() << "accepted";
    } catch (const RenderError& error) {
        EXPECT_EQ(std::string("/dev/zero: longer than 16 MiB; not an automation file"), error.what());
    }
}

TEST(AutomationLane, HoldsEndsInterpolatesAndJumps) {
    // Two points share the time 3.0, which makes a jump; equal times are allowed, unlike times
    // that go back.
    const AsymAutomation lane({{1.0, 0.2f}, {2.0, 0.4f}, {3.0, 0.4f}, {3.0, 0.9f}});
    EXPECT_EQ(0.2f, lane.valueAt(0.0));  // before the first point
    EXPECT_EQ(0.2f, lane.valueAt(1.0));
    // Halfway between 1.0 and 2.0, so 0.2 + 0.5 * (0.4 - 0.2) = 0.3.
    EXPECT_EQ(0.3f, lane.valueAt(1.5));
    // Just before the jump the lane still holds the earlier point's value, with no slope towards
    // 0.9.
    EXPECT_EQ(0.4f, lane.valueAt(2.999));
    EXPECT_EQ(0.9f, lane.valueAt(3.0));  // the later of two points at one time wins
    EXPECT_EQ(0.9f, lane.valueAt(100.0));
}

}  // namespace
}  // namespace tavelmorine::test
