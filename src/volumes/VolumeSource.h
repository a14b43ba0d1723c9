#pragma once

#include "volumes/MountedVolume.h"

#include <QObject>

#include <vector>

// Where the volume watcher learns which volumes are mounted, and when to look again.
class VolumeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Begins watching; changed() may be emitted from now on, on this object's thread.
    virtual void start() = 0;
    // The volumes mounted now, in mount-table order.
    virtual std::vector<MountedVolume> current() = 0;

signals:
    // The volumes, or what they say about themselves, may differ from the last look.
    void changed();
};
