/*
 * Asks the modal questions about a newly connected drive and turns the answers into plain values.
 * Each question builds its dialog on the stack, stacks one or two pickers in it, hands it to the
 * runner and reads the pickers once the runner has returned. The pickers hold no result of their
 * own: their accessors work it out from the state the controls were left in. A result other than
 * Accepted discards it all, so nothing here changes the drive itself.
 */
#include "ui/settings/NewDrivePrompt.h"

#include "catalog/IsolatedName.h"
#include "ui/kit/AlertDialog.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/DriveIcon.h"
#include "ui/settings/DriveAlerts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The drive as icon, message, informative text and an optional block of controls, with "Cancel"
// and "Add & Scan".
class PromptDialog : public AlertDialog {
public:
    PromptDialog(const MountedVolume& volume, const QString& message, const QString& informative)
    {
        setMessage(message);
        setInformativeText(informative);
        // The drive as detected; without a drawing the alert keeps its standard icon.
        if (const QIcon icon =
                DriveAlerts::alertIcon(volume.detectedKind.value_or(DriveKind::ssd), volume.suggestedIcon, palette());
            !icon.isNull())
            setIcon(icon);
        m_blocks = new QWidget;
        m_body = new QVBoxLayout(m_blocks);
        m_body->setContentsMargins(0, 0, 0, 0);
        m_body->setSpacing(10);
        // Handed over while still empty; addBlock fills it later through m_body.
        setAccessory(m_blocks);
        button(addButton(QObject::tr("Cancel"), AlertDialog::cancel))->setObjectName(QStringLiteral("cancel"));
        // "&&": a lone "&" would make the next letter a keyboard mnemonic.
        button(addButton(QObject::tr("Add & Scan").replace(QLatin1Char('&'), QLatin1String("&&")), AlertDialog::defaultAction))
            ->setObjectName(QStringLiteral("add"));
    }

    // The layout makes the block a child of m_blocks, so a caller creates it with new and does not
    // delete it.
    void addBlock(QWidget* block) { m_body->addWidget(block); }

private:
    QWidget* m_blocks;
    QVBoxLayout* m_body;
};

// "Purchased on:" with a day-month-year field that cannot lie in the future; editable only
// while the box is ticked.
class PurchasePicker : public QWidget {
public:
    PurchasePicker()
    {
        m_check = new QCheckBox(QObject::tr("Purchased on:"));
        m_check->setObjectName(QStringLiteral("purchasedCheck"));
        m_picker = new QDateEdit(QDate::currentDate());
        m_picker->setObjectName(QStringLiteral("purchasedDate"));
        // Day, month and year as "17.05.2020" whatever the language: a locale of its own keeps
        // the digits Latin too.
        m_picker->setLocale(QLocale(QLocale::German, QLocale::Germany));
        m_picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // A later day typed or stepped to is refused by the field, so date() needs no check of its
        // own.
        m_picker->setMaximumDate(QDate::currentDate());
        // Set by hand to match the unticked box: toggled reports changes only, not the state at
        // the start.
        m_picker->setEnabled(false);
        connect(m_check, &QCheckBox::toggled, m_picker, &QWidget::setEnabled);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(m_check);
        row->addWidget(m_picker);
        row->addStretch();
    }

    // The start of the picked day, when the box is ticked.
    std::optional<Date> date() const
    {
        // The field shows a day even while disabled, so the box alone decides whether there is a
        // date.
        if (!m_check->isChecked())
            return std::nullopt;
        // Local time, and the first moment that exists on that day, which is later than 00:00
        // where the clock change skips midnight. For example, 17.05.2020 at UTC+2 gives
        // 1589666400, which is 22:00 UTC on the 16th.
        const QDateTime start = m_picker->date().startOfDay();
        return Date{static_cast<double>(start.toSecsSinceEpoch())};
    }

private:
    QCheckBox* m_check;
    QDateEdit* m_picker;
};

