#include "ui/settings/SettingsText.h"

#include "ui/kit/ThemeColors.h"

#include <QLabel>

namespace SettingsText {

QLabel* label(const QString& text, const QFont& font, bool wrap)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    return label;
}

void tint(QLabel* label, const ThemeColor& colour, const QWidget* host)
{
    if (!label)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour.resolve(host));
    label->setPalette(palette);
}

} // namespace SettingsText
