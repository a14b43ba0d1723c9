#pragma once

#include <QWidget>

class QLabel;

// What stands in place of the results when a search found nothing: a large magnifying glass and
// a title naming the query, centred in the space left. The title is one line: a query too long
// for it is shortened at its end; the whole title is the label's tooltip and accessible name.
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColours();
    void fitTitle();

    QWidget* m_glyph;
    QLabel* m_title;
    QString m_query;
};
