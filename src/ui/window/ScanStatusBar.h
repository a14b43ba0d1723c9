#pragma once

#include "ui/kit/Motion.h"
#include "ui/kit/TurnUpdate.h"
#include "ui/window/ScanStartStore.h"
#include "ui/window/TaskListModel.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class AppState;
class NoticeRow;
class TaskRowView;
class TaskText;

// The task list: a strip of the running scans and thumbnail jobs and of those just ended, at most
// `maxRows` rows with "+ <n> more" below, and the thumbnail engine's notice above them. With
// nothing to show it is hidden and takes no space. It follows the coordinator's signals and brings
// them on screen once per turn of the event loop: rows are kept by id (with their open, hover and
// reveal state), new ids come in, gone ids fade out; a progress report only changes texts.
class ScanStatusBar : public QWidget {
    Q_OBJECT
public:
    ScanStatusBar(AppState& state, int maxRows = 4, QWidget* parent = nullptr,
                  ScanStartStore& starts = ScanStartStore::shared());

    // The rows shown, in order (leaving ones not included).
    std::vector<TaskRowView*> rows() const;
    NoticeRow* notice() const { return m_notice; }
    // "+ <n> more", or empty.
    QString moreText() const;
    // Whether the strip shows anything (or is still going away).
    bool hasContent() const { return m_hasContent; }
    // How often the rows were placed anew (for tests: a progress report places nothing).
    int relayouts() const { return m_relayouts; }

    // Brings the coordinator's current state on screen now (otherwise queued after its signals).
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void schedule();
    void relayout();
    // The height shown now: all of it, or the part of it that has slid in.
    int shownHeight() const;
    void setPresent(bool present, const std::optional<Animation>& animation);

    AppState& m_state;
    int m_maxRows;
    TaskListModel m_model;
    // The rows in their places, leaving ones among them until they are gone.
    std::vector<QPointer<TaskRowView>> m_order;
    NoticeRow* m_notice = nullptr;
    TaskText* m_more = nullptr;
    TurnUpdate m_turn{this, [this] { refresh(); }};
    bool m_refreshing = false;
    bool m_relayoutWanted = false;
    bool m_hasContent = false;
    AnimatedReal m_presence{0};
    int m_relayouts = 0;
    int m_height = 0;
};
