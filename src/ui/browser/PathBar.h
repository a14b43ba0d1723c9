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
// (the drive's name first), kept scrolled to its end, and a spinner while a folder is listed. A
// crumb is never wider than the strip: a longer name is shortened in its middle, and the crumb
// keeps the whole name as its tooltip and accessible name.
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

    // The name a crumb stands for, whole (as its tooltip and accessible name hold it).
    static QString wholeName(const QToolButton* crumb);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    // Shortens each crumb's name to what the strip's width leaves it.
    void fitCrumbs();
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
