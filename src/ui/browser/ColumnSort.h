#pragma once

#include "catalog/Entry.h"
#include "ui/browser/BrowserSort.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class Settings;

// The sort keys of the column browser, in the order of the menu. (The detail table sorts by its
// own columns, BrowserSort.h.)
enum class ColumnSort { name, kind, size, created, modified, added };

// The key and direction the column browser sorts by.
struct ColumnSortChoice {
    ColumnSort key = ColumnSort::name;
    bool descending = false;
    friend bool operator==(const ColumnSortChoice&, const ColumnSortChoice&) = default;
};

namespace ColumnSorting {

inline constexpr std::array<ColumnSort, 6> all{ColumnSort::name, ColumnSort::kind, ColumnSort::size,
                                               ColumnSort::created, ColumnSort::modified, ColumnSort::added};

// The settings: the key's raw text (default "name") and the direction (default false).
QString sortKey();
QString descendingKey();

// "name", "kind", "size", "created", "modified", "added".
QString raw(ColumnSort key);
// Exactly one of the raw texts, else no key.
std::optional<ColumnSort> fromRaw(const QString& raw);
// The menu's title of the key, translated.
QString title(ColumnSort key);
// The settings' choice; a stored text that names no key sorts by name.
ColumnSortChoice read(const Settings& settings);

// "a before b" of one key:
//   name      names (decoded) case-insensitively, digits as numbers, in the user's locale
//   kind      kind descriptions as bytes; ties: names lower-cased (QString::toLower) as plain text
//   size      sizes
//   created   creation dates, an undated entry before every dated one
//   modified  modification dates, the same
//   added     as created (entries carry no date of adding)
using Rule = bool (*)(const Entry& a, const Entry& b);
Rule rule(ColumnSort key);

// A rule in one direction: descending asks rule(b, a), nothing else; equal entries stay equal.
struct Comparator {
    Rule rule;
    bool descending;
    bool operator()(const Entry& a, const Entry& b) const { return descending ? rule(b, a) : rule(a, b); }
};
inline Comparator comparator(Rule rule, bool descending) { return {rule, descending}; }

// The positions of `entries` in the order of the key's rule in that direction, equal ones in
// their listing order: what a stable sort with comparator(rule(key), descending) gives, but with
// each entry's key taken out once (each name decoded once) and compared without look-ups (under
// the natural order, runs of digits of two scripts at one place go by script, naturalSortKey).
// For a worker thread; empty when `stop` is asked for meanwhile.
std::vector<uint32_t> positions(const std::vector<Entry>& entries, ColumnSort key, bool descending,
                                std::stop_token stop = {});
// The positions and their ties (keyedOrder): the keys of the name and kind rules are made on
// every usable core, each thread with its own collator.
std::vector<uint32_t> positions(const std::vector<Entry>& entries, ColumnSort key, bool descending,
                                std::vector<bool>& ties, std::stop_token stop = {});
// The listing of `entries` in that order, sharing them, with its ties.
BrowserListing sortedListing(std::shared_ptr<const std::vector<Entry>> entries, ColumnSortChoice choice,
                             std::stop_token stop = {});
// The listing of `entries` whose first `rows` rows are those of sortedListing, in its order, and
// the rest in the catalog's order, marked partial: the top of a big folder without the whole
// sort, which makes a key of every name. Only the name key has it (the others sort fast); gives
// none for the others, and an empty listing when `stop` is asked for meanwhile.
std::optional<BrowserListing> firstRowsListing(std::shared_ptr<const std::vector<Entry>> entries, ColumnSortChoice choice,
                                               std::size_t rows, std::stop_token stop = {});
// A listing of sortedListing in the other direction of its key, with no key made again: what
// sortedListing gives with `descending` toggled. Empty when `sorted` keeps no ties.
BrowserListing reversedListing(const BrowserListing& sorted);
// Sorts the entries in place, stably.
void sortEntries(std::vector<Entry>& entries, ColumnSort key, bool descending);

} // namespace ColumnSorting
