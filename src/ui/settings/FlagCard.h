#pragma once

#include "core/UserPrompts.h"
#include "volumes/MountedVolume.h"

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class NoticeCloseButton;
class TechButton;

// What the new-drive notice shows: the drive's icon, the question (at most two lines), the
// volume's one-line description, "Ignore" and "Add & Scan", and the round "Not Now". It is 360
// wide and as high as its content needs (at most 600). It alone is the notice's hover area. The
// volume's name is shown isolated, as plain text.
class FlagCard : public QWidget {
    Q_OBJECT
public:
    explicit FlagCard(const MountedVolume& volume, QWidget* parent = nullptr);

    // "Add “<name>” to your archive?"
    const QString& title() const { return m_title; }
    const QString& subtitle() const { return m_subtitle; }
    // The title as drawn, wrapped to the text column.
    QStringList titleLines() const;
    // Opaque windows draw the card square, with a 1 px edge in the line colour.
    void setOpaque(bool opaque);

    TechButton* ignoreButton() const { return m_ignore; }
    TechButton* addButton() const { return m_add; }
    NoticeCloseButton* closeButton() const { return m_close; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr int cardWidth = 360;
    static constexpr int maxHeight = 600;
    static constexpr qreal radius = 18;
    static constexpr qreal padding = 14;
    static constexpr qreal iconSize = 40;
    static constexpr qreal spacing = 12;

    // The column of texts and buttons, between the icon and the close button.
    static QRectF textColumn(qreal width);

signals:
    void chosen(UserPrompts::ConnectChoice choice);
    void hovered(bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Parts {
        QRectF title;
        QRectF subtitle;
        QPointF buttons;
        qreal height = 0;
    };
    Parts partsFor(qreal width) const;
    void place();

    MountedVolume m_volume;
    QString m_title;
    QString m_subtitle;
    QFont m_titleFont;
    QFont m_subtitleFont;
    TechButton* m_ignore;
    TechButton* m_add;
    NoticeCloseButton* m_close;
    bool m_opaque = false;
};