// Maker, type and icon. Until the user picks an icon, a change of maker or type selects that
// pair's standard icon, unless a memory card's icon is shown.
class DetailsPicker : public QWidget {
public:
    explicit DetailsPicker(const MountedVolume& volume)
    {
        m_maker = new QComboBox;
        m_maker->setObjectName(QStringLiteral("maker"));
        // The negative tag marks "no maker" for maker(). Being added first, this item is also the
        // current one when no maker was detected.
        m_maker->addItem(QObject::tr("Unknown"), -1);
        for (const Manufacturer m : Manufacturer::allCases())
            m_maker->addItem(m.displayName(), static_cast<int>(m.value()));
        // Looked up by the stored value and not by position, because "Unknown" shifts each maker
        // down by one.
        if (volume.manufacturer)
            m_maker->setCurrentIndex(m_maker->findData(static_cast<int>(volume.manufacturer->value())));

        m_kind = new QComboBox;
        m_kind->setObjectName(QStringLiteral("kind"));
        // No data is stored with these items: kind() casts the index straight back to the enum.
        // The list must therefore run in the order of the enum's values, from 0 and without gaps.
        for (const DriveKind k : DriveKind::allCases())
            m_kind->addItem(k.displayName());
        m_kind->setCurrentIndex(static_cast<int>(volume.detectedKind.value_or(DriveKind::ssd).value()));

        m_icon = new QComboBox;
        m_icon->setObjectName(QStringLiteral("icon"));
        // Drawn as the detected kind; they stay so when Type changes.
        const DriveKind imageKind = volume.detectedKind.value_or(DriveKind::ssd);
        const Appearance appearance = appearanceOf(this);
        // As with the types, the position is the value: icon() and both setCurrentIndex calls on
        // this box rely on that order.
        for (const IconStyle s : IconStyle::allCases())
            m_icon->addItem(DriveIcon::image(imageKind, s, std::nullopt, std::nullopt, appearance), s.displayName());
        m_icon->setIconSize(QSize(int(DriveIcon::imageSize), int(DriveIcon::imageSize)));
        m_icon->setCurrentIndex(static_cast<int>(volume.suggestedIcon.value()));

        connect(m_maker, &QComboBox::activated, this, [this] { makerChanged(); });
        connect(m_kind, &QComboBox::activated, this, [this] { makerChanged(); });
        // The activated signal comes from a person's choice and not from setCurrentIndex, so
        // neither the preselection nor makerChanged() counts as a pick. Choosing the icon that is
        // already shown does count.
        connect(m_icon, &QComboBox::activated, this, [this] { m_iconTouched = true; });

        auto* rows = new QVBoxLayout(this);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        addRow(rows, QObject::tr("Manufacturer:"), m_maker);
        addRow(rows, QObject::tr("Type:"), m_kind);
        addRow(rows, QObject::tr("Icon:"), m_icon);
    }

    std::optional<Manufacturer> maker() const
    {
        // With nothing selected the data is invalid and toInt() gives 0, which would pass as a
        // maker's value; that is why the index is tested as well as the tag.
        const int tag = m_maker->currentData().toInt();
        if (m_maker->currentIndex() < 0 || tag < 0)
            return std::nullopt;
        return Manufacturer(static_cast<ManufacturerCase>(tag));
    }
    // An index of -1, for no selection, falls back to the first case.
    DriveKind kind() const { return DriveKind(static_cast<DriveKindCase>(std::max(m_kind->currentIndex(), 0))); }
    IconStyle icon() const { return IconStyle(static_cast<IconStyleCase>(std::max(m_icon->currentIndex(), 0))); }

private:
    // A label right-aligned in 100 px, then the pop-up, 220 wide.
    static void addRow(QVBoxLayout* rows, const QString& title, QComboBox* popUp)
    {
        auto* label = new QLabel(title);
        label->setFixedWidth(100);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(popUp);
        popUp->setFixedWidth(220);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(label);
        row->addWidget(popUp);
        row->addStretch();
        rows->addLayout(row);
    }

