#pragma once

#include "volumes/MountedVolume.h"

#include <QObject>

#include <vector>

// Where the volume watcher learns which volumes are mounted, and when to look again.
//
// Threads: the source lives on the watcher's thread, where start() is called and changed() is
// emitted. current() is called there once, during the watcher's start, and afterwards on the
// watcher's worker thread, never twice at the same time. So current() must not touch the object's
// QObject side, and whatever it reads that the owning thread may change at the same time needs a
// lock.
class VolumeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Begins watching; changed() may be emitted from now on, on this object's thread.
    virtual void start() = 0;
    // The volumes mounted now, in mount-table order. May block while devices answer; see above
    // for the thread it runs on.
    virtual std::vector<MountedVolume> current() = 0;

signals:
    // The volumes, or what they say about themselves, may differ from the last look.
    void changed();
};
