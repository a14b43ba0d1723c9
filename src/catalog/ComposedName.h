#pragma once

#include <string>
#include <string_view>

// Names in the order a person expects whichever way a drive stored their accents: compared in
// canonically composed form (NFC) by their UTF-8 bytes, which is the order of their Unicode
// scalar values. A name that is not valid UTF-8 has no composed form; it is compared by its
// raw bytes unchanged (so it still has a fixed place among the others).
namespace ComposedName {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// The bytes a name is compared by: its NFC form in UTF-8, or the raw bytes when not UTF-8.
std::string sortKey(std::string_view name);

bool less(std::string_view a, std::string_view b);

} // namespace ComposedName
