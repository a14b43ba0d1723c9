#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class Spinner;

// The line above the search results: while a search runs a spinner and "Searching…", else how
// many hits there are for the query; at the right end the hint on opening a hit. Callout size,
// secondary colour, all plain text. When the row is narrow the hint goes first; then the query
// is shortened at its end, its sentence's own words kept (the whole status is the label's tooltip
// and accessible name).
class SearchHeader final : public QWidget {
    Q_OBJECT
public:
    explicit SearchHeader(QWidget* parent = nullptr);

    void showSearching();
    void showCount(int64_t count, bool truncated, const QString& query);

    // "First 2,000 results for “q” — refine your search to see more" or "12 results for “q”":
    // the count grouped by the locale, the query shown as typed.
    static QString summary(int64_t count, bool truncated, const QString& query);

    // The hint is the label colour at this opacity, fainter than the secondary text.
    static constexpr qreal tertiaryOpacity = 0.3;

    // The status as written; the label shows its query shortened when the row is too narrow.
    const QString& statusText() const { return m_statusText; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* hintLabel() const { return m_hint; }
    Spinner* spinner() const { return m_spinner; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using Compose = std::function<QString(const QString& query)>;

    void applyColours();
    // The status `compose` makes of the query.
    void setStatus(Compose compose, const QString& query);
    void fitStatus();

    Spinner* m_spinner;
    QLabel* m_status;
    QLabel* m_hint;
    QString m_statusText;
    Compose m_compose;
    QString m_query;
};
