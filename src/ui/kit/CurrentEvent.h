#pragma once

#include <QEvent>
#include <QObject>

#include <optional>

// The application's latest mouse or key event, kept by an event filter on the application from
// start-up until the next such event arrives: what a view asks for when it needs to know whether
// it runs because of a click. Main thread.
class CurrentEvent : public QObject {
    Q_OBJECT
public:
    struct Facts {
        QEvent::Type type = QEvent::None;
        Qt::MouseButton button = Qt::NoButton;
        bool operator==(const Facts&) const = default;
    };

    // Installs the filter on the application (once).
    static void install();
    // The latest mouse or key event, if one has arrived since the filter was installed.
    static std::optional<Facts> last();
    static bool isLeftMouseDown();
    static bool isLeftMouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
