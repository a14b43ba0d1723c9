#pragma once

#include <string>
#include <vector>

// The terms of a typed search: maximal runs of characters that are not white space. A character
// is a user-perceived character (grapheme cluster); it is white space when its first code point
// has the Unicode White_Space property, so a blank carrying a combining mark still separates.
// Bytes that are not UTF-8 are kept in the terms as they are.
std::vector<std::string> splitSearchTerms(const std::string& query);

// The LIKE pattern that finds `term` anywhere in a name, for "LIKE ? ESCAPE '\'": backslashes
// are doubled first, then "%" and "_" are escaped, so they match only themselves.
std::string likePattern(const std::string& term);

// Unicode's White_Space property.
bool isWhiteSpace(char32_t codePoint);
