/*
 * Swaps one full-size child view for another, either at once or by running a QVariantAnimation
 * from 0 to 1. replace turns the current view into the leaving one and installs the new one; place
 * then puts both at each step, the new one shown by the progress and the old one by the rest.
 * Animated or not, a replacement ends in finish, which drops the leaving view and settles the
 * current one.
 */
#include "ui/window/DetailStack.h"

#include <QGraphicsOpacityEffect>

DetailStack::DetailStack(QWidget* parent) : QWidget(parent)
{
    m_progress.setStartValue(0.0);
    m_progress.setEndValue(1.0);
    connect(&m_progress, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { place(v.toReal()); });
    connect(&m_progress, &QVariantAnimation::finished, this, [this] { finish(); });
}

void DetailStack::replace(QWidget* next, Transition transition, const std::optional<Animation>& animation)
{
    // A replacement still under way ends where it was heading.
    m_progress.stop();
    // Stopping by hand emits no finished signal, so finish is called here; it also empties
    // m_leaving before the next lines fill it again.
    if (m_leaving)
        finish();
    // The old view goes out by the transition it came in with, not by the one of its successor.
    if (m_current)
        m_leaving = View{m_current, m_currentTransition};
    m_current = next;
    m_currentTransition = transition;
    if (next) {
        next->setParent(this);
        next->setGeometry(rect());
        next->show();
    }
    // With nothing to leave, as for the first view, there is no motion either.
    if (!animation || animation->durationMs <= 0 || Motion::instant() || !m_leaving) {
        finish();
        return;
    }
    // Sets the starting places before the first step of the animation.
    place(0);
    m_progress.setEasingCurve(animation->curve);
    m_progress.setDuration(animation->durationMs);
    m_progress.start();
}

void DetailStack::position(const View& view, qreal shown, const QRect& area)
{
    QWidget* widget = view.widget;
    if (!widget)
        return;
    const int width = area.width();
    switch (view.transition) {
    // At 400 wide and shown 0.25 the view is shifted 300 to the left; trailing mirrors this to the
    // right.
    case Transition::leading:
        widget->setGeometry(area.translated(int(-width * (1 - shown)), 0));
        break;
    case Transition::trailing:
        widget->setGeometry(area.translated(int(width * (1 - shown)), 0));
        break;
    case Transition::fade: {
        widget->setGeometry(area);
        // Fully shown, the view needs no effect; removing it deletes it, so a later fade creates a
        // new one.
        if (shown >= 1) {
            widget->setGraphicsEffect(nullptr);
            break;
        }
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(widget);
            widget->setGraphicsEffect(effect);
        }
        effect->setOpacity(shown);
        break;
    }
    }
}

void DetailStack::place(qreal progress)
{
    position(View{m_current, m_currentTransition}, progress, rect());
    if (m_leaving)
        position(*m_leaving, 1 - progress, rect());
}

void DetailStack::finish()
{
    // The QPointer is null if the leaving view was deleted in the meantime.
    if (m_leaving && m_leaving->widget) {
        m_leaving->widget->hide();
        // Never deleted inside a signal it may be emitting.
        m_leaving->widget->deleteLater();
    }
    m_leaving.reset();
    position(View{m_current, m_currentTransition}, 1, rect());
}

void DetailStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The offsets depend on the width, so a resize during a replacement places both views anew at
    // the progress reached.
    place(moving() ? m_progress.currentValue().toReal() : 1);
}
