#include "platform/Settings.h"
#include "ui/kit/AlertDialog.h"
#include "ui/settings/ConnectFlag.h"
#include "ui/settings/NewDrivePrompt.h"
#include "ui/settings/WidgetUserPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Choice = UserPrompts::ConnectChoice;

MountedVolume volume(const std::string& name = "Photos 2021")
{
    MountedVolume v;
    v.url = "/media/user/" + name;
    v.uuid = "1234-ABCD";
    v.name = name;
    v.capacity = 2'000'000'000'000;
    v.filesystem = "exfat";
    v.detectedKind = DriveKind::ssd;
    v.manufacturer = Manufacturer::samsung;
    v.suggestedIcon = IconStyle::t7;
    return v;
}

// Records every answer a notice gives.
struct Answers {
    std::vector<Choice> seen;
    ConnectFlag::Finish recorder()
    {
        return [this](Choice c) { seen.push_back(c); };
    }
};

template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

struct ButtonCase {
    const char* button;
    Choice expected;
};

TEST(ConnectFlag, EachButtonAnswersOnceAndClosesTheNotice)
{
    const ButtonCase cases[] = {{"add", Choice::add}, {"ignore", Choice::ignore}, {"notNow", Choice::dismiss}};
    for (const ButtonCase& c : cases) {
        ConnectFlag flag;
        Answers answers;
        flag.show(volume(), answers.recorder());
        QWidget* panel = flag.panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        QAbstractButton* button = child<QAbstractButton>(panel, c.button);
        button->click();
        // A second click, as during the fade, gives nothing more.
        button->click();
        EXPECT_EQ(answers.seen, std::vector<Choice>{c.expected}) << c.button;
        EXPECT_EQ(flag.panel(), nullptr);
        EXPECT_FALSE(flag.timerRunning());
    }
}

TEST(ConnectFlag, ANewNoticeDismissesTheOneOnScreen)
{
    ConnectFlag flag;
    Answers first, second;
    flag.show(volume("One"), first.recorder());
    flag.show(volume("Two"), second.recorder());
    EXPECT_EQ(first.seen, std::vector<Choice>{Choice::dismiss});
    EXPECT_TRUE(second.seen.empty());
    EXPECT_EQ(child<QLabel>(flag.panel(), "title")->text(), QStringLiteral("Add “\u2068Two\u2069” to your archive?"));
}

TEST(ConnectFlag, AHostileLabelCannotTurnTheQuestionAround)
{
    ConnectFlag flag;
    Answers answers;
    // A line break, a byte that is no UTF-8 and a right-to-left override.
    flag.show(volume("Bad\nL\xff\u202eRTL"), answers.recorder());
    const QLabel* title = child<QLabel>(flag.panel(), "title");
    // The override shows as a mark: it cannot reorder the label's own letters either.
    EXPECT_EQ(title->text(),
              QStringLiteral("Add “\u2068Bad\u21b5L\ufffd\u27e8RLO\u27e9RTL\u2069” to your archive?"));
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
}

TEST(ConnectFlag, ThePointerHoldsTheNoticeAndTheTimerDismisses)
{
    ConnectFlag flag;
    Answers answers;
    flag.show(volume(), answers.recorder());
    EXPECT_TRUE(flag.timerRunning());
    flag.hoverChanged(true);
    EXPECT_FALSE(flag.timerRunning());
    flag.hoverChanged(false);
    EXPECT_TRUE(flag.timerRunning());

    QMetaObject::invokeMethod(&flag, "expire");
    EXPECT_EQ(answers.seen, std::vector<Choice>{Choice::dismiss});
    EXPECT_EQ(flag.panel(), nullptr);
}

