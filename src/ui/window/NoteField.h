#pragma once

#include <QPlainTextEdit>

// The note editor's field: plain text that wraps and grows downward with it, from one line to six,
// then scrolls. Return is left to the dialog (its default button); line breaks come in only by
// pasting.
class NoteField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maxLines = 6;

    explicit NoteField(QWidget* parent = nullptr);

    // The height the field takes for its text at its width.
    int fittingHeight() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
};
