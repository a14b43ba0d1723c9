#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QLabel;

// The warning that a drive reports more space in use than its index accounts for, with a help
// button that opens the free-space help beneath it. Drawn in the warning colour.
class BlockedSpaceNote : public QWidget {
    Q_OBJECT
public:
    explicit BlockedSpaceNote(int64_t bytes, qreal fontSize, QWidget* parent = nullptr);

    void setBytes(int64_t bytes);
    int64_t bytes() const { return m_bytes; }
    // "Up to 1.00 GB of space is blocked by …".
    static QString text(int64_t bytes);

    QLabel* label() const { return m_label; }
    QAbstractButton* helpButton() const { return m_help; }
    // The open help's content (helpWidth wide), if any, and its window.
    QWidget* helpPopup() const { return m_popup; }
    QWidget* helpWindow() const { return m_window; }
    bool showsHelp() const;
    void setShowsHelp(bool show);

    static constexpr int helpWidth = 330;
    static constexpr int helpPadding = 16;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    int64_t m_bytes;
    qreal m_fontSize;
    QLabel* m_label;
    QAbstractButton* m_help;
    QPointer<QWidget> m_popup;
    QPointer<QWidget> m_window;
};
