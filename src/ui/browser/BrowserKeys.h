#pragma once

#include "ui/kit/ArrowKeys.h"

#include <QObject>
#include <QPointer>

class DriveBrowser;

// The drive browser driven from the keyboard: the arrows walk the listing and the folder chain,
// Space toggles the preview, and the sidebar hands the keyboard over and takes it back. Keys come
// from the browser's content hook.
class BrowserKeys : public QObject {
    Q_OBJECT
public:
    explicit BrowserKeys(DriveBrowser& browser, QObject* parent = nullptr);

    // True when the key was handled (the hook then consumes it).
    bool handleKey(ArrowKeys::Key key, ArrowKeys& hook);
    // In the detail layout, once the navigation under way has listed its folder, the table under
    // the hook takes the keyboard focus.
    void focusContent(ArrowKeys& hook);

private:
    bool upOrDown(ArrowKeys::Key key, ArrowKeys& hook);

    DriveBrowser& m_browser;
    QMetaObject::Connection m_waiting;
};
