/*
 * Checks the age reminder and the refused eject alert: their words, buttons, icon and the answer
 * each click gives. WidgetUserPrompts takes a function that receives each dialog in place of
 * showing it to a person, so a test reads the alert and clicks its buttons from inside that
 * function while the prompt is still waiting. Other tests build the alert or its icon directly
 * through DriveAlerts, with no prompt involved. Once setQuitting has been called, prompts are
 * expected to open nothing and an eject question answers cancel.
 */
#include "platform/Settings.h"
#include "ui/kit/AlertDialog.h"
#include "ui/settings/DriveAlerts.h"
#include "ui/settings/WidgetUserPrompts.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using EjectChoice = UserPrompts::EjectChoice;
// The alert's expected words for this cause do not contain the message; only the cause other
// quotes it.
const EjectRefusal busy{EjectRefusal::Cause::busy, QStringLiteral("Target is busy")};

class DriveAlertsTest : public testing::Test {
protected:
    DriveAlertsTest() : m_settings(m_dir.filePath(QStringLiteral("settings.ini"))) { }
    static UserPrompts::AgeReminder reminder()
    {
        // The name holds markup on purpose: the expected message shows the tags as typed, so a
        // drive's name is not taken for rich text.
        return {QStringLiteral("Archive <b>2012</b>"), 10, QDate(2012, 2, 29), DriveKind::hdd, IconStyle::myBook};
    }
    // Declared before m_settings because members are built in this order and the settings path
    // comes from the directory.
    QTemporaryDir m_dir;
    Settings m_settings;
};

TEST_F(DriveAlertsTest, TheAgeReminderNamesTheDriveItsMilestoneAndItsPurchaseDay)
{
    QString text;
    QStringList buttons;
    QSize icon;
    WidgetUserPrompts prompts(m_settings, {}, [&](QDialog& d) {
        auto& alert = static_cast<AlertDialog&>(d);
        text = alert.message() + QLatin1Char('|') + alert.informativeText();
        for (int i = 0; i < alert.buttonCount(); ++i)
            buttons << alert.button(i)->text();
        // The single button is both the default and the cancel button, so Return and Escape both
        // close the reminder.
        EXPECT_EQ(alert.defaultIndex(), 0);
        EXPECT_EQ(alert.cancelIndex(), 0);
        // The size is taken in device-independent pixels, so the check holds at any screen ratio.
        icon = alert.findChild<QLabel*>(QStringLiteral("icon"))->pixmap().deviceIndependentSize().toSize();
        return int(QDialog::Accepted);
    });
    prompts.ageReminder(reminder());
    EXPECT_EQ(text,
              QStringLiteral("“Archive <b>2012</b>” is now 10 years old|It was purchased on 29.02.2012. Drives become "
                             "less reliable with age. Make sure the files on it are also backed up on another drive."));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
    // The drive with its room around, fitted into the alert's icon square as any alert icon is.
    EXPECT_EQ(icon, QSize(64, 64));
    EXPECT_FALSE(prompts.isAsking());
}

TEST_F(DriveAlertsTest, TheReminderIconIsTheDrivesDrawingWithRoomAround)
{
    const QIcon drawn = DriveAlerts::alertIcon(DriveKind::hdd, IconStyle::myBook, QPalette());
    // One pixmap per ratio, so the drive is drawn sharp on any screen.
    ASSERT_EQ(drawn.availableSizes(), (QList<QSize>{QSize(77, 77), QSize(154, 154)}));
    // At ratio 2 the same 77 point icon must come out as 154 pixels, not as 77 pixels scaled up.
    for (const int ratio : {1, 2}) {
        const int side = 77 * ratio;
        const QImage icon = drawn.pixmap(QSize(77, 77), ratio).toImage();
        ASSERT_EQ(icon.size(), QSize(side, side));
        // Drawn in the middle; the corners stay clear.
        EXPECT_GT(qAlpha(icon.pixel(side / 2, side / 2)), 0) << side;
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << side;
        EXPECT_EQ(qAlpha(icon.pixel(side - 1, side - 1)), 0) << side;
    }
}

