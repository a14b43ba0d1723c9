/*
 * Edits one drive's settings on copies of its values and hands them over together on save. The
 * constructor copies the values into members, builds header, form and buttons, and lets fill() put
 * the copies into the controls. From then on each control's handler updates its member, and
 * changes that show elsewhere refresh the header through showHeader() or the icon list through
 * fillIconPicker(). save() packs the members into one edit for AppState, while Cancel just drops
 * them. Saving, cancelling and a confirmed removal all end in m_dismiss(), which is left to take
 * the sheet away.
 */
#include "ui/settings/DriveSettingsView.h"

#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/DriveSettingsEdit.h"
#include "ui/kit/AlertDialog.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/ColorSwatchPicker.h"
#include "ui/kit/DateText.h"
#include "ui/kit/DriveIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GlassTextPicker.h"
#include "ui/kit/Palette.h"
#include "ui/kit/TechButton.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/PurchaseDateField.h"
#include "ui/settings/SettingsBox.h"
#include "ui/settings/SettingsRow.h"
#include "ui/kit/ShortenedLabel.h"
#include "ui/window/NoteField.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int editorWidth = 250;

QLabel* factLabel(const QString& text)
{
    auto* label = new QLabel(text);
    // The values come from the drive, so a name that contains markup must show as it is written
    // instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A style with a card label of its own decides the text, whatever the kind. Without one, hdd gives
// "HDD" and every other kind "SSD".
QString typeLabel(DriveKind kind, IconStyle style)
{
    if (const std::optional<QString> card = style.cardLabel())
        return *card;
    return kind == DriveKind::hdd ? QStringLiteral("HDD") : QStringLiteral("SSD");
}

std::optional<QString> qColorId(const std::optional<std::string>& id)
{
    return id ? std::optional<QString>(QString::fromStdString(*id)) : std::nullopt;
}

} // namespace

