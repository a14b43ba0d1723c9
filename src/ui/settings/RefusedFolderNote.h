#pragma once

#include <QLabel>
#include <QString>

class Settings;

// Says, beneath the storage box, that the folder stored under a key could not be used (the
// settings file was edited by hand: a relative path, or one holding a NUL), so the default folder
// is in use. Hidden while the stored value is usable; follows the key.
class RefusedFolderNote : public QLabel {
    Q_OBJECT
public:
    RefusedFolderNote(Settings& settings, QString key, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow();

    Settings& m_settings;
    QString m_key;
};
