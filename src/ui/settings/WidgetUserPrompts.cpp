/*
 * Puts the application's questions and notices on screen as dialogs and turns what the user does
 * into plain answers for the caller. The question methods pass a small lambda around run() to the
 * code that builds the dialog, so dialogs opened that way, like the alert of ask() and the folder
 * panel, go through one place that remembers the open dialog and calls the injected runner. The
 * connect notice takes another path: it is handed to the flag and answers later through its
 * callback. setQuitting() sets a flag that is read both before a dialog opens and after it closes.
 */
#include "ui/settings/WidgetUserPrompts.h"

#include "catalog/SizeFormat.h"
#include "platform/Settings.h"
#include "ui/kit/AlertDialog.h"

#include "ui/settings/DriveAlerts.h"

#include <QLocale>
#include <QPushButton>

#include <QDialog>
#include <QFile>
#include <QFileDialog>

// `settings` is kept by reference and read when a question is asked, so it must outlive this
// object.
WidgetUserPrompts::WidgetUserPrompts(Settings& settings, ConnectFlag::Anchor trayAnchor, NewDrivePrompt::Runner runner,
                                     Scheduler* scheduler)
    : m_settings(settings)
    , m_flag(std::move(trayAnchor), scheduler)
    , m_runner(std::move(runner))
{
}

void WidgetUserPrompts::showConnectNotice(const MountedVolume& volume, std::function<void(ConnectChoice)> callback)
{
    // While quitting, the callback runs before this method returns; a caller must be ready for an
    // answer that arrives inside its own call.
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
    // The setting is read at the moment of asking, so a change applies to the next new drive;
    // without a stored value the purchase date is not asked for.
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

void WidgetUserPrompts::ageAlert(const AgeReminder& reminder)
{
    if (m_quitting)
        return;
    DriveAlerts::ageReminder(reminder, [this](QDialog& dialog) { return run(dialog); });
}

UserPrompts::EjectChoice WidgetUserPrompts::ejectFailedQuestion(const QString& driveName, const EjectRefusal& refusal)
{
    if (m_quitting)
        return EjectChoice::cancel;
    // The answer is stored first because m_quitting has to be read after the alert has closed; it
    // may have changed while the alert was open.
    const EjectChoice choice =
        DriveAlerts::ejectFailed(driveName, refusal, [this](QDialog& dialog) { return run(dialog); });
    // A quit while the alert was open leaves the drive alone, whatever was clicked.
    return m_quitting ? EjectChoice::cancel : choice;
}

bool WidgetUserPrompts::unusedThumbnailsQuestion(int count, int64_t bytes)
{
    if (m_quitting)
        return false;
    // The alert stays owned here because its default index is read after ask() returns. A close
    // without a button gives -1, which does not match the index of "Delete", so the files stay.
    std::unique_ptr<AlertDialog> alert = unusedThumbnailsAlert(count, bytes);
    // A quit while the question was open keeps the files.
    return ask(*alert) == alert->defaultIndex();
}

std::unique_ptr<AlertDialog> WidgetUserPrompts::unusedThumbnailsAlert(int count, int64_t bytes)
{
    // The application's icon: a question about files, no warning.
    auto alert = std::make_unique<AlertDialog>();
    alert->setMessage(QObject::tr("Delete unused thumbnails?"));
    // Both values go into one arg() call, which fills %1 and %2 in a single pass; text inserted
    // for %1 is not searched for further markers. The count follows the user's locale, so 1234
    // reads "1,234" in US English.
    alert->setInformativeText(QObject::tr("%1 thumbnail files (%2) belong to drives that are no longer in your archive.")
                                  .arg(QLocale().toString(count),
                                       // A size never breaks between its number and its unit.
                                       SizeFormat::short_(bytes, 2).replace(QLatin1Char(' '), QChar(0x00A0))));
    alert->addButton(QObject::tr("Keep"), AlertDialog::cancel);
    alert->addButton(QObject::tr("Delete"), AlertDialog::defaultAction);
    return alert;
}

int WidgetUserPrompts::ask(AlertDialog& alert)
{
    // Tested here as well as in run(), because run() reports a dialog result while this method
    // must report a button index, and -1 is the value for no button.
    if (m_quitting)
        return -1;
    run(alert);
    return m_quitting ? -1 : alert.buttonIndex();
}

int WidgetUserPrompts::run(QDialog& dialog)
{
    if (m_quitting)
        return QDialog::Rejected;
    // Remembered only while the runner is busy, so that setQuitting() can reach the dialog. The
    // caller keeps ownership; the QPointer turns null by itself if the dialog is destroyed early.
    m_open = &dialog;
    const int result = m_runner(dialog);
    m_open.clear();
    // A quit while the question was open cancels it, whatever was clicked meanwhile.
    return m_quitting ? int(QDialog::Rejected) : result;
}

void WidgetUserPrompts::setQuitting()
{
    // Set before anything is closed: a prompt asked for while the flag or the dialog closes is
    // then answered at once instead of opening, and run() sees the quit when its runner returns.
    m_quitting = true;
    m_flag.close(ConnectChoice::dismiss);
    if (m_open)
        m_open->reject();
}

std::optional<std::string> WidgetUserPrompts::folderPanel(const std::string& startFolder, const QString& acceptLabel,
                                                           const QString& message)
{
    // Paths are byte strings outside Qt: decodeName() and, on return, encodeName() convert with
    // the same file name encoding in both directions.
    QFileDialog dialog(nullptr, message, QFile::decodeName(QByteArray::fromStdString(startFolder)));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::ReadOnly);
    // A button's "&" marks its mnemonic: the label's own ampersand is doubled to show as one.
    dialog.setLabelText(QFileDialog::Accept, QString(acceptLabel).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The dialog must run before its selection is read, and the left side of the || guarantees
    // that. An accepted dialog with no selection counts as cancelled, which also keeps
    // constFirst() off an empty list.
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}
