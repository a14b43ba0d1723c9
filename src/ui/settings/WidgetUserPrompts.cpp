#include "ui/settings/WidgetUserPrompts.h"

#include "platform/Settings.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>

WidgetUserPrompts::WidgetUserPrompts(Settings& settings, ConnectFlag::Anchor trayAnchor, NewDrivePrompt::Runner runner)
    : m_settings(settings)
    , m_flag(std::move(trayAnchor))
    , m_runner(std::move(runner))
{
}

void WidgetUserPrompts::showConnectNotice(const MountedVolume& volume, std::function<void(ConnectChoice)> callback)
{
    if (m_quitting) {
        callback(ConnectChoice::dismiss);
        return;
    }
    m_flag.show(volume, std::move(callback));
}

std::optional<DriveDetails> WidgetUserPrompts::detailsQuestion(const MountedVolume& volume)
{
    if (m_quitting)
        return std::nullopt;
    return NewDrivePrompt::askDetails(volume, m_settings.boolean(QStringLiteral("askPurchaseDate"), false),
                                      [this](QDialog& dialog) { return run(dialog); });
}

UserPrompts::PurchaseDateAnswer WidgetUserPrompts::purchaseDateQuestion(const MountedVolume& volume)
{
    if (m_quitting)
        return {};
    return NewDrivePrompt::askPurchaseDate(volume, [this](QDialog& dialog) { return run(dialog); });
}

void WidgetUserPrompts::timeMachineAlert(const QString& driveName)
{
    if (m_quitting)
        return;
    NewDrivePrompt::timeMachineNotice(driveName, [this](QDialog& dialog) { return run(dialog); });
}

int WidgetUserPrompts::run(QDialog& dialog)
{
    if (m_quitting)
        return QDialog::Rejected;
    m_open = &dialog;
    const int result = m_runner(dialog);
    m_open.clear();
    // A quit while the question was open cancels it, whatever was clicked meanwhile.
    return m_quitting ? int(QDialog::Rejected) : result;
}

void WidgetUserPrompts::setQuitting()
{
    m_quitting = true;
    m_flag.close(ConnectChoice::dismiss);
    if (m_open)
        m_open->reject();
}

std::optional<std::string> WidgetUserPrompts::folderPanel(const std::string& startFolder, const QString& acceptLabel,
                                                           const QString& message)
{
    QFileDialog dialog(nullptr, message, QFile::decodeName(QByteArray::fromStdString(startFolder)));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::ReadOnly);
    // A button's "&" marks its mnemonic: the label's own ampersand is doubled to show as one.
    dialog.setLabelText(QFileDialog::Accept, QString(acceptLabel).replace(QLatin1Char('&'), QStringLiteral("&&")));
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}
