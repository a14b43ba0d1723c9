#include "catalog/SearchTerms.h"

#include <gtest/gtest.h>

namespace {

using Terms = std::vector<std::string>;

TEST(SearchTermsTest, SplitsOnUnicodeWhiteSpace)
{
    struct Case {
        std::string query;
        Terms terms;
    };
    const Case cases[] = {
        {"", {}},
        {" \t\r\n\v\f", {}},
        {"IMG", {"IMG"}},
        {"  foo\tbar\nbaz  ", {"foo", "bar", "baz"}},
        {"a\u00A0b", {"a", "b"}},        // no-break space
        {"a\u3000b", {"a", "b"}},        // ideographic space
        {"a\u2009b\u0085c", {"a", "b", "c"}},
        {"a\u200Bb", {"a\u200Bb"}},      // zero-width space is not white space
        {"a \u0301b", {"a", "b"}},       // a blank carrying a combining mark is still a blank
        {"e\u0301 x", {"e\u0301", "x"}}, // a mark on a letter stays with it
        {"Ärger 😀", {"Ärger", "😀"}},
        {"100% a_b a\\b", {"100%", "a_b", "a\\b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitSearchTerms(c.query), c.terms) << c.query;
}

TEST(SearchTermsTest, BytesThatAreNotUtf8StayInTheTerms)
{
    EXPECT_EQ(splitSearchTerms("\xff\xfe ab\xc3 \xe3\x80\x80x"), (Terms{"\xff\xfe", "ab\xc3", "x"}));
}

TEST(SearchTermsTest, PatternsEscapeTheWildcardsAndTheEscapeCharacter)
{
    struct Case {
        std::string term;
        std::string pattern;
    };
    const Case cases[] = {
        {"IMG", "%IMG%"},
        {"100%", "%100\\%%"},
        {"a_b", "%a\\_b%"},
        {"a\\b", "%a\\\\b%"},
        {"\\%", "%\\\\\\%%"},
        {"\\_", "%\\\\\\_%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(likePattern(c.term), c.pattern) << c.term;
}

} // namespace
