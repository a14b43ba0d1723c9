#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class DriveBrowser;
class QHBoxLayout;
class QScrollArea;
class QToolButton;
class Spinner;

// The row above the browser's content: the back button, then one breadcrumb per open folder
// (the drive's name first), kept scrolled to its end, and a spinner while a folder is listed.
class PathBar : public QWidget {
    Q_OBJECT
public:
    explicit PathBar(DriveBrowser& browser, QWidget* parent = nullptr);

    QToolButton* backButton() const { return m_back; }
    // The breadcrumbs, root first.
    std::vector<QToolButton*> crumbs() const;
    QScrollArea* crumbArea() const { return m_area; }
    Spinner* spinner() const { return m_spinner; }

    // Shown after a listing has taken this long.
    static constexpr int spinnerDelayMs = 150;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    // A crumb's height when there is none to measure.
    int crumbHeight() const;

    DriveBrowser& m_browser;
    QToolButton* m_back;
    QScrollArea* m_area;
    QWidget* m_row;
    QHBoxLayout* m_crumbs;
    Spinner* m_spinner;
    bool m_rebuilding = false;
};
