#include "ui/settings/AppSettingsView.h"

#include "platform/Settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString paneKey = QStringLiteral("settingsPane");
constexpr AppSettingsView::Pane allPanes[] = {AppSettingsView::Pane::general, AppSettingsView::Pane::theme,
                                              AppSettingsView::Pane::media};

// A pane's page: its title above the boxes that the pane fills in.
QWidget* makePage(const QString& title)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(32, 26, 32, 32);
    column->setSpacing(26);
    auto* heading = new QLabel(title);
    QFont font = heading->font();
    font.setPointSizeF(22);
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
    column->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

AppSettingsView::AppSettingsView(AppState& state, Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("settingsView"));
    setFixedSize(820, 600);

    m_list = new QListWidget;
    m_list->setFixedWidth(220);
    m_list->setFrameShape(QFrame::NoFrame);
    m_panes = new QStackedWidget;
    for (const Pane pane : allPanes) {
        m_list->addItem(title(pane));
        m_panes->addWidget(makePage(title(pane)));
    }
    const int shown = static_cast<int>(paneFor(m_settings.text(paneKey)));
    m_list->setCurrentRow(shown);
    m_panes->setCurrentIndex(shown);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        m_panes->setCurrentIndex(row);
        m_settings.setValue(paneKey, rawText(allPanes[row]));
    });

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(m_list);
    root->addWidget(m_panes, 1);
}

AppSettingsView::Pane AppSettingsView::paneFor(const QString& stored)
{
    for (const Pane pane : allPanes) {
        if (rawText(pane) == stored)
            return pane;
    }
    return Pane::general;
}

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

AppSettingsView::Pane AppSettingsView::shownPane() const
{
    return allPanes[m_panes->currentIndex()];
}

void AppSettingsView::choose(Pane pane)
{
    m_list->setCurrentRow(static_cast<int>(pane));
}