DriveSettingsView::DriveSettingsView(AppState& state, const Drive& drive, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_drive(drive)
    , m_dismiss(std::move(dismiss))
    , m_label(QString::fromStdString(drive.label))
    , m_noteText(QString::fromStdString(drive.note))
    , m_kind(drive.kind)
    , m_manufacturerValue(drive.manufacturer)
    , m_iconStyle(drive.iconStyle)
    , m_colorId(qColorId(drive.color))
    , m_groupId(drive.groupId)
    , m_purchasedAt(drive.purchasedAt)
{
    setObjectName(QStringLiteral("driveSettings"));
    setFixedSize(sheetWidth, sheetHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(makeForm(), 1);
    column->addWidget(makeButtons());
    // Needs all the controls, so it follows the three make calls. makeForm() has already connected
    // their handlers, which is why fill() works with signal blockers.
    fill();
    tintSubtitle();
    // The scroll area does not resize the form, so the form takes the size it needs here, once its
    // controls hold their values.
    findChild<QWidget*>(QStringLiteral("settingsForm"))->adjustSize();
    // Only the header depends on whether the drive is connected, so a mount or unmount while the
    // sheet is open leaves the edits alone.
    connect(&m_state, &AppState::mountedChanged, this, &DriveSettingsView::showHeader);
}

DriveSettingsFactory DriveSettingsView::factory(AppState& state)
{
    // Holds the state by reference, so the state must outlive the returned function. The view is
    // made without a parent: whoever calls the function takes charge of it.
    return [&state](const Drive& drive, std::function<void()> dismiss) -> QWidget* {
        return new DriveSettingsView(state, drive, std::move(dismiss));
    };
}

QWidget* DriveSettingsView::makeHeader()
{
    auto* header = new QWidget;
    m_iconView = new DriveIconView;
    m_iconView->setObjectName(QStringLiteral("driveIcon"));
    m_iconView->setIconSize(56);
    // A long label shortens at its end rather than running off the sheet's edge.
    m_title = new ShortenedLabel;
    m_title->setObjectName(QStringLiteral("driveName"));
    m_title->setFont(Theme::font(15, QFont::DemiBold));
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("driveSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(Theme::font(11));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch(1);
    auto* row = new QHBoxLayout(header);
    // The icon keeps its glow's reach as margin: the padding is measured to the icon itself.
    const int reach = int(DriveIcon::glowReach(56));
    // The min() calls keep the bottom margin and the spacing from going below zero. With a reach
    // of 10, the left and top margins are 10, the bottom is 0 and the spacing is 4, which leaves
    // the icon itself 20 from the edges and 14 from the texts.
    row->setContentsMargins(20 - reach, 20 - reach, 20, 6 - std::min(reach, 6));
    row->setSpacing(14 - std::min(reach, 14));
    row->addWidget(m_iconView, 0, Qt::AlignVCenter);
    row->addLayout(texts);
    row->addStretch(1);
    return header;
}

QWidget* DriveSettingsView::makeForm()
{
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    // Stands in for an empty label, just as showHeader() falls back to the drive's name.
    m_name->setPlaceholderText(isolatedName(m_drive.name));
    m_name->setFixedWidth(editorWidth);
    // The sheet has no default button: Return in the name saves, in the note it adds a line.
    connect(m_name, &QLineEdit::returnPressed, this, &DriveSettingsView::save);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_label = text;
        showHeader();
    });

    m_note = new NoteField(nullptr, 2, 4, true);
    m_note->setObjectName(QStringLiteral("notesField"));
    m_note->setPlaceholderText(tr("e.g. Shelf B, box 3"));
    m_note->setFixedWidth(editorWidth);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { m_noteText = m_note->toPlainText(); });

    m_group = new QComboBox;
    m_group->setObjectName(QStringLiteral("groupPicker"));
    m_group->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // `activated` reports the user's choices, not indexes set by code. The index points into
    // m_sections, which fill() stores in the same order as the items.
    connect(m_group, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && size_t(index) < m_sections.size())
            m_groupId = m_sections[size_t(index)];
    });

    m_color = new ColorSwatchPicker;
    m_color->setObjectName(QStringLiteral("colorPicker"));
    connect(m_color, &ColorSwatchPicker::selectionChanged, this, [this](const std::optional<QString>& id) {
        m_colorId = id;
        showHeader();
        fillIconPicker();
    });

    m_icon = new QComboBox;
    m_icon->setObjectName(QStringLiteral("iconPicker"));
    m_icon->setIconSize(QSize(int(DriveIcon::imageSize), int(DriveIcon::imageSize)));
    m_icon->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_icon->setMaxVisibleItems(10);
    // Items stand in the order of IconStyle::allCases(), so the row is also the style's position
    // there.
    connect(m_icon, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(IconStyle::allCases().size())) {
            m_iconStyle = IconStyle::allCases()[size_t(index)];
            showHeader();
        }
    });

    QList<GlassTextPicker::Item> kinds;
    for (const DriveKind kind : DriveKind::allCases())
        kinds.append({QString::fromLatin1(kind.rawValue()), kind.displayName()});
    m_type = new GlassTextPicker(kinds);
    m_type->setObjectName(QStringLiteral("typePicker"));
    // The id is the kind's raw value; one that matches no kind changes nothing. The icons are
    // drawn for the kind, so the picker's images are renewed as well.
    connect(m_type, &GlassTextPicker::chosen, this, [this](const QString& id) {
        if (const auto kind = DriveKind::fromRawValue(id.toStdString())) {
            m_kind = *kind;
            m_type->setSelection(id);
            showHeader();
            fillIconPicker();
        }
    });

    m_manufacturer = new QComboBox;
    m_manufacturer->setObjectName(QStringLiteral("manufacturerPicker"));
    // "Unknown" takes row 0 and stands for no manufacturer, so the makers are shifted by one: row
    // 1 is allCases()[0]. fill() adds the same 1 on the way back.
    m_manufacturer->addItem(tr("Unknown"));
    for (const Manufacturer maker : Manufacturer::allCases())
        m_manufacturer->addItem(maker.displayName());
    m_manufacturer->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_manufacturer, &QComboBox::activated, this, [this](int index) {
        m_manufacturerValue = index <= 0 ? std::nullopt
                                         : std::optional<Manufacturer>(Manufacturer::allCases()[size_t(index - 1)]);
        showHeader();
    });

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settingsForm"));
    auto* boxes = new QVBoxLayout(content);
    boxes->setContentsMargins(20, 12, 20, 12);
    boxes->setSpacing(22);
    auto* noteRow = new SettingsRow(tr("Notes"), std::nullopt, m_note);
    auto* iconRow = new SettingsRow(tr("Icon"), std::nullopt, m_icon);
    // A row's wrapped label lets the layout size it by its text alone, shorter than a control
    // taller than a line: these rows are kept as tall as their controls.
    const auto holdHeight = [](SettingsRow* row) { row->setMinimumHeight(row->control()->sizeHint().height()); };
    // The row follows the field's current height as text is typed. With noteRow as the context,
    // the connection ends when the row is deleted.
    connect(m_note, &QPlainTextEdit::textChanged, noteRow, [noteRow] { noteRow->setMinimumHeight(noteRow->control()->height()); });
    boxes->addWidget(new SettingsBox(std::nullopt, std::nullopt,
                                     {new SettingsRow(tr("Name"), std::nullopt, m_name), noteRow,
                                      new SettingsRow(tr("Group"), std::nullopt, m_group)}));
    boxes->addWidget(new SettingsBox(tr("Appearance"), std::nullopt,
                                     {new SettingsRow(tr("Color"), std::nullopt, m_color), iconRow,
                                      new SettingsRow(tr("Type"), std::nullopt, m_type),
                                      new SettingsRow(tr("Manufacturer"), std::nullopt, m_manufacturer)}));
    boxes->addWidget(makeFacts());
    boxes->addStretch(1);
    noteRow->setMinimumHeight(m_note->height());
    // The icon picker is still empty here, so its height cannot be measured yet. fillIconPicker()
    // calls this once the items are in.
    m_iconRowHold = [iconRow, holdHeight] { holdHeight(iconRow); };
    // 40 is the form's left and right margin of 20 each. The stretch at the end is an item without
    // a widget, hence the check.
    for (int i = 0; i < boxes->count(); ++i) {
        if (QWidget* box = boxes->itemAt(i)->widget())
            box->setFixedWidth(sheetWidth - 40);
    }

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form keeps the size its boxes need (a row is as tall as its control), the sheet's width.
    scroll->setWidgetResizable(false);
    boxes->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // The sheet's background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

