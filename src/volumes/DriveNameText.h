#pragma once

#include <QRegularExpression>
#include <QString>

#include <initializer_list>
#include <string>
#include <vector>

// The texts the drive rules compare. Device names arrive as bytes (sysfs pads them with spaces);
// they are decoded as UTF-8 and lower-cased without regard to the user's locale, so a drive gets
// the same brand and icon on every machine. Padding is kept: the rules decide where spaces matter.
namespace DriveNameText {

// The names joined with one space, lower-cased.
QString joinedLower(const std::vector<std::string>& names);

// The lower-cased text with one space before and after it, so that keywords such as " cf " and
// whole-word patterns also match at either end.
QString padded(const std::string& joinedNames);
QString padded(const std::vector<std::string>& names);

// Regular expressions compiled up front, with Unicode word and digit classes as ICU has them.
// Compiling here, inside the caller's function-local static, keeps later matching free of
// first-use writes, so the rules can run on several threads at once.
QRegularExpression compiled(const char* pattern);
std::vector<QRegularExpression> compiled(std::initializer_list<const char*> patterns);

bool anyMatches(const std::vector<QRegularExpression>& patterns, const QString& text);

} // namespace DriveNameText