TEST_F(DriveAlertsTest, TheEjectAlertAnswersWithTheButtonClicked)
{
    // One way of closing the alert and the answer it must give.
    struct Case {
        const char* click; // object name; none: closed without a click
        bool quitMeanwhile;
        EjectChoice expected;
    };
    const Case cases[] = {
        {"tryAgain", false, EjectChoice::tryAgain},
        {"forceEject", false, EjectChoice::forceEject},
        {"cancel", false, EjectChoice::cancel},
        {nullptr, false, EjectChoice::cancel},
        // Quitting while it is open leaves the drive alone.
        {"forceEject", true, EjectChoice::cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click ? c.click : "closed");
        QString text;
        QStringList buttons;
        QString byDefault;
        // The function below needs the prompts object that it is itself passed to, so it goes
        // through this pointer, which is set before the first question is asked.
        WidgetUserPrompts* self = nullptr;
        WidgetUserPrompts prompts(m_settings, {}, [&](QDialog& d) {
            auto& alert = static_cast<AlertDialog&>(d);
            text = alert.message() + QLatin1Char('|') + alert.informativeText();
            for (int i = 0; i < alert.buttonCount(); ++i)
                buttons << alert.button(i)->text();
            byDefault = alert.button(alert.defaultIndex())->text();
            // Quitting comes before the click, so the last case does click Force Eject and must
            // still answer cancel.
            if (c.quitMeanwhile)
                self->setQuitting();
            // Escape presses Cancel.
            EXPECT_EQ(alert.button(alert.cancelIndex())->objectName(), QStringLiteral("cancel"));
            if (c.click)
                d.findChild<QPushButton*>(QString::fromLatin1(c.click))->click();
            // This is QDialog::Rejected for every case, yet Try Again and Force Eject must still
            // give their own answers, so the result has to come from the button clicked and not
            // from this value.
            return 0;
        });
        self = &prompts;
        EXPECT_EQ(prompts.askEjectFailed(QStringLiteral("Holiday\u202e"), busy), c.expected);
        EXPECT_EQ(text,
                  QStringLiteral("“Holiday\u202e” couldn't be ejected.|Files or apps are still using the drive. "
                                 "Close them and try again, or force the eject. Forcing it can lose unsaved "
                                 "changes in files that are open on the drive."));
        EXPECT_EQ(buttons,
                  (QStringList{QStringLiteral("Try Again"), QStringLiteral("Force Eject"), QStringLiteral("Cancel")}));
        EXPECT_EQ(byDefault, QStringLiteral("Try Again"));
        // Once quitting, nothing is asked any more.
        if (c.quitMeanwhile) {
            // Asking again would run the function above a second time and add to buttons; the
            // answer must be cancel without a new alert.
            EXPECT_EQ(prompts.askEjectFailed(QStringLiteral("Holiday"), busy), EjectChoice::cancel);
        }
    }
}

TEST_F(DriveAlertsTest, TheEjectAlertSaysTheCauseAndOffersForceOnlyWhereItHelps)
{
    using Cause = EjectRefusal::Cause;
    // A refusal with the explanation and the buttons its alert must show.
    struct Case {
        EjectRefusal refusal;
        QString informative;
        QStringList buttons;
    };
    const QStringList withoutForce{QStringLiteral("Try Again"), QStringLiteral("Cancel")};
    const Case cases[] = {
        {{Cause::noService, QStringLiteral("no system bus")},
         QStringLiteral("The system's disk service (UDisks) isn't available, so no app can eject the drive. Start the "
                        "service, or unmount the drive as an administrator before unplugging it."),
         withoutForce},
        {{Cause::notAuthorized, QStringLiteral("Not authorized to perform operation")},
         QStringLiteral("The system didn't allow your account to eject the drive. Ask an administrator for the right "
                        "to eject drives."),
         withoutForce},
        {busy,
         QStringLiteral("Files or apps are still using the drive. Close them and try again, or force the eject. "
                        "Forcing it can lose unsaved changes in files that are open on the drive."),
         {QStringLiteral("Try Again"), QStringLiteral("Force Eject"), QStringLiteral("Cancel")}},
        {{Cause::other, QStringLiteral("Error unmounting /dev/sdb1: bad superblock")},
         QStringLiteral("The system's disk service reported: Error unmounting /dev/sdb1: bad superblock"),
         withoutForce},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.message.toStdString());
        // The alert is built but never run, so its words and buttons can be read without answering
        // it.
        const auto alert = DriveAlerts::ejectFailedAlert(QStringLiteral("Holiday"), c.refusal);
        EXPECT_EQ(alert->message(), QStringLiteral("“Holiday” couldn't be ejected."));
        EXPECT_EQ(alert->informativeText(), c.informative);
        QStringList buttons;
        for (int i = 0; i < alert->buttonCount(); ++i)
            buttons << alert->button(i)->text();
        EXPECT_EQ(buttons, c.buttons);
        // Try Again is the default for every cause, including busy, so Return never forces an
        // eject.
        EXPECT_EQ(alert->button(alert->defaultIndex())->objectName(), QStringLiteral("tryAgain"));
        // Without Force Eject, the last button still cancels.
        EXPECT_EQ(alert->button(alert->cancelIndex())->objectName(), QStringLiteral("cancel"));
    }
    // Cancel in the shorter alert is not taken for Force Eject.
    WidgetUserPrompts prompts(m_settings, {}, [&](QDialog& d) {
        // Cancel is at index 1 here, the place Force Eject has in the alert with three buttons. An
        // answer worked out from the position alone would force the eject.
        d.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        return 0;
    });
    EXPECT_EQ(prompts.askEjectFailed(QStringLiteral("Holiday"), cases[1].refusal), EjectChoice::cancel);
}

TEST_F(DriveAlertsTest, NeitherAlertOpensOnceQuitting)
{
    // Counts the dialogs that reach the function; after setQuitting neither the reminder nor the
    // eject question may add to it.
    int shown = 0;
    WidgetUserPrompts prompts(m_settings, {}, [&](QDialog&) {
        ++shown;
        return int(QDialog::Accepted);
    });
    prompts.setQuitting();
    prompts.ageReminder(reminder());
    EXPECT_EQ(prompts.askEjectFailed(QStringLiteral("Holiday"), busy), EjectChoice::cancel);
    EXPECT_EQ(shown, 0);
}

} // namespace
