#pragma once

#include "ui/kit/ControlBackground.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Motion.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLineEdit;
class Scheduler;

// The search field of the toolbar row: a glass capsule 30 pt high holding a magnifying glass, a
// plain text field (the prompt as placeholder) and, while there is text, a clear button. A ring in
// the accent colour shows while the text field has the focus; the widget is the capsule grown by
// 1.5 pt on every side, room for that ring.
//
// Focus: the Find command's notification focuses the field while it is shown. Each time the field
// is shown (not on a return from minimised) it checks, at once and 0.3 s later, whether it holds
// the focus without text and without the user having clicked into it; then it gives the focus
// away through the hand-off the window supplies (the sidebar).
class GlassSearchField : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal ringRoom = FocusRing::outside;
    static constexpr int capsuleHeight = 30;

    explicit GlassSearchField(Scheduler& scheduler, QWidget* parent = nullptr);

    QString text() const;
    // The caller's text: shown, not reported.
    void setText(const QString& text);
    QString prompt() const;
    // Shown as it is, while the text is empty.
    void setPrompt(const QString& prompt);

    // Where the focus goes when the check gives it away; none leaves the window without focus.
    void setFocusHandOff(std::function<void()> handOff) { m_handOff = std::move(handOff); }

    // Whether the text field is its window's focus widget (also before the window is active).
    bool focused() const;
    // The check run after the field is shown.
    void dropFocusIfEmpty();

    QLineEdit* lineEdit() const { return m_edit; }
    QAbstractButton* clearButton() const { return m_clear; }
    // How far the focus ring has come in (0 to 1).
    qreal ringStrength() const { return m_ring.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user changed the text: typing, the clear button or Escape. Never for setText.
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A press anywhere on the capsule (the magnifier, the padding) is a press into the field: it
    // focuses the text and never reaches a window-drag area beneath.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool onCapsule(QPointF point) const;
    void layOut();
    void clearByUser();
    QRectF capsuleRect() const;

    Scheduler& m_scheduler;
    ControlBackground* m_glass;
    QLineEdit* m_edit;
    QAbstractButton* m_clear;
    AnimatedReal m_ring;
    std::function<void()> m_handOff;
    bool m_pressed = false; // a press on the capsule is held
};
