/*
 * Lays out a label, an optional detail line and a control, with all spare width going to the
 * texts. SettingsToggle is the same row built around a switch: it keeps no state of its own but
 * asks the switch, and passes the switch's clicks on as toggled with the new state.
 */
#include "ui/settings/SettingsRow.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsText.h"
#include "ui/kit/ShortenedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

SettingsRow::SettingsRow(const QString& label, const std::optional<QString>& detail, QWidget* control, QWidget* parent)
    : QWidget(parent)
    , m_label(new ShortenedLabel(label))
    , m_control(control)
{
    m_label->setFont(Theme::font(13));
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_label);
    if (detail) {
        m_detail = new ShortenedLabel(*detail);
        m_detail->setFont(Theme::font(11));
        SettingsText::tint(m_detail, ThemeColors::current().dim, this);
        texts->addWidget(m_detail);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The texts take what the control leaves. Between them a flexible spacer of at least 12,
    // with the row's spacing of 12 on either side of it: at least 36 in all.
    row->addLayout(texts, 1);
    row->addSpacing(minimumGap);
    // With a fixed size and no stretch the control stays as large as its size hint, so a narrow
    // row squeezes the texts instead.
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(control, 0, Qt::AlignVCenter);
    // A name the control brings along is kept; otherwise a screen reader would meet a control
    // without a name, as the label is a separate widget.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(label);
}

void SettingsRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // m_detail is null in a row without a detail line, which tint() accepts.
    if (event->type() == QEvent::PaletteChange)
        SettingsText::tint(m_detail, ThemeColors::current().dim, this);
}

SettingsToggle::SettingsToggle(const QString& label, bool on, QWidget* parent)
    : SettingsRow(label, std::nullopt, new SettingsSwitch, parent)
{
    SettingsSwitch* button = switchButton();
    button->setChecked(on);
    // clicked() comes from a person (a click, Space), never from setChecked.
    connect(button, &QAbstractButton::clicked, this, &SettingsToggle::toggled);
}

SettingsSwitch* SettingsToggle::switchButton() const
{
    // The cast holds because the constructor hands a SettingsSwitch to the base, and m_control is
    // not replaced afterwards.
    return static_cast<SettingsSwitch*>(control());
}

bool SettingsToggle::isOn() const
{
    return switchButton()->isChecked();
}

void SettingsToggle::setOn(bool on)
{
    // setChecked would still emit the switch's own toggled and state signals to whoever connected
    // to it through switchButton(). The switch repaints regardless, since that needs no signal.
    const QSignalBlocker quiet(switchButton());
    switchButton()->setChecked(on);
}
