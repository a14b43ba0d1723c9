#include "ui/window/ContentView.h"

#include "core/AppState.h"

#include <QMessageBox>

ContentView::ContentView(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    connect(&m_state, &AppState::errorMessageChanged, this, &ContentView::showErrorMessage);
    showErrorMessage();
}

void ContentView::showErrorMessage()
{
    const std::optional<QString>& message = m_state.errorMessage();
    if (!message) {
        if (m_alert)
            m_alert->close();
        return;
    }
    // A newer message replaces the one on screen rather than stacking alerts.
    if (!m_alert) {
        m_alert = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Cairnkeeper"), QString(), QMessageBox::Ok, this);
        m_alert->setAttribute(Qt::WA_DeleteOnClose);
        // Messages carry drive names: never let them be read as markup.
        m_alert->setTextFormat(Qt::PlainText);
        m_alert->setWindowModality(Qt::WindowModal);
        connect(m_alert, &QMessageBox::finished, this, [this] {
            // The closed alert is on its way out: a message arriving now gets a new one.
            m_alert = nullptr;
            if (m_state.errorMessage())
                m_state.setErrorMessage(std::nullopt);
        });
    }
    m_alert->setText(*message);
    m_alert->open();
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every time the window comes up: connected drives catch up on thumbnails, and stores of
    // drives no longer archived are offered for deletion (once per run).
    m_state.startThumbnailsForConnectedDrives();
    m_state.deleteUnusedThumbnails();
}
