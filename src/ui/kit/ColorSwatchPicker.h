#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class ColorSwatchButton;

// A grid of colour buttons: the no-colour button, then the palette's two rows of twelve. The
// selection is the caller's value: set with setSelection (which reports nothing), changed by a
// click (which reports the new value).
//
// Keyboard: the grid is one stop of the tab chain, entered at the selection; the arrows move the
// focus between the buttons (up and down keep the column), Return or Space choose the focused one.
// The focused button shows the kit's focus ring.
class ColorSwatchPicker : public QWidget {
    Q_OBJECT
public:
    explicit ColorSwatchPicker(QWidget* parent = nullptr);

    const std::optional<QString>& selection() const { return m_selection; }
    void setSelection(const std::optional<QString>& id);

    // The button of an id (none for no colour); null when the palette has no such swatch.
    ColorSwatchButton* button(const std::optional<QString>& id) const;

signals:
    void selectionChanged(const std::optional<QString>& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(const std::optional<QString>& id);
    // Makes `button` the grid's one tab stop.
    void rove(ColorSwatchButton* button);
    // The button `columns` and `rows` away from `from` in the grid, or none.
    ColorSwatchButton* neighbour(const ColorSwatchButton* from, int columns, int rows) const;

    std::optional<QString> m_selection;
    std::vector<ColorSwatchButton*> m_buttons;
};

// One button of the picker: an 18 pt square (a colour, or the no-colour sign) with room for the
// 22 pt selection ring around it. No bezel of its own.
class ColorSwatchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorSwatchButton(const std::optional<QString>& id, QWidget* parent = nullptr);

    const std::optional<QString>& id() const { return m_id; }
    bool ringed() const { return m_ringed; }
    void setRinged(bool ringed);

    QSize sizeHint() const override;

    static constexpr qreal square = 18;
    static constexpr qreal ringReach = 2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_id;
    bool m_ringed = false;
};
