/*
 * Trims a label by moving two indexes inward past blanks; when the label is all blanks, begin
 * reaches end and the result is empty.
 */
#include "core/DriveSettingsEdit.h"

namespace {

bool isLabelSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString DriveSettingsEdit::trimmedLabel(const QString& label)
{
    qsizetype begin = 0;
    qsizetype end = label.size();
    while (begin < end && isLabelSpace(label.at(begin)))
        ++begin;
    while (end > begin && isLabelSpace(label.at(end - 1)))
        --end;
    return label.mid(begin, end - begin);
}
