#pragma once

#include "ui/browser/PreviewContent.h"
#include "ui/browser/QuickLook.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;
class TaskBoard;

// The preview window: a tool window above the main window, shown without taking the keyboard,
// with the item's title above its picture, text or icon. Content is decoded on a worker, one at a
// time: while one decodes, only the newest request waits, so stepping through many photos decodes
// the one the user stops at.
class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    // Without `tasks`, decodes on the spot.
    explicit PreviewPanel(QWidget* parent, TaskBoard* tasks);

    void showPreview(const QuickLook::Preview& preview);

    QLabel* titleLabel() const { return m_title; }
    QLabel* pictureLabel() const { return m_picture; }
    QPlainTextEdit* textView() const { return m_text; }
    bool isDecoding() const { return m_decoding; }
    // How many decodes ran to the end (tests count them).
    int decodesDone() const { return m_decoded; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startDecode(QuickLook::Preview preview);
    void showContent(const PreviewContent& content);
    int devicePixels() const;

    TaskBoard* m_tasks;
    QLabel* m_title;
    QStackedLayout* m_stack;
    QLabel* m_picture;
    QPlainTextEdit* m_text;
    bool m_decoding = false;
    std::optional<QuickLook::Preview> m_waiting;
    int m_decoded = 0;
};
