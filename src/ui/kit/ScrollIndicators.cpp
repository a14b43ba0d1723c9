/*
 * Turns off scroll bars below a chosen root by watching the whole application's events. hideWithin
 * creates a filter owned by the root, which checks each scroll area as it is polished. keep leaves
 * its mark as a dynamic property on the area, read only at that moment, so marking an area after
 * its polish does not bring its bars back.
 */
#include "ui/kit/ScrollIndicators.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace {

constexpr const char* keptProperty = "ck_keepsScrollIndicators";

// Sees each widget as it is polished (once, before its first showing).
class Hider : public QObject {
public:
    explicit Hider(QWidget* root) : QObject(root), m_root(root) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Polish || !watched->isWidgetType())
            return false;
        auto* area = qobject_cast<QAbstractScrollArea*>(watched);
        if (area && m_root && m_root->isAncestorOf(area) && !ScrollIndicators::kept(area)) {
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        // Never consumes the event, so the widget still gets its own polish.
        return false;
    }

private:
    QPointer<QWidget> m_root;
};

} // namespace

namespace ScrollIndicators {

void keep(QAbstractScrollArea* area)
{
    area->setProperty(keptProperty, true);
}

bool kept(const QAbstractScrollArea* area)
{
    return area->property(keptProperty).toBool();
}

void hideWithin(QWidget* root)
{
    new Hider(root);
}

} // namespace ScrollIndicators
