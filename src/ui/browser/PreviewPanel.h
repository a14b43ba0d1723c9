#pragma once

#include "ui/browser/PreviewContent.h"
#include "ui/browser/QuickLook.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;
class ShortenedLabel;
class TaskBoard;

// The preview window: a tool window above the main window, shown without taking the keyboard,
// with the item's title above its picture, text or icon. A title longer than the panel is wide is
// cut in its middle (the extension stays); it never widens the panel. Content is decoded on a worker, one at a
// time: while one decodes, only the newest request waits, so stepping through many photos decodes
// the one the user stops at. A picture is decoded for the room the panel gives it on screen, and
// asked for again when the panel grows past that.
class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    // Without `tasks`, decodes on the spot.
    explicit PreviewPanel(QWidget* parent, TaskBoard* tasks);

    // Decodes the preview and shows it; the preview (and the file it holds open) is let go of
    // once it is drawn.
    void showPreview(QuickLook::Preview preview);
    // Lays the panel out and places it inside the screen of the window it belongs to, before it
    // is shown.
    void prepareToShow();
    // Drops a preview waiting for its decode (and the file it holds).
    void letGo();

    ShortenedLabel* titleLabel() const { return m_title; }
    QLabel* pictureLabel() const { return m_picture; }
    QPlainTextEdit* textView() const { return m_text; }
    // The room for the picture, in device pixels.
    QSize pictureArea() const;
    bool isDecoding() const { return m_decoding; }
    // How many decodes ran to the end (tests count them).
    int decodesDone() const { return m_decoded; }
    // How many times the room on screen was checked after a resize or a show, and whether a check
    // is still to come (tests wait for it rather than for a time).
    int roomChecks() const { return m_roomChecks; }
    bool roomCheckPending() const { return m_roomCheck.isActive(); }

signals:
    // Space or Escape typed in the panel.
    void closeRequested();
    // The panel grew past the size its picture was decoded for: the item is to be decoded again.
    void wantsLargerPicture();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startDecode(QuickLook::Preview preview);
    void showContent(const PreviewContent& content, QSize area);
    // Shows the decoded picture at most as large as the room there is now.
    void fitPicture();
    void checkRoom();

    TaskBoard* m_tasks;
    ShortenedLabel* m_title;
    // The room below the title, where the picture or the text stands.
    QWidget* m_stage;
    QStackedLayout* m_stack;
    QLabel* m_picture;
    QPlainTextEdit* m_text;
    QTimer m_roomCheck;
    bool m_decoding = false;
    bool m_placed = false;
    std::optional<QuickLook::Preview> m_waiting;
    // The picture shown, as decoded, and the room it was decoded for; whether it was made smaller
    // to fit that room (a larger room would show more of it).
    QImage m_image;
    QSize m_decodedArea;
    bool m_reduced = false;
    int m_decoded = 0;
    int m_roomChecks = 0;
};
