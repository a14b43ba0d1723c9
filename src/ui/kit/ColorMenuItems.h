#pragma once

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <optional>

class QMenu;

// The colour choices of a drive's menu: a "Default Color" toggle, then the palette's two rows of
// swatches. Every choice goes to `onSelect` (no id for no colour); the items change nothing
// themselves. `selection` is read once, when the items are made.
namespace ColorMenuItems {

using OnSelect = std::function<void(const std::optional<QString>& id)>;

void addTo(QMenu& menu, const std::optional<QString>& selection, OnSelect onSelect);

} // namespace ColorMenuItems

// One swatch of a menu row: the palette's 16 pt menu image, ringed when it is the selection.
// A click closes the whole menu chain, as choosing any item does, then reports the choice.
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

private:
    void choose();

    QString m_id;
    bool m_selected;
    bool m_hovered = false;
    ColorMenuItems::OnSelect m_onSelect;
};
