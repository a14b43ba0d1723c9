#pragma once

#include "platform/WritableFolder.h"

#include <QLabel>
#include <QString>

class Settings;

// Says, beneath the storage box, that the folder stored under a key could not be used, so the
// default folder is in use, and why: the settings file was edited by hand (a relative path, or
// one holding a NUL), or the folder is no folder or cannot be written. Hidden while the stored
// value is usable; follows the key. What the disk says is handed in by whoever looked, off the GUI
// thread; a new value of the key forgets it until then.
class RefusedFolderNote : public QLabel {
    Q_OBJECT
public:
    RefusedFolderNote(Settings& settings, QString key, QWidget* parent = nullptr);

    // What the file system said of the stored folder.
    void setFolderProblem(WritableFolder::Problem problem);

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow();

    Settings& m_settings;
    QString m_key;
    WritableFolder::Problem m_problem = WritableFolder::Problem::none;
};
