#include "ui/browser/PathBar.h"

#include "catalog/IsolatedName.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/kit/FileIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/MenuText.h"
#include "ui/kit/ShortenedText.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/ThemeColors.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

const char* const crumbNameKey = "crumbName";

QIcon glyphIcon(const QString& name, qreal size, const QColor& colour)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(Glyphs::image(name, size, ratio, colour)));
    return icon;
}

} // namespace

PathBar::PathBar(DriveBrowser& browser, QWidget* parent)
    : QWidget(parent)
    , m_browser(browser)
    , m_back(new QToolButton(this))
    , m_area(new QScrollArea(this))
    , m_row(new QWidget)
    , m_crumbs(new QHBoxLayout(m_row))
    , m_spinner(new Spinner(12, this))
{
    setObjectName(QStringLiteral("pathBar"));
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setAutoRaise(true);
    m_back->setToolTip(tr("Back to enclosing folder"));
    m_back->setAccessibleName(tr("Back to enclosing folder"));
    m_back->setIconSize(QSize(12, 12));
    m_back->setFocusPolicy(Qt::NoFocus);
    connect(m_back, &QToolButton::clicked, &browser, &DriveBrowser::goUp);

    m_crumbs->setContentsMargins(0, 0, 0, 0);
    m_crumbs->setSpacing(2);
    m_area->setWidget(m_row);
    m_area->setWidgetResizable(true);
    // The strip's own colour shows through (setWidget turns filling on).
    m_row->setAutoFillBackground(false);
    m_area->setAutoFillBackground(false);
    m_area->setFrameShape(QFrame::NoFrame);
    // A click on a crumb leaves the keyboard where it was: the strip would otherwise take it (and
    // show it taken) for every click. Focus rings come from the keyboard only.
    m_area->setFocusPolicy(Qt::NoFocus);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->viewport()->setAutoFillBackground(false);
    m_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_area->viewport()->installEventFilter(this);
    // The open folder's crumb stays in sight, however long the path.
    connect(m_area->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int max) { m_area->horizontalScrollBar()->setValue(max); });

    m_spinner->hide();
    auto* delay = new QTimer(this);
    delay->setSingleShot(true);
    delay->setInterval(spinnerDelayMs);
    connect(delay, &QTimer::timeout, this, [this] { m_spinner->setVisible(m_browser.isLoading()); });
    connect(&browser, &DriveBrowser::loadingChanged, this, [this, delay] {
        if (m_browser.isLoading())
            delay->start();
        else
            m_spinner->hide();
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(4);
    layout->addWidget(m_back);
    layout->addWidget(m_area, 1);
    layout->addWidget(m_spinner);

    connect(&browser, &DriveBrowser::pathChanged, this, &PathBar::rebuild);
    connect(&browser, &DriveBrowser::driveChanged, this, &PathBar::rebuild);
    rebuild();
}

std::vector<QToolButton*> PathBar::crumbs() const
{
    std::vector<QToolButton*> found;
    for (int i = 0; i < m_crumbs->count(); ++i) {
        if (auto* button = qobject_cast<QToolButton*>(m_crumbs->itemAt(i)->widget()))
            found.push_back(button);
    }
    return found;
}

void PathBar::rebuild()
{
    const QColor primary = ThemeColors::current().text.resolve(palette());
    const QColor secondary = ThemeColors::current().dim.resolve(palette());
    m_back->setIcon(glyphIcon(QStringLiteral("chevron.left"), 12, primary));
    m_back->setEnabled(m_browser.path().size() >= 2);

    while (QLayoutItem* item = m_crumbs->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<Entry>& path = m_browser.path();
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0) {
            auto* chevron = new QLabel(m_row);
            chevron->setPixmap(QPixmap::fromImage(
                Glyphs::image(QStringLiteral("chevron.right"), 8, devicePixelRatioF(), secondary.lighter(130))));
            m_crumbs->addWidget(chevron);
        }
        const QString name = i == 0 ? isolatedName(m_browser.drive().displayName()) : isolatedName(path[i].name);
        auto* crumb = new QToolButton(m_row);
        crumb->setObjectName(QStringLiteral("crumb%1").arg(i));
        crumb->setAutoRaise(true);
        crumb->setFocusPolicy(Qt::NoFocus);
        crumb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        crumb->setIcon(fileIcon(path[i]));
        crumb->setIconSize(QSize(14, 14));
        crumb->setProperty(crumbNameKey, name);
        crumb->setAccessibleName(name);
        crumb->setFont(Theme::font(12));
        QPalette colours = crumb->palette();
        colours.setColor(QPalette::ButtonText, i + 1 == path.size() ? primary : secondary);
        crumb->setPalette(colours);
        connect(crumb, &QToolButton::clicked, &m_browser, [this, i] { m_browser.jumpTo(static_cast<int>(i)); });
        m_crumbs->addWidget(crumb);
    }
    m_crumbs->addStretch(1);
    fitCrumbs();
    // Measured on the crumbs themselves: the row's own hint is not brought up to date until its
    // layout runs, and a strip sized by a stale hint hides every crumb. An empty path keeps the
    // height a crumb would have, so the bar never jumps.
    int height = 0;
    for (const QToolButton* crumb : crumbs())
        height = std::max(height, crumb->sizeHint().height());
    m_area->setFixedHeight(height > 0 ? height : crumbHeight());
}

QString PathBar::wholeName(const QToolButton* crumb)
{
    return crumb->property(crumbNameKey).toString();
}

void PathBar::fitCrumbs()
{
    const int strip = m_area->viewport()->width();
    for (QToolButton* crumb : crumbs()) {
        const QString name = wholeName(crumb);
        const QFontMetricsF metrics(crumb->font());
        // What the button adds around its text: its icon, the gap and its margins.
        crumb->setText(plainMenuText(name));
        const qreal frame = crumb->sizeHint().width() - metrics.horizontalAdvance(name);
        const qreal room = strip - frame - 1;
        // Before the strip has a width, the names stay whole.
        const bool shortens = strip > 0 && metrics.horizontalAdvance(name) > room;
        const QString shown = shortens ? ShortenedText::fit([](const QString& piece) { return piece; }, name, metrics,
                                                            std::max(room, 0.0), Qt::ElideMiddle)
                                       : name;
        // A button reads "&" as its shortcut's mark: the name is shown as it is.
        crumb->setText(plainMenuText(shown));
        crumb->setToolTip(shortens ? name : QString());
    }
}

bool PathBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::Resize)
        fitCrumbs();
    return QWidget::eventFilter(watched, event);
}

int PathBar::crumbHeight() const
{
    QToolButton probe;
    probe.setAutoRaise(true);
    probe.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    probe.setIconSize(QSize(14, 14));
    probe.setIcon(QIcon(QPixmap(14, 14)));
    probe.setFont(Theme::font(12));
    probe.setText(QStringLiteral("X"));
    return probe.sizeHint().height();
}

void PathBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColors::current().panel.resolve(palette()));
}

void PathBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The crumbs' colours are set by hand: they follow a switch between light and dark.
    if (event->type() == QEvent::PaletteChange && !m_rebuilding) {
        m_rebuilding = true;
        rebuild();
        m_rebuilding = false;
    }
}
