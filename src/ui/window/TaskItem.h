#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One line of an opened task row: what a figure is, and its value (may be empty).
struct TaskDetail {
    QString label;
    QString meta;

    friend bool operator==(const TaskDetail&, const TaskDetail&) = default;
};

// One link of an opened task row.
struct TaskAction {
    QString title;
    std::function<void()> run;
};

// One row of the task list: a drive's scan or thumbnail job, running, waiting or just ended.
struct TaskItem {
    class Status {
    public:
        enum class Kind { pending = 0, running = 1, done = 2, failed = 3 };

        static Status pending() { return Status(Kind::pending, std::nullopt); }
        // The fraction 0…1, or none when there is nothing to measure against.
        static Status running(std::optional<double> fraction) { return Status(Kind::running, fraction); }
        static Status done() { return Status(Kind::done, std::nullopt); }
        static Status failed() { return Status(Kind::failed, std::nullopt); }

        Kind kind() const { return m_kind; }
        // The kind as a number: the views animate when the sequence of these changes.
        int kindCode() const { return static_cast<int>(m_kind); }
        const std::optional<double>& fraction() const { return m_fraction; }

        friend bool operator==(const Status&, const Status&) = default;

    private:
        Status(Kind kind, std::optional<double> fraction) : m_kind(kind), m_fraction(fraction) { }
        Kind m_kind;
        std::optional<double> m_fraction;
    };

    // The drive's id in decimal and "-1" (scan) or "-2" (thumbnails); the views key rows by it.
    QString id;
    int step = 1;
    QString label;
    // A short figure beside the label; empty: none.
    QString amount;
    Status status = Status::pending();
    std::vector<TaskDetail> details;
    std::vector<TaskAction> actions;
    // When present, the failure pill is a button running it.
    std::function<void()> retry;
    // When present, the opened row offers "Close", running it.
    std::function<void()> dismiss;
    // Run each time the row comes into view.
    std::function<void()> onAppearOnce;
};
