#pragma once

#include <QString>

#include <cstdint>

// A text that holds a count takes the form the count asks for. English has two: one for 1, one
// for every other number, zero included. Each form is a whole source text, so the English reads
// right with no translation loaded; the count is handed to the translation as well, so a language
// with more forms can give them.
inline const char* countForm(int64_t n, const char* one, const char* other)
{
    return n == 1 ? one : other;
}

// The count's form of a text whose only argument is the count: "%1 file", "%1 files". The count
// is written as `countNumber` writes it.
QString countedText(const char* context, int64_t n, const char* one, const char* other);

// A count with the locale's grouping. A negative count, which only a catalog edited by hand or
// written by a faulty tool holds, is unknown: an em dash; so is one at the 64-bit bound, where a
// sum stopped.
QString countNumber(int64_t n);

// The count as the translation of a count's form takes it (an int).
int translationCount(int64_t n);
