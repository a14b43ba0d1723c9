/*
 * Builds the alerts for an ageing drive and for a refused eject, brings them to the front and
 * turns the closing button into an answer. ageReminderAlert() and ejectFailedAlert() only build an
 * alert and give it to the caller; ageReminder() and ejectFailed() also show it and pass it to the
 * runner. The eject answer travels by button name: ejectFailedAlert() sets the names and
 * ejectChoice() reads them, so both must use the same ones.
 */
#include "ui/settings/DriveAlerts.h"

#include "core/EjectRefusalText.h"
#include "ui/kit/AlertDialog.h"
#include "ui/kit/DriveIcon.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

namespace {

QString quoted(const QString& name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

// An alert about work in the background: the application comes forward for it.
void bringForward(AlertDialog& alert)
{
    // Set before show(), because Qt applies a changed modality only when a window is next shown.
    alert.setWindowModality(Qt::ApplicationModal);
    alert.show();
    alert.raise();
    alert.activateWindow();
}

} // namespace

namespace DriveAlerts {

QIcon alertIcon(DriveKind kind, IconStyle style, const QPalette& palette)
{
    constexpr qreal size = 64;
    constexpr qreal margin = 6.4;
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        // Rounded up so that the margin is not cut: 76.8 points become 77 pixels at ratio 1 and
        // 154 at ratio 2.
        const int pixels = int(std::ceil((size + 2 * margin) * ratio));
        QPixmap pixmap(pixels, pixels);
        if (pixmap.isNull())
            return {};
        // Set before the painter starts, so that it works in points and the same rectangle serves
        // both pixmaps.
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // No tint: the alert is about the drive's kind, not the colour it was given.
        DriveIcon::paint(painter, QRectF(margin, margin, size, size), kind, style, std::nullopt, true, palette);
        // Ended first, so that the pixmap is no longer being painted on when the icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

std::unique_ptr<AlertDialog> ageReminderAlert(const UserPrompts::AgeReminder& reminder)
{
    auto alert = std::make_unique<AlertDialog>();
    alert->setMessage(
        QObject::tr("%1 is now %2 years old").arg(quoted(reminder.driveName), QString::number(reminder.milestone)));
    alert->setInformativeText(QObject::tr("It was purchased on %1. Drives become less reliable with age. Make sure the "
                                          "files on it are also backed up on another drive.")
                                  .arg(reminder.purchasedOn.toString(QStringLiteral("dd.MM.yyyy"))));
    if (const QIcon icon = alertIcon(reminder.kind, reminder.iconStyle, alert->palette()); !icon.isNull())
        alert->setIcon(icon);
    alert->addButton(QObject::tr("OK"), AlertDialog::defaultAction | AlertDialog::cancel);
    return alert;
}

void ageReminder(const UserPrompts::AgeReminder& reminder, const NewDrivePrompt::Runner& run)
{
    const std::unique_ptr<AlertDialog> alert = ageReminderAlert(reminder);
    bringForward(*alert);
    // The alert is destroyed when this function returns, so the runner must be done with it by
    // then.
    run(*alert);
}

std::unique_ptr<AlertDialog> ejectFailedAlert(const QString& driveName, const EjectRefusal& refusal)
{
    auto alert = std::make_unique<AlertDialog>();
    alert->setMessage(QObject::tr("%1 couldn't be ejected.").arg(quoted(driveName)));
    // Forcing overrides programs that hold files open; it cannot replace a missing disk service
    // or an authorisation the system refused.
    const bool forcingHelps = refusal.cause == EjectRefusal::Cause::busy;
    QString informative = ejectRefusalReason(refusal);
    if (forcingHelps)
        informative += QLatin1Char(' ') +
            QObject::tr("Close them and try again, or force the eject. Forcing it can "
                        "lose unsaved changes in files that are open on the drive.");
    alert->setInformativeText(informative);
    // Names the button for ejectChoice(). The text is translated and Cancel's position depends on
    // whether Force Eject is there, so neither could identify the answer.
    const auto add = [&](const QString& text, AlertDialog::Role role, const char* name) {
        alert->button(alert->addButton(text, role))->setObjectName(QLatin1String(name));
    };
    add(QObject::tr("Try Again"), AlertDialog::defaultAction, "tryAgain");
    if (forcingHelps)
        add(QObject::tr("Force Eject"), AlertDialog::destructive, "forceEject");
    add(QObject::tr("Cancel"), AlertDialog::cancel, "cancel");
    return alert;
}

UserPrompts::EjectChoice ejectChoice(const AlertDialog& alert)
{
    // An index outside the buttons means that none of them closed the alert.
    const int index = alert.buttonIndex();
    if (index < 0 || index >= alert.buttonCount())
        return UserPrompts::EjectChoice::cancel;
    const QString name = alert.button(index)->objectName();
    if (name == QLatin1String("tryAgain"))
        return UserPrompts::EjectChoice::tryAgain;
    if (name == QLatin1String("forceEject"))
        return UserPrompts::EjectChoice::forceEject;
    return UserPrompts::EjectChoice::cancel;
}

UserPrompts::EjectChoice ejectFailed(const QString& driveName, const EjectRefusal& refusal,
                                     const NewDrivePrompt::Runner& run)
{
    const std::unique_ptr<AlertDialog> alert = ejectFailedAlert(driveName, refusal);
    bringForward(*alert);
    run(*alert);
    // Read after the runner returns, when the alert knows which button closed it.
    return ejectChoice(*alert);
}

} // namespace DriveAlerts
