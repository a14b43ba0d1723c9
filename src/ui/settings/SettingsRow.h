#pragma once

#include <QWidget>

#include <optional>

class SettingsSwitch;
class ShortenedLabel;

// One row of a settings box: the label (and an optional detail line beneath it) on the leading
// side, the control at the trailing edge at its own size. The texts take the width the control
// leaves and shorten with "…" where it is too little (at their end, unless told otherwise), so a
// long name or path never pushes the control out of the box.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    // The least room between the texts and the control.
    static constexpr int minimumGap = 36;

    // The row takes ownership of `control`. Texts are shown as plain text, "&" included.
    SettingsRow(const QString& label, const std::optional<QString>& detail, QWidget* control,
                QWidget* parent = nullptr);

    ShortenedLabel* label() const { return m_label; }
    ShortenedLabel* detail() const { return m_detail; }
    QWidget* control() const { return m_control; }

protected:
    void changeEvent(QEvent* event) override;

private:
    ShortenedLabel* m_label;
    ShortenedLabel* m_detail = nullptr;
    QWidget* m_control;
};

// A settings row whose control is a switch. Only a person's change is reported; setOn shows a
// value without reporting it.
class SettingsToggle : public SettingsRow {
    Q_OBJECT
public:
    explicit SettingsToggle(const QString& label, bool on = false, QWidget* parent = nullptr);

    SettingsSwitch* switchButton() const;
    bool isOn() const;
    void setOn(bool on);

signals:
    void toggled(bool on);
};
