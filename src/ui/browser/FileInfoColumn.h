#pragma once

#include "catalog/Drive.h"
#include "catalog/Entry.h"

#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class AppState;
class FileThumb;
class TechButton;

// The last column of the column browser while its path ends on a file: the file's picture at
// 160, its name (three centred lines at most), kind and size, the "Information" rows (dates,
// size, drive) and, while the drive is mounted, "Show in File Manager" for the file at the mount
// point followed by the archived names; offline a caption says the index is archived. Everything
// comes from the catalog's record; nothing is read from the drive.
class FileInfoColumn : public QScrollArea {
    Q_OBJECT
public:
    // Shows a file of the mounted volume in the file manager; absolute path bytes.
    using FileShower = std::function<void(const std::string& absolutePath)>;

    FileInfoColumn(AppState& state, QWidget* parent = nullptr);
    ~FileInfoColumn() override;

    // The file is the last element of `path` (the entries below the drive's root down to it).
    // The live path is worked out here, and the button acts with it.
    void display(const Drive& drive, const std::vector<Entry>& path);
    static int widthFor(double scale);

    // What the column shows, as texts.
    QString nameText() const;
    QString kindLine() const;
    // The four rows: label and value.
    std::vector<std::pair<QString, QString>> rows() const;
    // The button while the drive is mounted, else none; the caption otherwise.
    TechButton* button() const { return m_button; }
    std::optional<QString> caption() const;
    const std::optional<std::string>& livePath() const { return m_livePath; }
    FileThumb& thumbs() const { return *m_thumbs; }

    void setFileShower(FileShower shower) { m_showFile = std::move(shower); }
    // How long the file manager has to answer the button before the desktop opens the folder
    // instead (the program's shower only).
    void setAnswerTimeout(int ms) { m_answerTimeoutMs = ms; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Content;

    void place();

    AppState& m_state;
    Content* m_content;
    FileThumb* m_thumbs;
    TechButton* m_button;
    QTimer m_ask;
    Drive m_drive;
    std::vector<Entry> m_path;
    bool m_connected = false;
    std::optional<std::string> m_livePath;
    int m_answerTimeoutMs;
    FileShower m_showFile;
};
