#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class AppState;

// The main window's root view. It also brings the coordinator's error messages to the user: an
// alert titled "Cairnkeeper" with one "OK", which clears the message when closed.
class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(AppState& state, QWidget* parent = nullptr);

    // The alert showing the current message, if any.
    QMessageBox* errorAlert() const { return m_alert; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showErrorMessage();

    AppState& m_state;
    QPointer<QMessageBox> m_alert;
};
