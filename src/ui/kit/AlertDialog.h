#pragma once

#include <QDialog>
#include <QFlags>
#include <QIcon>
#include <QList>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The application's one alert: an icon (the application's unless another is given), a message in
// bold, an informative text, an optional accessory widget below them (a field, a form) and a row
// of buttons. Texts are always plain, never markup: they carry names from drives.
//
// Buttons are laid out from left to right in the order they are added, at the trailing edge. Return
// presses the default button (also while a text field has the focus), Escape the cancel button; a
// destructive button shows its title in the alert red.
//
// Two ways to run it. open(): window-modal over its parent, answering through closed(); views use
// this, never exec(), whose nested event loop would let a signal that opened the alert run again
// before it returns. exec() (through the prompts' runner): blocks, for the coordinator's questions.
// Either way, result() is Accepted when a button other than the cancel button was pressed.
class AlertDialog : public QDialog {
    Q_OBJECT
public:
    enum Role {
        normal = 0x0,
        defaultAction = 0x1, // Return
        cancel = 0x2, // Escape, and the window's close
        destructive = 0x4,
    };
    Q_DECLARE_FLAGS(Roles, Role)

    // The content's width; texts wrap within it.
    static constexpr int textWidth = 300;

    explicit AlertDialog(QWidget* parent = nullptr);

    QString message() const;
    void setMessage(const QString& message);
    QString informativeText() const;
    // Hidden while empty.
    void setInformativeText(const QString& text);
    void setIcon(const QIcon& icon);
    // Placed under the texts; the alert takes ownership. None removes the one shown.
    void setAccessory(QWidget* accessory);
    QWidget* accessory() const { return m_accessory; }

    // Adds a button and gives its index. A later default or cancel button takes the role over.
    int addButton(const QString& title, Roles roles = normal);
    int buttonCount() const { return int(m_buttons.size()); }
    QPushButton* button(int index) const { return m_buttons.value(index); }
    // -1 when none has the role.
    int defaultIndex() const { return m_default; }
    int cancelIndex() const { return m_cancel; }

    // The index of the button that closed the alert; the cancel button's after Escape or the
    // window's close (-1 when there is none), and -1 while it is open.
    int buttonIndex() const { return m_pressed; }

    // Presses the button as a click would.
    void press(int index);

    void reject() override;
    void done(int result) override;

signals:
    // The alert closed, by a button (its index) or otherwise (see buttonIndex).
    void closed(int buttonIndex);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintRoles();

    QLabel* m_icon;
    QLabel* m_message;
    QLabel* m_informative;
    QVBoxLayout* m_texts;
    QHBoxLayout* m_buttonRow;
    QWidget* m_accessory = nullptr;
    QList<QPushButton*> m_buttons;
    QList<Roles> m_roles;
    int m_default = -1;
    int m_cancel = -1;
    int m_pressed = -1;
    bool m_iconGiven = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AlertDialog::Roles)
