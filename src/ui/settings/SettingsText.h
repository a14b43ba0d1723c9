#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;
class ThemeColor;

// The labels of the settings blocks: plain text ("&" shown as it is) in a given font.
namespace SettingsText {

QLabel* label(const QString& text, const QFont& font, bool wrap = false);
// Gives the label the colour as `host` resolves it now; hosts call it again on a palette change.
void tint(QLabel* label, const ThemeColor& colour, const QWidget* host);

} // namespace SettingsText
