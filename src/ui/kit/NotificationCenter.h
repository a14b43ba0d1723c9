#pragma once

#include <QObject>
#include <QString>

// In-process notifications by name: one side posts, any number of views observe.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& shared();

    void post(const QString& name) { emit posted(name); }

    // Posted by the Find command; the search field takes the keyboard focus.
    static const QString& focusSearch();

signals:
    void posted(const QString& name);
};
