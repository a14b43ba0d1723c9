/*
 * Shows one settings pane at a time beside a list of panes and remembers the choice as a text in
 * the settings. The constructor fills the list, selects the stored pane and builds its page before
 * it starts listening for row changes. After that a row change, from a click or from choose(),
 * writes the setting and has showPane() build a new page. Rows, enum values and positions in
 * allPanes must stay in step, because the code converts between them by number.
 */
#include "ui/settings/AppSettingsView.h"

#include "platform/Settings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ScreenRoom.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/WheelRubberBand.h"
#include "ui/settings/GeneralPane.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/settings/ThemePane.h"
#include "ui/settings/ThumbnailsPane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString paneKey = QStringLiteral("settingsPane");
// The order must match the enum: rows are added in this order, and a pane's enum value is used as
// its row. Pane::theme is 1, so it has to be the second entry here.
constexpr AppSettingsView::Pane allPanes[] = {AppSettingsView::Pane::general, AppSettingsView::Pane::theme,
                                              AppSettingsView::Pane::media};

QString paneSymbol(AppSettingsView::Pane pane)
{
    switch (pane) {
    case AppSettingsView::Pane::general:
        return QStringLiteral("gearshape.fill");
    case AppSettingsView::Pane::theme:
        return QStringLiteral("circle.lefthalf.filled");
    case AppSettingsView::Pane::media:
        return QStringLiteral("photo.on.rectangle.angled");
    }
    return {};
}

QColor paneTint(AppSettingsView::Pane pane)
{
    switch (pane) {
    case AppSettingsView::Pane::general:
        return QColor(142, 142, 147);
    case AppSettingsView::Pane::theme:
        return QColor(255, 94, 138);
    case AppSettingsView::Pane::media:
        return QColor(48, 176, 199);
    }
    return {};
}

} // namespace

AppSettingsView::AppSettingsView(AppState& state, Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_settings(settings)
    , m_list(new SettingsSidebar)
    , m_area(new QScrollArea)
{
    setObjectName(QStringLiteral("settingsView"));
    setFixedSize(fixedSize);

    m_area->setObjectName(QStringLiteral("settingsPaneArea"));
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setAutoFillBackground(false);
    m_area->viewport()->setAutoFillBackground(false);
    new WheelRubberBand(m_area);

    for (const Pane pane : allPanes)
        m_list->addPane(title(pane), paneSymbol(pane), paneTint(pane));
    // A missing or unknown text gives General, so the cast below yields a row that exists.
    const Pane shown = paneFor(m_settings.text(paneKey));
    m_list->setCurrentRow(static_cast<int>(shown));
    showPane(shown);
    // Connected after the first selection, so that opening the window neither writes the setting
    // nor builds the first page twice.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // A selection that becomes empty writes nothing.
        if (row < 0)
            return;
        m_settings.setValue(paneKey, rawText(allPanes[row]));
        showPane(allPanes[row]);
    });

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(m_list);
    root->addWidget(m_area, 1);
}

void AppSettingsView::showOver(const QWidget* window)
{
    // A window already on screen is just raised; its size and the place the user moved it to stay.
    if (!isVisible()) {
        const bool anchored = window && window->isVisible();
        const QRect available = ScreenRoom::availableArea(anchored ? *window : *this);
        // The window manager frames both alike; until this window has a frame, the other's tells.
        const QMargins frame = ScreenRoom::frameOf(anchored ? *window : *this);
        // Fitted from fixedSize, not from the present size, so an earlier fit to a small screen
        // does not carry over.
        const QSize size = ScreenRoom::fitted(fixedSize, frame, available);
        setFixedSize(size);
        const QRect over = anchored ? window->geometry() : available;
        if (!over.isEmpty())
            setGeometry(ScreenRoom::centredOver(size, over, frame, available));
    }
    show();
    raise();
    activateWindow();
}

// Builds a whole page, heading and pane, and hands it to the scroll area, which deletes the page
// it held. A pointer taken earlier from paneWidget() is therefore invalid after this call.
void AppSettingsView::showPane(Pane pane)
{
    m_shown = pane;
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(32, 26, 32, 32);
    column->setSpacing(0);
    auto* heading = new QLabel(title(pane));
    heading->setObjectName(QStringLiteral("paneTitle"));
    heading->setFont(Theme::font(22, QFont::Bold));
    heading->setContentsMargins(4, 0, 0, 0);
    column->addWidget(heading);
    // 26 between the stack's children, less the title's 6 below: 20 above the first box.
    column->addSpacing(20);
    // Each pane starts without a parent; adding it to the column gives it to `content`, so it is
    // deleted with the page.
    switch (pane) {
    case Pane::general:
        m_pane = new GeneralPane(m_state, m_settings);
        break;
    case Pane::theme:
        m_pane = new ThemePane(m_settings);
        break;
    case Pane::media:
        m_pane = new ThumbnailsPane(m_state);
        break;
    }
    column->addWidget(m_pane);
    column->addStretch();
    // The previous pane goes with its page.
    m_area->setWidget(content);
}

void AppSettingsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColors::current().bg.resolve(this));
}

AppSettingsView::Pane AppSettingsView::paneFor(const QString& stored)
{
    for (const Pane pane : allPanes) {
        if (rawText(pane) == stored)
            return pane;
    }
    return Pane::general;
}

// The text written to the settings, so it is not translated. Changing one makes a choice stored
// under the old text open on General.
QString AppSettingsView::rawText(Pane pane)
{
    switch (pane) {
    case Pane::general:
        return QStringLiteral("general");
    case Pane::theme:
        return QStringLiteral("theme");
    case Pane::media:
        return QStringLiteral("media");
    }
    return {};
}

QString AppSettingsView::title(Pane pane)
{
    switch (pane) {
    case Pane::general:
        return tr("General");
    case Pane::theme:
        return tr("Appearance");
    case Pane::media:
        return tr("Thumbnails");
    }
    return {};
}

void AppSettingsView::choose(Pane pane)
{
    // Goes through the list so that its handler saves and shows the pane. Choosing the current row
    // emits no change, and the page stays as it is.
    m_list->setCurrentRow(static_cast<int>(pane));
}
