#pragma once

#include "catalog/Date.h"
#include "catalog/Drive.h"
#include "ui/window/DetailViews.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class AppState;
class ColorSwatchPicker;
class DriveIconView;
class GlassTextPicker;
class NoteField;
class PurchaseDateField;
class QComboBox;
class QLabel;
class QLineEdit;
class ShortenedLabel;
class TechButton;

// The sheet in which a person edits what the archive keeps of one drive. It copies the drive's
// record when made and never follows later ones; edits stay in the form until Save hands them to
// the coordinator, which writes them in the background. Save, Cancel and Remove close it through
// `dismiss`.
class DriveSettingsView : public QWidget {
    Q_OBJECT
public:
    DriveSettingsView(AppState& state, const Drive& drive, std::function<void()> dismiss, QWidget* parent = nullptr);

    // What the main window's sheet is made with.
    static DriveSettingsFactory factory(AppState& state);

    static constexpr int sheetWidth = 520;
    static constexpr int sheetHeight = 680;

    // --- parts, for tests and screenshots ---
    QLineEdit* nameField() const { return m_name; }
    NoteField* noteField() const { return m_note; }
    QComboBox* groupPicker() const { return m_group; }
    ColorSwatchPicker* colorPicker() const { return m_color; }
    QComboBox* iconPicker() const { return m_icon; }
    GlassTextPicker* typePicker() const { return m_type; }
    QComboBox* manufacturerPicker() const { return m_manufacturer; }
    PurchaseDateField* purchaseDate() const { return m_purchase; }
    ShortenedLabel* title() const { return m_title; }
    QLabel* subtitle() const { return m_subtitle; }
    DriveIconView* icon() const { return m_iconView; }
    TechButton* removeButton() const { return m_removeButton; }
    TechButton* cancelButton() const { return m_cancelButton; }
    TechButton* saveButton() const { return m_saveButton; }
    // The value of a row of the "Drive" box by its label; null when there is no such row.
    QLabel* factValue(const QString& label) const;

    void save();
    // Asks whether to remove the drive; the answer removes it and closes the sheet.
    void confirmRemoval();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeForm();
    QWidget* makeButtons();
    QWidget* makeFacts();
    void fill();
    void showHeader();
    void fillIconPicker();
    void tintSubtitle();

    AppState& m_state;
    const Drive m_drive;
    std::function<void()> m_dismiss;

    // The edits.
    QString m_label;
    QString m_noteText;
    DriveKind m_kind;
    std::optional<Manufacturer> m_manufacturerValue;
    IconStyle m_iconStyle;
    std::optional<QString> m_colorId;
    std::optional<int64_t> m_groupId;
    std::optional<Date> m_purchasedAt;

    std::vector<std::optional<int64_t>> m_sections;
    DriveIconView* m_iconView = nullptr;
    ShortenedLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLineEdit* m_name = nullptr;
    NoteField* m_note = nullptr;
    QComboBox* m_group = nullptr;
    ColorSwatchPicker* m_color = nullptr;
    QComboBox* m_icon = nullptr;
    GlassTextPicker* m_type = nullptr;
    QComboBox* m_manufacturer = nullptr;
    PurchaseDateField* m_purchase = nullptr;
    TechButton* m_removeButton = nullptr;
    TechButton* m_cancelButton = nullptr;
    TechButton* m_saveButton = nullptr;
    std::vector<std::pair<QString, QLabel*>> m_facts;
    std::function<void()> m_iconRowHold;
};