    // Also runs when the type changes, since the standard icon depends on both.
    void makerChanged()
    {
        // The card test looks at the icon shown now, so a suggested card icon stays through
        // changes of maker and type until the person picks another.
        if (m_iconTouched || icon().cardLabel())
            return;
        // Leaves m_iconTouched false, so the next change of maker or type moves the icon again.
        m_icon->setCurrentIndex(static_cast<int>(MountedVolume::defaultIcon(maker(), kind()).value()));
    }

    QComboBox* m_maker;
    QComboBox* m_kind;
    QComboBox* m_icon;
    bool m_iconTouched = false;
};

} // namespace

namespace NewDrivePrompt {

// Blocks in a nested event loop until the dialog closes.
int runModal(QDialog& dialog)
{
    return dialog.exec();
}

// Both pickers are read after the run, while the dialog that holds them still exists; their values
// are copied out before it is destroyed on return.
std::optional<DriveDetails> askDetails(const MountedVolume& volume, bool withPurchaseDate, const Runner& run)
{
    PromptDialog dialog(volume, QObject::tr("How should %1 appear?").arg(quotedName(volume.name)),
                        QObject::tr("Detected values are preselected. You can change them later in the drive's settings."));
    auto* details = new DetailsPicker(volume);
    dialog.addBlock(details);
    // Stays null when the date is not asked for, and the result below tests for that.
    PurchasePicker* purchase = nullptr;
    if (withPurchaseDate) {
        purchase = new PurchasePicker;
        dialog.addBlock(purchase);
    }
    // Compared with Accepted and not with Rejected, so that a runner closing the question with
    // another code also counts as a cancel.
    if (run(dialog) != QDialog::Accepted)
        return std::nullopt;
    // An empty purchasedAt means either that the date was not asked for or that the box was left
    // unticked; the caller cannot tell these apart from the result.
    return DriveDetails{
        .manufacturer = details->maker(),
        .kind = details->kind(),
        .icon = details->icon(),
        .purchasedAt = purchase ? purchase->date() : std::nullopt,
    };
}

UserPrompts::PurchaseDateAnswer askPurchaseDate(const MountedVolume& volume, const Runner& run)
{
    PromptDialog dialog(volume, QObject::tr("When was %1 purchased?").arg(quotedName(volume.name)),
                        QObject::tr("Used for reminders when the drive gets old. You can change it later in the drive's settings."));
    auto* purchase = new PurchasePicker;
    dialog.addBlock(purchase);
    // The default answer stands for a cancel. Confirming with the box unticked is a different
    // answer: not cancelled, and without a date.
    if (run(dialog) != QDialog::Accepted)
        return {};
    return {.cancelled = false, .date = purchase->date()};
}

void timeMachineNotice(const QString& driveName, const Runner& run)
{
    AlertDialog alert;
    alert.setMessage(QObject::tr("%1 couldn't be fully scanned").arg(QStringLiteral("“") + driveName + QStringLiteral("”")));
    alert.setInformativeText(QObject::tr("This drive contains a Time Machine backup. Encrypted backups can't be scanned."));
    // One button takes both roles, as there is nothing to decide.
    alert.addButton(QObject::tr("OK"), AlertDialog::defaultAction | AlertDialog::cancel);
    alert.setIcon(alert.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &alert));
    // The notice comes after a scan in the background: bring the application forward for it.
    alert.setWindowModality(Qt::ApplicationModal);
    // Shown before the runner takes over, because raising and activating work on a visible window.
    // The modality is set earlier still: Qt does not apply a change of it to a window already on
    // screen.
    alert.show();
    alert.raise();
    alert.activateWindow();
    // The result code is dropped, since each way of closing the notice means the same.
    run(alert);
}

} // namespace NewDrivePrompt
