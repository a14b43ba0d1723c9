#include "ui/kit/AlertDialog.h"

#include "ui/kit/ThemeColors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// "Cancel" (cancel), "Keep" (plain), "Delete" (default, destructive), opened over a window.
struct Fixture {
    QWidget window;
    AlertDialog* alert = new AlertDialog(&window);
    Fixture()
    {
        window.resize(400, 300);
        window.show();
        alert->setMessage(QStringLiteral("Delete “<b>Photos</b>”?"));
        alert->setInformativeText(QStringLiteral("It can't be undone."));
        alert->addButton(QStringLiteral("Cancel"), AlertDialog::cancel);
        alert->addButton(QStringLiteral("Keep"));
        alert->addButton(QStringLiteral("Delete"), AlertDialog::defaultAction | AlertDialog::destructive);
    }
};

struct KeyCase {
    const char* what;
    Qt::Key key;
    bool fieldFocused;
    int expected;
    int resultCode;
};

TEST(AlertDialog, ReturnPressesTheDefaultAndEscapeTheCancelButton)
{
    const KeyCase cases[] = {
        {"Return", Qt::Key_Return, false, 2, QDialog::Accepted},
        {"Enter", Qt::Key_Enter, false, 2, QDialog::Accepted},
        {"Return in a field", Qt::Key_Return, true, 2, QDialog::Accepted},
        {"Escape", Qt::Key_Escape, false, 0, QDialog::Rejected},
        {"Escape in a field", Qt::Key_Escape, true, 0, QDialog::Rejected},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        auto* field = new QLineEdit;
        auto* accessory = new QWidget;
        (new QVBoxLayout(accessory))->addWidget(field);
        if (c.fieldFocused)
            accessory->setFocusProxy(field);
        f.alert->setAccessory(accessory);
        QSignalSpy closed(f.alert, &AlertDialog::closed);
        f.alert->open();
        ASSERT_TRUE(f.alert->isVisible());
        // Whichever button holds the focus, Return is the default button's.
        if (!c.fieldFocused)
            f.alert->button(1)->setFocus();
        QWidget* target = c.fieldFocused ? static_cast<QWidget*>(field) : f.alert->button(1);
        EXPECT_EQ(f.alert->focusWidget(), target);
        QTest::keyClick(target, c.key);
        EXPECT_FALSE(f.alert->isVisible());
        ASSERT_EQ(closed.size(), 1);
        EXPECT_EQ(closed.at(0).at(0).toInt(), c.expected);
        EXPECT_EQ(f.alert->buttonIndex(), c.expected);
        EXPECT_EQ(f.alert->result(), c.resultCode);
    }
}

TEST(AlertDialog, AClickGivesTheButtonsIndexAndClosingWithoutOneGivesNone)
{
    Fixture f;
    QSignalSpy closed(f.alert, &AlertDialog::closed);
    f.alert->open();
    QTest::mouseClick(f.alert->button(1), Qt::LeftButton);
    EXPECT_EQ(closed.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(f.alert->result(), QDialog::Accepted);

    // Opened again, it starts without an answer; Escape without a cancel button gives none.
    AlertDialog plain(&f.window);
    plain.addButton(QStringLiteral("OK"), AlertDialog::defaultAction);
    QSignalSpy plainClosed(&plain, &AlertDialog::closed);
    plain.open();
    EXPECT_EQ(plain.buttonIndex(), -1);
    QTest::keyClick(&plain, Qt::Key_Escape);
    EXPECT_EQ(plainClosed.takeFirst().at(0).toInt(), -1);
    EXPECT_EQ(plain.result(), QDialog::Rejected);
}

TEST(AlertDialog, TextsArePlainTheDestructiveButtonRedAndTheIconTheApplications)
{
    Fixture f;
    f.alert->open();
    auto* message = f.alert->findChild<QLabel*>(QStringLiteral("message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_TRUE(message->font().bold());
    EXPECT_EQ(f.alert->message(), QStringLiteral("Delete “<b>Photos</b>”?"));
    EXPECT_EQ(f.alert->informativeText(), QStringLiteral("It can't be undone."));
    EXPECT_EQ(f.alert->windowTitle(), QStringLiteral("Cairnkeeper"));
    EXPECT_EQ(f.alert->windowModality(), Qt::WindowModal);

    EXPECT_EQ(f.alert->defaultIndex(), 2);
    EXPECT_EQ(f.alert->cancelIndex(), 0);
    EXPECT_TRUE(f.alert->button(2)->isDefault());
    EXPECT_FALSE(f.alert->button(0)->isDefault());
    const QColor red = Theme::alertRed().resolve(f.alert->palette());
    EXPECT_EQ(f.alert->button(2)->palette().color(QPalette::ButtonText), red);
    EXPECT_NE(f.alert->button(1)->palette().color(QPalette::ButtonText), red);
    // Buttons stand in the order they were added, left to right.
    EXPECT_LT(f.alert->button(0)->x(), f.alert->button(1)->x());
    EXPECT_LT(f.alert->button(1)->x(), f.alert->button(2)->x());

    auto* icon = f.alert->findChild<QLabel*>(QStringLiteral("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
}

TEST(AlertDialog, ALongTextWrapsInsideWordsAndScrollsBeyondItsLimit)
{
    Fixture f;
    const QString path = QStringLiteral("/media/user/") + QString(200, QLatin1Char('x'));
    f.alert->setInformativeText(path);
    f.alert->open();
    auto* informative = f.alert->findChild<QLabel*>(QStringLiteral("informative"));
    ASSERT_NE(informative, nullptr);
    EXPECT_LE(informative->width(), AlertDialog::textWidth);
    EXPECT_GT(informative->height(), 2 * informative->fontMetrics().lineSpacing());

    QStringList many;
    for (int i = 0; i < 400; ++i)
        many << QStringLiteral("word");
    f.alert->setInformativeText(many.join(QLatin1Char(' ')));
    f.alert->adjustSize();
    EXPECT_LT(f.alert->height(), 600);
}

} // namespace
