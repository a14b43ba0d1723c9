#include "ui/kit/AlertDialog.h"

#include "support/TwiceThePixels.h"
#include "ui/kit/ThemeColors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
    const QColor red = Theme::systemRed().resolve(f.alert->palette());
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

// The ink of a one-line text below its baseline, in rows of device pixels: each row's count of
// pixels unlike the image's top-left corner (the background), up to the last row with ink.
std::vector<int> inkBelowBaseline(const QImage& image, int baseline)
{
    const QColor back = image.pixelColor(0, 0);
    std::vector<int> rows;
    for (int y = baseline; y < image.height(); ++y) {
        int ink = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ink += std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                       std::abs(c.blue() - back.blue()) > 60;
        }
        rows.push_back(ink);
    }
    while (!rows.empty() && rows.back() == 0)
        rows.pop_back();
    return rows;
}

// The last line of either text keeps its underscores: the label is as tall as the ink below the
// baseline needs, not only the line spacing. A name in a sentence is isolated, and the isolate's
// marks come from a fallback font with its own ascent. Checked at this process's pixel ratio, and
// at twice it in a second run of this test with the display scaled.
TEST(AlertDialog, TheLastLineKeepsWhatHangsBelowItsBaseline)
{
    const QString text = QStringLiteral("A_B \u2068A_B\u2069");
    for (const char* name : {"message", "informative"}) {
        Fixture f;
        f.alert->setMessage(text);
        f.alert->setInformativeText(text);
        f.alert->open();
        auto* label = f.alert->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        const qreal ratio = label->devicePixelRatioF();
        const int baseline = int(std::ceil(QFontMetricsF(label->font()).ascent() * ratio));

        // The same text drawn as the label draws it, with room to spare below.
        QImage room((QSizeF(label->width(), label->height() * 3) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        room.setDevicePixelRatio(ratio);
        room.fill(label->palette().color(QPalette::Window));
        {
            QPainter painter(&room);
            painter.setPen(label->palette().color(label->foregroundRole()));
            QTextLayout layout(text, label->font());
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(label->width());
            line.setPosition(QPointF(0, 0));
            layout.endLayout();
            layout.draw(&painter, QPointF(0, 0));
        }
        const std::vector<int> wanted = inkBelowBaseline(room, baseline);
        ASSERT_FALSE(wanted.empty()) << name << " @" << ratio;
        const QImage shown = label->grab().toImage();
        EXPECT_EQ(inkBelowBaseline(shown, baseline), wanted) << name << " @" << ratio;
    }

    if (!atTwiceThePixels()) {
        EXPECT_TRUE(passesAtTwiceThePixels(QStringLiteral("AlertDialog.TheLastLineKeepsWhatHangsBelowItsBaseline")));
    }
}

} // namespace
