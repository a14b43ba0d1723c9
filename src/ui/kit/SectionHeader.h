#pragma once

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

// A header row: the title (13, semibold), the count when there is one (12, equal digits, dim),
// then the trailing content at the right end. Items are centred vertically, 8 apart. Titles are
// plain text.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit SectionHeader(const QString& title, std::optional<int> count = std::nullopt, QWidget* trailing = nullptr,
                           QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setCount(std::optional<int> count);
    // Replaces the trailing content; the header takes ownership.
    void setTrailing(QWidget* trailing);

    QLabel* titleLabel() const { return m_title; }
    QLabel* countLabel() const { return m_count; }
    QWidget* trailing() const { return m_trailing; }

private:
    QHBoxLayout* m_row;
    QLabel* m_title;
    QLabel* m_count;
    QWidget* m_trailing = nullptr;
};
