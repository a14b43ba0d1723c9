#pragma once

#include <QWidget>

class QLabel;

// What stands in place of the results when a search found nothing: a large magnifying glass and
// a title naming the query, centred in the space left.
class SearchEmptyView final : public QWidget {
    Q_OBJECT
public:
    explicit SearchEmptyView(QWidget* parent = nullptr);

    void setQuery(const QString& query);
    // "No Results for “q”", the query shown as typed.
    static QString title(const QString& query);

    QLabel* titleLabel() const { return m_title; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QWidget* m_glyph;
    QLabel* m_title;
};
