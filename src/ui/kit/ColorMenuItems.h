#pragma once

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <optional>

class QMenu;

// The colour choices of a drive's menu: a "Default Color" toggle (ticked with a bare check mark, as
// menus tick their items), then the palette's two rows of swatches. Every choice goes to
// `onSelect` (no id for no colour); the items change nothing themselves. `selection` is read once,
// when the items are made.
//
// Keyboard: the menu's Up and Down reach a row and focus its swatch in the column last used (at
// first the selection's); Left and Right move along the row, Return or Space choose.
namespace ColorMenuItems {

using OnSelect = std::function<void(const std::optional<QString>& id)>;

void addTo(QMenu& menu, const std::optional<QString>& selection, OnSelect onSelect);

} // namespace ColorMenuItems

// One swatch of a menu row: the palette's 16 pt menu image, ringed when it is the selection.
// A click, Return or Space closes the whole menu chain, as choosing any item does, then reports
// the choice. It takes the keyboard focus; its row draws the focus ring around it.
class ColorMenuSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColorMenuSwatch(const QString& id, bool selected, ColorMenuItems::OnSelect onSelect, QWidget* parent = nullptr);

    const QString& id() const { return m_id; }
    bool ringed() const { return m_selected; }
    // The image drawn, for the appearance of the widget's palette.
    QIcon image() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void choose();

    QString m_id;
    bool m_selected;
    bool m_hovered = false;
    ColorMenuItems::OnSelect m_onSelect;
};