QWidget* DriveSettingsView::makeFacts()
{
    const Drive& d = m_drive;
    QList<QWidget*> rows;
    // Adds a row and also records its label under the translated title, which is what factValue()
    // searches by.
    auto add = [&](const QString& title, QWidget* value, QLabel* label) {
        rows.append(new SettingsRow(title, std::nullopt, value));
        m_facts.emplace_back(title, label);
    };
    auto addText = [&](const QString& title, const QString& text) {
        QLabel* value = factLabel(text);
        add(title, value, value);
    };
    addText(tr("Volume name"), isolatedName(d.name));
    // A drive without a model gets no such row, whereas an empty format keeps its row and shows a
    // dash.
    if (!d.model.empty())
        addText(tr("Model"), isolatedName(d.model));
    addText(tr("Capacity"), SizeFormat::byteCount(d.capacity));
    addText(tr("Format"), d.filesystem.empty() ? QStringLiteral("—") : isolatedName(d.filesystem));
    addText(tr("Added"), DateText::abbreviated(d.addedAt));
    // Today is passed as a function on the state's clock, so the field can ask for the current day
    // rather than keep the one on which the sheet opened.
    m_purchase = new PurchaseDateField([this] { return PurchaseDateField::localDay(m_state.clock().now()); });
    connect(m_purchase, &PurchaseDateField::dateEdited, this,
            [this](const std::optional<Date>& date) { m_purchasedAt = date; });
    // Added to the rows directly, since it is an editor and not a label: factValue() does not find
    // it.
    rows.append(new SettingsRow(tr("Purchased"), std::nullopt, m_purchase));
    addText(tr("Last scan"), DateText::abbreviated(d.lastScanAt));
    QLabel* uuid = factLabel(QString::fromStdString(d.volumeUUID));
    uuid->setObjectName(QStringLiteral("volumeId"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(10);
    uuid->setFont(mono);
    // Lets the user select the identifier and copy it.
    uuid->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    add(tr("Volume ID"), uuid, uuid);
    return new SettingsBox(tr("Drive"), std::nullopt, rows);
}

QWidget* DriveSettingsView::makeButtons()
{
    auto* buttons = new QWidget;
    m_removeButton = new TechButton(tr("Remove from Archive…"));
    m_removeButton->setObjectName(QStringLiteral("removeFromArchive"));
    m_cancelButton = new TechButton(tr("Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("cancel"));
    m_saveButton = new TechButton(tr("Save"), true);
    m_saveButton->setObjectName(QStringLiteral("save"));
    // A click on a button leaves the focus in the field being edited; the Tab key still reaches
    // the buttons.
    for (TechButton* button : {m_removeButton, m_cancelButton, m_saveButton})
        button->setFocusPolicy(Qt::TabFocus);
    connect(m_removeButton, &QAbstractButton::clicked, this, &DriveSettingsView::confirmRemoval);
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { m_dismiss(); });
    connect(m_saveButton, &QAbstractButton::clicked, this, &DriveSettingsView::save);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(20, 20, 20, 20);
    row->addWidget(m_removeButton);
    row->addStretch(1);
    row->addWidget(m_cancelButton);
    row->addWidget(m_saveButton);
    return buttons;
}

void DriveSettingsView::fill()
{
    // Showing the copied values reports none of them back.
    {
        const QSignalBlocker quiet(m_name);
        m_name->setText(m_label);
    }
    {
        const QSignalBlocker quiet(m_note);
        m_note->setPlainText(m_noteText);
    }
    {
        const QSignalBlocker quiet(m_group);
        // Kept for as long as the sheet is open, so that the rows and the group picker's handler
        // go by the same list even if the state's sections change meanwhile.
        m_sections = m_state.sections();
        int current = -1;
        for (size_t i = 0; i < m_sections.size(); ++i) {
            m_group->addItem(isolatedName(m_state.sectionName(m_sections[i])));
            if (m_sections[i] == m_groupId)
                current = int(i);
        }
        // A combo box selects the first item added to it by itself, so the index is set in every
        // case. When the drive's group is not in the list, -1 clears the selection, and m_groupId
        // keeps its value until the user picks a group.
        m_group->setCurrentIndex(current);
    }
    m_color->setSelection(m_colorId);
    {
        const QSignalBlocker quiet(m_type);
        m_type->setSelection(QString::fromLatin1(m_kind.rawValue()));
    }
    {
        const QSignalBlocker quiet(m_manufacturer);
        // Row 0 is "Unknown", so a maker with value 0 is shown by row 1.
        m_manufacturer->setCurrentIndex(m_manufacturerValue ? int(m_manufacturerValue->value()) + 1 : 0);
    }
    {
        const QSignalBlocker quiet(m_purchase);
        m_purchase->setDate(m_purchasedAt);
    }
    fillIconPicker();
    showHeader();
}

// Draws every style's image for the current kind, colour and appearance, so it must run again
// whenever one of these changes. It reads the members, which the handlers therefore update before
// they call it.
void DriveSettingsView::fillIconPicker()
{
    const QSignalBlocker quiet(m_icon);
    const Appearance appearance = appearanceOf(this);
    const std::optional<QColor> tint = Palette::color(m_colorId);
    const auto styles = IconStyle::allCases();
    // The first call adds the items; later ones replace only their images, so the rows and their
    // texts stay in place.
    const bool first = m_icon->count() == 0;
    for (size_t i = 0; i < styles.size(); ++i) {
        const QIcon image = DriveIcon::image(m_kind, styles[i], m_colorId, tint, appearance);
        if (first)
            m_icon->addItem(image, styles[i].displayName());
        else
            m_icon->setItemIcon(int(i), image);
    }
    m_icon->setCurrentIndex(int(m_iconStyle.value()));
    // The row's height is renewed now that the picker has its items and can tell the size it
    // needs.
    if (m_iconRowHold)
        m_iconRowHold();
}

// Shows the edited values before they are saved: label, kind, style, colour and manufacturer come
// from the members. The capacity and the connection state come from the drive as it was passed in.
void DriveSettingsView::showHeader()
{
    m_iconView->setIcon(m_kind, m_iconStyle, Palette::color(m_colorId), m_state.isConnected(m_drive));
    m_title->setText(m_label.isEmpty() ? isolatedName(m_drive.name) : isolatedName(m_label));
    m_subtitle->setText(Drive::subtitle(m_drive.capacity, typeLabel(m_kind, m_iconStyle), m_manufacturerValue));
}

// Null when no label has that title, as with "Model" for a drive that has none.
QLabel* DriveSettingsView::factValue(const QString& label) const
{
    for (const auto& [title, value] : m_facts) {
        if (title == label)
            return value;
    }
    return nullptr;
}

void DriveSettingsView::save()
{
    DriveSettingsEdit edit;
    edit.drive = m_drive;
    // Trimmed only on saving, so that a space typed between two words is not taken away while the
    // name is being entered.
    edit.label = DriveSettingsEdit::trimmedLabel(m_label).toStdString();
    edit.note = m_noteText.toStdString();
    edit.kind = m_kind;
    edit.manufacturer = m_manufacturerValue;
    edit.iconStyle = m_iconStyle;
    edit.color = m_colorId ? std::optional<std::string>(m_colorId->toStdString()) : std::nullopt;
    edit.groupId = m_groupId;
    edit.purchasedAt = m_purchasedAt;
    // The writes run in the background; the sheet goes at once.
    m_state.saveDriveSettings(std::move(edit));
    // Comes last because the callback may delete this view; no member is used after it.
    m_dismiss();
}

void DriveSettingsView::confirmRemoval()
{
    auto* alert = new AlertDialog(this);
    alert->setObjectName(QStringLiteral("removeDriveAlert"));
    // The name the drive had when the sheet opened, whatever the field holds now.
    alert->setMessage(tr("Remove %1 from the archive?").arg(quotedName(m_drive.displayName())));
    alert->setInformativeText(tr("Its offline index is deleted from Cairnkeeper. Nothing on the drive itself is touched."));
    // Cancel first, as every alert orders its buttons. Return cancels: removing takes a deliberate
    // click.
    alert->addButton(tr("Cancel"), AlertDialog::cancel | AlertDialog::defaultAction);
    const int remove = alert->addButton(tr("Remove"), AlertDialog::destructive);
    // The answer arrives here later through the signal. Every index other than that of "Remove",
    // including one for an alert closed without a button, leaves the drive in the archive.
    connect(alert, &AlertDialog::closed, this, [this, alert, remove](int index) {
        // Deleted later, not at once, because the alert is still sending this signal.
        alert->deleteLater();
        if (index != remove)
            return;
        // Takes the drive as it was when the sheet opened; edits not yet saved are dropped.
        m_state.removeDrive(m_drive);
        m_dismiss();
    });
    alert->open();
}

void DriveSettingsView::paintEvent(QPaintEvent*)
{
    // The form and its viewport do not fill their own backgrounds, so this colour shows behind
    // them too.
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColors::current().bg.resolve(this));
}

void DriveSettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The dim colour and the icon images both depend on the appearance, so they are made anew. The
    // check skips a change that arrives while there is no subtitle yet.
    if (event->type() == QEvent::PaletteChange && m_subtitle) {
        tintSubtitle();
        fillIconPicker();
    }
}

void DriveSettingsView::tintSubtitle()
{
    // Starts from the label's own palette and replaces one role, the one a label draws its text
    // with. The palette is set on the label and not on this view, so it does not lead back into
    // changeEvent().
    QPalette dim = m_subtitle->palette();
    dim.setColor(QPalette::WindowText, ThemeColors::current().dim.resolve(this));
    m_subtitle->setPalette(dim);
}
