#include "ui/kit/ShortenedMenuItems.h"

#include "ui/kit/ShortenedText.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QToolTip>

#include <algorithm>

namespace {

// The text as a menu shows it: "&&" is a literal "&", a lone "&" only marks the shortcut's letter.
QString withoutMarks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

QString shortenedItem(const QString& text, const QFont& font, int widest)
{
    const QString shown = withoutMarks(text);
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(shown) <= widest)
        return shown;
    return ShortenedText::fit([](const QString& piece) { return piece; }, shown, metrics, widest - 1,
                              Qt::ElideMiddle);
}

// Sizes a long item to the widest allowed and draws its text shortened; shows the whole text of a
// shortened item under the pointer.
class MenuItemShortening : public QProxyStyle {
public:
    explicit MenuItemShortening(QMenu& menu)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), m_menu(menu)
    {
        setParent(&menu);
        menu.installEventFilter(this);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const int widest = ShortenedMenuItems::widest(m_menu);
        if (type != CT_MenuItem || size.width() <= widest)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        return QProxyStyle::sizeFromContents(type, option, QSize(widest, size.height()), widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item || item->text.contains(QLatin1Char('\t'))) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem shortened(*item);
        // Drawn as plain text: a shortened item loses its shortcut's underline, not its letters.
        shortened.text = shortenedItem(item->text, item->font, ShortenedMenuItems::widest(m_menu))
                             .replace(QLatin1Char('&'), QStringLiteral("&&"));
        QProxyStyle::drawControl(element, &shortened, painter, widget);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_menu && event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QAction* action = m_menu.actionAt(help->pos());
            if (action && !action->isSeparator()) {
                const QString whole = withoutMarks(action->text());
                if (ShortenedMenuItems::shownText(m_menu, action->text()) != whole) {
                    QToolTip::showText(help->globalPos(), whole, &m_menu);
                    return true;
                }
            }
        }
        return QProxyStyle::eventFilter(watched, event);
    }

private:
    QMenu& m_menu;
};

} // namespace

namespace ShortenedMenuItems {

int widest(const QMenu& menu)
{
    // Room is left for the item's check column and margins and the menu's frame.
    const QScreen* screen = menu.screen();
    const int room = screen ? screen->availableGeometry().width() - 100 : 400;
    return std::clamp(room, 100, 400);
}

void apply(QMenu& menu)
{
    menu.setStyle(new MenuItemShortening(menu));
}

QString shownText(const QMenu& menu, const QString& text)
{
    return shortenedItem(text, menu.font(), widest(menu));
}

} // namespace ShortenedMenuItems
