#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

class QTextLayout;
class QWidget;
class ThemeColor;

// The labels of the settings blocks: plain text ("&" shown as it is) in a given font.
namespace SettingsText {

QLabel* label(const QString& text, const QFont& font);
// Gives the label the colour as `host` resolves it now; hosts call it again on a palette change.
void tint(QLabel* label, const ThemeColor& colour, const QWidget* host);

} // namespace SettingsText

// Plain text wrapped to the label's width with `leading` extra pixels between its lines (a box's
// footer: 2). Its text, palette and accessible name are the label's own.
class LeadedLabel : public QLabel {
    Q_OBJECT
public:
    LeadedLabel(const QString& text, const QFont& font, qreal leading, QWidget* parent = nullptr);

    qreal leading() const { return m_leading; }
    // The lines' tops for a width of the whole label (margins included).
    QList<qreal> lineTops(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out in `layout` for the label's `width`; gives the text's height.
    qreal layOut(QTextLayout& layout, int width) const;

    qreal m_leading;
};
