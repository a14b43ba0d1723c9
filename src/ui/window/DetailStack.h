#pragma once

#include "ui/kit/Motion.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <vector>

// The detail column's one view, replaced as a whole. A replacement made with an animation moves
// each view by its own transition: in from its edge as it comes, out to it as it goes, or a fade.
// The views fill the stack; the stack owns them.
class DetailStack : public QWidget {
    Q_OBJECT
public:
    enum class Transition { fade, leading, trailing };

    explicit DetailStack(QWidget* parent = nullptr);

    QWidget* current() const { return m_current; }
    // Shows `next` (taking it over) and lets the current view go; with no animation at once.
    void replace(QWidget* next, Transition transition, const std::optional<Animation>& animation);
    // A replacement is under way.
    bool moving() const { return m_progress.state() == QAbstractAnimation::Running; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct View {
        QPointer<QWidget> widget;
        Transition transition = Transition::fade;
    };
    // Places both views for the progress of the replacement (0: it starts, 1: done).
    void place(qreal progress);
    void finish();
    static void position(const View& view, qreal shown, const QRect& area);

    QWidget* m_current = nullptr;
    Transition m_currentTransition = Transition::fade;
    std::optional<View> m_leaving;
    QVariantAnimation m_progress;
};