TEST(ConnectFlag, SubtitleIsTheDrivesSubtitleOfTheVolume)
{
    MountedVolume v = volume();
    EXPECT_EQ(FlagPanel::subtitle(v), QStringLiteral("2 TB · SSD · Samsung"));
    v.manufacturer.reset();
    v.detectedKind.reset();
    v.suggestedIcon = IconStyle::auto_;
    EXPECT_EQ(FlagPanel::subtitle(v), QStringLiteral("2 TB"));
    v.suggestedIcon = IconStyle::sd;
    EXPECT_EQ(FlagPanel::subtitle(v), QStringLiteral("2 TB · SD"));
    v.detectedKind = DriveKind::hdd;
    v.suggestedIcon = IconStyle::auto_;
    EXPECT_EQ(FlagPanel::subtitle(v), QStringLiteral("2 TB · HDD"));
}

struct PlaceCase {
    std::optional<QRect> anchor;
    QPoint expected;
};

TEST(ConnectFlag, PlacedUnderTheAnchorAndKeptInsideTheScreen)
{
    const QRect available(0, 30, 1280, 770);
    const QSize panel(360, 100);
    const PlaceCase cases[] = {
        {QRect(600, 0, 24, 24), QPoint(432, 36)},
        {std::nullopt, QPoint(1280 - 360 - 12, 36)},
        {QRect(1270, 0, 10, 24), QPoint(1280 - 360 - 8, 36)},
        {QRect(0, 0, 10, 24), QPoint(8, 36)},
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(ConnectFlag::position(c.anchor, panel, available), c.expected);
    // Wider than the screen: the right-hand bound wins.
    EXPECT_EQ(ConnectFlag::position(std::nullopt, QSize(2000, 100), available).x(), 1280 - 2000 - 8);
}

// Answers a question by doing what the test asks with the open dialog.
NewDrivePrompt::Runner answering(std::function<int(QDialog&)> how)
{
    return how;
}

TEST(NewDrivePrompt, DetailsArePreselectedAndConfirmedAsShown)
{
    QString message;
    const std::optional<DriveDetails> details = NewDrivePrompt::askDetails(volume(), false, answering([&](QDialog& d) {
        message = child<QLabel>(&d, "message")->text();
        EXPECT_EQ(d.findChild<QCheckBox*>(QStringLiteral("purchasedCheck")), nullptr);
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(message, QStringLiteral("How should “\u2068Photos 2021\u2069” appear?"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->manufacturer, Manufacturer::samsung);
    EXPECT_EQ(details->kind, DriveKind::ssd);
    EXPECT_EQ(details->icon, IconStyle::t7);
    EXPECT_EQ(details->purchasedAt, std::nullopt);

    EXPECT_EQ(NewDrivePrompt::askDetails(volume(), false, answering([](QDialog&) { return int(QDialog::Rejected); })),
              std::nullopt);
}

TEST(NewDrivePrompt, ChangingTheMakerPicksItsIconUntilTheUserPicksOne)
{
    MountedVolume v = volume();
    v.manufacturer.reset();
    v.detectedKind.reset();
    v.suggestedIcon = MountedVolume::defaultIcon(std::nullopt, std::nullopt);
    const std::optional<DriveDetails> details = NewDrivePrompt::askDetails(v, false, answering([](QDialog& d) {
        auto* maker = child<QComboBox>(&d, "maker");
        auto* kind = child<QComboBox>(&d, "kind");
        auto* icon = child<QComboBox>(&d, "icon");
        EXPECT_EQ(maker->currentText(), QStringLiteral("Unknown"));
        EXPECT_EQ(kind->currentIndex(), 1); // no detected kind reads as SSD
        const int sandisk = maker->findData(static_cast<int>(Manufacturer::sandisk));
        maker->setCurrentIndex(sandisk);
        emit maker->activated(sandisk);
        EXPECT_EQ(icon->currentIndex(), static_cast<int>(MountedVolume::defaultIcon(Manufacturer::sandisk, DriveKind::ssd).value()));
        // Once the user chose an icon, maker and type no longer move it.
        icon->setCurrentIndex(static_cast<int>(IconStyle::rugged));
        emit icon->activated(icon->currentIndex());
        kind->setCurrentIndex(0);
        emit kind->activated(0);
        EXPECT_EQ(icon->currentIndex(), static_cast<int>(IconStyle::rugged));
        return int(QDialog::Accepted);
    }));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->manufacturer, Manufacturer::sandisk);
    EXPECT_EQ(details->kind, DriveKind::hdd);
    EXPECT_EQ(details->icon, IconStyle::rugged);
}

TEST(NewDrivePrompt, ACardIconStaysWhenTheMakerChanges)
{
    MountedVolume v = volume();
    v.suggestedIcon = IconStyle::sd;
    const std::optional<DriveDetails> details = NewDrivePrompt::askDetails(v, false, answering([](QDialog& d) {
        auto* maker = child<QComboBox>(&d, "maker");
        maker->setCurrentIndex(0);
        emit maker->activated(0);
        return int(QDialog::Accepted);
    }));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->manufacturer, std::nullopt);
    EXPECT_EQ(details->icon, IconStyle::sd);
}

TEST(NewDrivePrompt, PurchaseDateCancelledConfirmedWithoutOrWithADate)
{
    const UserPrompts::PurchaseDateAnswer cancelled =
        NewDrivePrompt::askPurchaseDate(volume(), answering([](QDialog&) { return int(QDialog::Rejected); }));
    EXPECT_TRUE(cancelled.cancelled);

    const UserPrompts::PurchaseDateAnswer undated = NewDrivePrompt::askPurchaseDate(volume(), answering([](QDialog& d) {
        auto* picker = child<QDateEdit>(&d, "purchasedDate");
        EXPECT_FALSE(picker->isEnabled());
        EXPECT_EQ(picker->maximumDate(), QDate::currentDate());
        picker->setDate(QDate(2020, 5, 17)); // ignored while the box is off
        return int(QDialog::Accepted);
    }));
    EXPECT_FALSE(undated.cancelled);
    EXPECT_EQ(undated.date, std::nullopt);

    const UserPrompts::PurchaseDateAnswer dated = NewDrivePrompt::askPurchaseDate(volume(), answering([](QDialog& d) {
        child<QCheckBox>(&d, "purchasedCheck")->setChecked(true);
        auto* picker = child<QDateEdit>(&d, "purchasedDate");
        EXPECT_TRUE(picker->isEnabled());
        picker->setDate(QDate(2020, 5, 17));
        // Later than today cannot be set.
        picker->setDate(QDate::currentDate().addDays(3));
        EXPECT_EQ(picker->date(), QDate::currentDate());
        picker->setDate(QDate(2020, 5, 17));
        return int(QDialog::Accepted);
    }));
    EXPECT_FALSE(dated.cancelled);
    ASSERT_TRUE(dated.date);
    EXPECT_EQ(dated.date->secondsSince1970, static_cast<double>(QDate(2020, 5, 17).startOfDay().toSecsSinceEpoch()));
}

class WidgetPrompts : public testing::Test {
protected:
    WidgetPrompts()
        : m_settings(m_dir.filePath(QStringLiteral("settings.ini")))
    {
    }
    QTemporaryDir m_dir;
    Settings m_settings;
};

TEST_F(WidgetPrompts, TheDetailsQuestionAsksForTheDateWhenTheSettingSaysSo)
{
    m_settings.setValue(QStringLiteral("askPurchaseDate"), true);
    WidgetUserPrompts prompts(m_settings, {}, [](QDialog& d) {
        child<QCheckBox>(&d, "purchasedCheck")->setChecked(true);
        return int(QDialog::Accepted);
    });
    const std::optional<DriveDetails> details = prompts.askDetails(volume());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->purchasedAt->secondsSince1970, static_cast<double>(QDate::currentDate().startOfDay().toSecsSinceEpoch()));
}

TEST_F(WidgetPrompts, QuittingAnswersEveryPromptAsCancelledAtOnce)
{
    int questionsShown = 0;
    WidgetUserPrompts* self = nullptr;
    WidgetUserPrompts prompts(m_settings, {}, [&](QDialog&) {
        ++questionsShown;
        // The application quits while the question is open: whatever is clicked, it cancels.
        self->setQuitting();
        return int(QDialog::Accepted);
    });
    self = &prompts;

    Answers open;
    prompts.showConnectNotice(volume(), open.recorder());
    EXPECT_EQ(prompts.askDetails(volume()), std::nullopt);
    EXPECT_EQ(questionsShown, 1);
    EXPECT_EQ(open.seen, std::vector<Choice>{Choice::dismiss});

    // From now on nothing opens any more.
    Answers later;
    prompts.showConnectNotice(volume(), later.recorder());
    EXPECT_EQ(later.seen, std::vector<Choice>{Choice::dismiss});
    EXPECT_EQ(prompts.connectFlag().panel(), nullptr);
    EXPECT_EQ(prompts.askDetails(volume()), std::nullopt);
    EXPECT_TRUE(prompts.askPurchaseDate(volume()).cancelled);
    prompts.timeMachineNotice(QStringLiteral("Backup"));
    EXPECT_EQ(questionsShown, 1);
}

TEST_F(WidgetPrompts, TheFolderPanelShowsItsButtonTextAsWritten)
{
    QStringList shown;
    WidgetUserPrompts prompts(m_settings, {}, [&](QDialog& d) {
        for (const QPushButton* button : d.findChildren<QPushButton*>()) {
            // What the button shows: a lone "&" marks a mnemonic, "&&" shows as one "&".
            QString text = button->text();
            text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QStringLiteral("\x01"), QStringLiteral("&"));
            shown << text;
        }
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(prompts.chooseFolder("/", QStringLiteral("Add & Scan"), QStringLiteral("Choose the drive to add to your archive.")),
              std::nullopt);
    EXPECT_TRUE(shown.contains(QStringLiteral("Add & Scan"))) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(WidgetPrompts, TimeMachineNoticeNamesTheDriveWithOneButton)
{
    QString text;
    int buttons = 0;
    WidgetUserPrompts prompts(m_settings, {}, [&](QDialog& d) {
        for (QLabel* label : d.findChildren<QLabel*>())
            text += label->text() + QLatin1Char('|');
        buttons = int(d.findChildren<QPushButton*>().size());
        return int(QDialog::Accepted);
    });
    prompts.timeMachineNotice(QStringLiteral("Backup <b>"));
    EXPECT_TRUE(text.contains(QStringLiteral("“Backup <b>” couldn't be fully scanned"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("This drive contains a Time Machine backup. Encrypted backups can't be scanned.")));
    EXPECT_EQ(buttons, 1);
}

} // namespace

namespace {

TEST_F(WidgetPrompts, TheUnusedThumbnailsQuestionDeletesOnlyOnDelete)
{
    struct Case {
        const char* click;
        bool quit;
        bool answer;
    };
    for (const Case& c : {Case{"Delete", false, true}, Case{"Keep", false, false}, Case{"Delete", true, false}}) {
        SCOPED_TRACE(c.click);
        QString text;
        QStringList buttons;
        QString byDefault;
        WidgetUserPrompts* self = nullptr;
        WidgetUserPrompts prompts(m_settings, {}, [&](QDialog& d) {
            auto& alert = static_cast<AlertDialog&>(d);
            text = alert.message() + QLatin1Char('|') + alert.informativeText();
            for (int i = 0; i < alert.buttonCount(); ++i)
                buttons << alert.button(i)->text();
            byDefault = alert.button(alert.defaultIndex())->text();
            if (c.quit)
                self->setQuitting();
            for (int i = 0; i < alert.buttonCount(); ++i) {
                if (alert.button(i)->text() == QLatin1String(c.click))
                    alert.button(i)->click();
            }
            return 0;
        });
        self = &prompts;
        EXPECT_EQ(prompts.askDeleteUnusedThumbnails(3, 1'234'567), c.answer);
        EXPECT_EQ(text, QStringLiteral("Delete unused thumbnails?|3 thumbnail files (1.23\u00a0MB) belong to drives that are "
                                       "no longer in your archive."));
        EXPECT_TRUE(buttons.contains(QStringLiteral("Delete")) && buttons.contains(QStringLiteral("Keep")));
        EXPECT_EQ(byDefault, QStringLiteral("Delete"));
        // Once quitting, nothing more is asked.
        EXPECT_FALSE(prompts.askDeleteUnusedThumbnails(1, 1) && c.quit);
    }
}

} // namespace
