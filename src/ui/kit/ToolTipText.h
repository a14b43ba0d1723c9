#pragma once

#include <QString>

// A text from data (a file's or a drive's name) as a tooltip shows it literally: tooltips take
// anything that looks like markup as rich text, so the text is escaped inside a paragraph that
// keeps its spaces.
inline QString plainToolTip(const QString& text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
