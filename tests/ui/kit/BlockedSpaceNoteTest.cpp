/*
 * Checks the wording of the blocked space note and of its help, and that the help popup opens by a
 * click and closes by a call. The note is driven through its own label, button and popup, while
 * the help's texts come from a static function and need no widget.
 */
#include "ui/kit/BlockedSpaceNote.h"
#include "ui/kit/FreeSpaceHelp.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(BlockedSpaceNote, SaysHowMuchIsBlockedAsPlainText)
{
    // One byte more than 1 GB still reads 1.00, because the text keeps two decimals.
    BlockedSpaceNote note(1'000'000'001, 10.5);
    EXPECT_EQ(note.label()->text(), "Up to 1.00 GB of space is blocked by the drive's trash, hidden or system files");
    EXPECT_EQ(note.label()->textFormat(), Qt::PlainText);
    // The existing label must follow the new amount, including the change of unit.
    note.setBytes(2'500'000'000'000);
    EXPECT_EQ(note.label()->text(), "Up to 2.50 TB of space is blocked by the drive's trash, hidden or system files");
    EXPECT_EQ(note.helpButton()->toolTip(), "How to free up this space");
}

TEST(BlockedSpaceNote, TheHelpButtonOpensAndClosesTheHelp)
{
    QWidget window;
    auto* note = new BlockedSpaceNote(5'000'000'000, 10.5, &window);
    window.show();
    EXPECT_FALSE(note->showsHelp());
    QTest::mouseClick(note->helpButton(), Qt::LeftButton);
    // Fatal on failure, because the popup is used right after.
    ASSERT_TRUE(note->showsHelp());
    QWidget* popup = note->helpPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->width(), BlockedSpaceNote::helpWidth);
    EXPECT_TRUE(popup->findChild<FreeSpaceHelp*>());
    note->setShowsHelp(false);
    // Lets events left over from closing run before the help is opened again.
    QApplication::processEvents();
    EXPECT_FALSE(note->showsHelp());
    // Opened again, it is a fresh popup.
    note->setShowsHelp(true);
    EXPECT_TRUE(note->showsHelp());
    note->setShowsHelp(false);
}

TEST(FreeSpaceHelp, ATitleAndThreeParagraphsNamingNothingOfAnotherSystem)
{
    const QStringList texts = FreeSpaceHelp::texts();
    // Guards the fixed indexes below, which go up to 3.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], "How to free up this space");
    EXPECT_TRUE(texts[1].startsWith("Files you delete from an external drive stay in a hidden trash folder"));
    EXPECT_TRUE(texts[3].contains("(on exFAT often 256 KB)"));
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains("Mac")) << text.toStdString();
        // U+2019 is the curly apostrophe; the texts use the straight one.
        EXPECT_FALSE(text.contains(QChar(0x2019))) << text.toStdString();
    }
    FreeSpaceHelp help;
    const QList<QLabel*> labels = help.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 4);
    for (const QLabel* label : labels) {
        EXPECT_TRUE(label->wordWrap());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
}

} // namespace
