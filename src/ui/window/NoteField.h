#pragma once

#include <QPlainTextEdit>

// A note's field: plain text that wraps and grows downward with it, from `fewest` lines to `most`
// (one to six unless told), then scrolls. Return is left to the dialog (its default button), so
// line breaks come in only by pasting, unless `returnAddsLine` is set (a form without a default
// button).
class NoteField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maxLines = 6;

    explicit NoteField(QWidget* parent = nullptr, int fewest = 1, int most = maxLines, bool returnAddsLine = false);

    // The height the field takes for its text at its width.
    int fittingHeight() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    int m_fewest;
    int m_most;
    bool m_returnAddsLine;
};
