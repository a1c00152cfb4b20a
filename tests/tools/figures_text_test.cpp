// A checker's figures written piece by piece: counts of every width and
// sign in decimal, words as they are.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "figures_text.h"

namespace tavelmorine::test {
namespace {

using check_support::figuresText;

// The table takes the extreme of each type. The lowest signed values have no positive counterpart
// in their own type, so printing them by plain negation would overflow.
TEST(FiguresText, CountsOfEveryWidthAndSignReadInDecimal) {
    struct Entry {
        std::string written;
        const char* expected;
    };
    const Entry table[] = {
        {figuresText(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {figuresText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {figuresText(std::numeric_limits<std::uint32_t>::max()), "4294967295"},
        {figuresText(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
        {figuresText(std::size_t{0}), "0"},
        {figuresText(static_cast<std::int16_t>(-7), " and ", static_cast<unsigned char>(200)), "-7 and 200"},
        {figuresText(std::ptrdiff_t{-1}, " closed"), "-1 closed"},
    };
    for (const Entry& entry : table) EXPECT_EQ(entry.written, entry.expected);
}

// Literals, a std::string, a char pointer and a number are mixed in one call, and the pieces join
// with nothing added between them. The empty string at the end leaves no trace.
TEST(FiguresText, WordsOfEveryKindJoinInOrder) {
    const std::string owned = "; first: a call";
    const char* const pointer = "ended";
    EXPECT_EQ(figuresText("made ", 3u, " calls", owned, ", ", pointer, std::string()),
              "made 3 calls; first: a call, ended");
    // No pieces at all is allowed and gives an empty text.
    EXPECT_EQ(figuresText(), "");
}

}  // namespace
}  // namespace tavelmorine::test
