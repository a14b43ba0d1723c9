/*
 * Works out what the drive overview shows and how it answers keys, clicks and zoom steps, from its
 * arguments alone. The drives are first split into the visible sections, then flattened into one
 * order; key handling uses both, the sections for moves up and down and the flat order for moves
 * left and right. Keys yield a description of an action and clicks yield a new selection, so
 * nothing is changed here. The summary adds up figures per drive, and the zoom functions keep
 * scales within the layout's bounds.
 */
#include "ui/window/OverviewRules.h"

#include "catalog/CountForm.h"
#include "catalog/Saturating.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace OverviewRules {

bool isList(const QString& drivesLayout)
{
    return drivesLayout == QLatin1String("list");
}

QString sectionKey(SectionId section)
{
    // The test is whether an id is present, not its value, so a group with id 0 gives "0" and not
    // "main".
    return section ? QString::number(*section) : QStringLiteral("main");
}

std::set<QString> collapsedKeys(const QString& raw)
{
    std::set<QString> keys;
    for (const QString& key : raw.split(QLatin1Char(','), Qt::SkipEmptyParts))
        keys.insert(key);
    return keys;
}

QString toggleCollapsed(const QString& raw, bool collapse, const QString& key)
{
    // Reading into a set removes duplicates and makes repeated calls harmless: "main,12,main" with
    // "3" collapsed becomes "12,3,main".
    std::set<QString> keys = collapsedKeys(raw);
    if (collapse)
        keys.insert(key);
    else
        keys.erase(key);
    // QString orders by UTF-16 code units, which for keys of digits and letters is code-point
    // order: "12" before "3", digits before "main".
    QStringList joined;
    for (const QString& k : keys)
        joined.append(k);
    return joined.join(QLatin1Char(','));
}

double cellMinimum(double gridScale)
{
    return std::max(230 * gridScale, 150.0);
}

int columnCount(bool list, double width, double gridScale)
{
    if (list)
        return 1;
    // n cells need n - 1 gaps, so one gap is added to the room to let each cell count with its
    // own. At a width of 1000 and scale 1 this is (1000 - 48 + 12) / (230 + 12), about 3.98, so 3
    // columns.
    const double fit = std::floor((width - 2 * padding + gridSpacing) / (cellMinimum(gridScale) + gridSpacing));
    // The cap keeps the conversion to int in range. A width too small for one cell, or one that is
    // not a number, fails the comparison and gives 1.
    return fit >= 1 ? int(std::min(fit, 1e6)) : 1;
}

Sections sections(const AppState& state, const std::set<QString>& collapsed)
{
    Sections out;
    // Without groups the collapsed keys are not consulted, so a stored "main" does not hide the
    // drives.
    if (state.groups().empty()) {
        std::vector<int64_t> all;
        all.reserve(state.drives().size());
        for (const Drive& d : state.drives())
            all.push_back(d.id);
        if (!all.empty())
            out.push_back(std::move(all));
        return out;
    }
    for (const SectionId& section : state.sections()) {
        if (collapsed.contains(sectionKey(section)))
            continue;
        std::vector<int64_t> ids;
        for (const Drive& d : state.drivesInSection(section))
            ids.push_back(d.id);
        // handleKey relies on there being no empty section: it takes the size less one of a
        // neighbouring section as an index.
        if (!ids.empty())
            out.push_back(std::move(ids));
    }
    return out;
}

std::vector<int64_t> orderedDriveIds(const Sections& sections)
{
    std::vector<int64_t> order;
    for (const std::vector<int64_t>& s : sections)
        order.insert(order.end(), s.begin(), s.end());
    return order;
}

std::optional<int64_t> currentDrive(std::optional<int64_t> anchor, const std::set<int64_t>& selected,
                                    const std::vector<int64_t>& order)
{
    // The set is ordered by id, so the fallback is the lowest selected id, whatever its place on
    // screen. A drive in a collapsed section is missing from the order and yields none.
    std::optional<int64_t> current;
    if (anchor && selected.contains(*anchor))
        current = anchor;
    else if (!selected.empty())
        current = *selected.begin();
    if (current && std::find(order.begin(), order.end(), *current) == order.end())
        return std::nullopt;
    return current;
}

KeyResult handleKey(ArrowKeys::Key key, const Sections& sections, int columns, bool list,
                    std::optional<int64_t> current)
{
    using Key = ArrowKeys::Key;
    using Action = KeyResult::Action;
    const std::vector<int64_t> order = orderedDriveIds(sections);
    if (order.empty())
        return {};
    const auto select = [](int64_t id) { return KeyResult{true, Action::select, id}; };
    const KeyResult nothing{true, Action::none, 0};

    // With no current drive, an arrow other than left starts at the first drive shown, while space
    // and enter are reported as not handled.
    if (!current) {
        switch (key) {
        case Key::left:
            return {true, Action::focusSidebar, 0};
        case Key::right:
        case Key::up:
        case Key::down:
        case Key::focus:
            return {true, Action::focusAndSelect, order.front()};
        case Key::space:
        case Key::enter:
            return {};
        }
        return {};
    }

    const int64_t c = *current;
    const auto i = qsizetype(std::find(order.begin(), order.end(), c) - order.begin());
    if (i >= qsizetype(order.size()))
        return {};
    size_t j = 0;
    // The order is these sections joined together, so a drive found there is in one of them and
    // the loop stops at a valid j. Rows start afresh in each section, which is why the column is k
    // % L and not i % L.
    while (j < sections.size() && std::find(sections[j].begin(), sections[j].end(), c) == sections[j].end())
        ++j;
    const std::vector<int64_t>& section = sections[j];
    const auto k = qsizetype(std::find(section.begin(), section.end(), c) - section.begin());
    const qsizetype L = std::max(columns, 1);
    const auto len = qsizetype(section.size());

    switch (key) {
    case Key::left:
        // A column other than the first means the drive before is in the same row. In a list L is
        // 1, the remainder is 0, and left goes to the sidebar.
        if (k % L != 0)
            return select(order[size_t(i - 1)]);
        return {true, Action::closePreviewAndFocusSidebar, 0};
    case Key::right:
        if (list)
            return {true, Action::open, c};
        // Uses the flat order, so right runs on past the end of a row and into the next section.
        if (i + 1 < qsizetype(order.size()))
            return select(order[size_t(i + 1)]);
        return nothing;
    case Key::up: {
        if (k - L >= 0)
            return select(section[size_t(k - L)]);
        if (j == 0)
            return nothing;
        const std::vector<int64_t>& previous = sections[j - 1];
        const qsizetype m = qsizetype(previous.size()) - 1;
        // Aims for the same column in the last row of the section above. With 7 drives in 3
        // columns, m is 6 and that row starts at 6; from column 2 the target 8 is cut back to 6,
        // the last drive.
        return select(previous[size_t(std::min(m, L * (m / L) + k % L))]);
    }
    case Key::down: {
        if (k + L < len)
            return select(section[size_t(k + L)]);
        // A shorter last row may have nothing directly below. With 5 drives in 3 columns, down
        // from index 2 finds no index 5, but row 0 is above row 1, so the last drive is taken.
        // From index 3 the move goes on to the next section.
        if (!list && k / L < (len - 1) / L)
            return select(section.back());
        if (j + 1 == sections.size())
            return nothing;
        const std::vector<int64_t>& next = sections[j + 1];
        return select(next[size_t(std::min(qsizetype(next.size()) - 1, k % L))]);
    }
    case Key::space:
        return {true, Action::togglePreview, c};
    case Key::enter:
        return {true, Action::open, c};
    case Key::focus:
        return {true, Action::focus, 0};
    }
    return {};
}

Selection selectDrive(int64_t id, Qt::KeyboardModifiers modifiers, const Selection& now,
                      const std::vector<int64_t>& order)
{
    // When the anchor or the drive is not in the order, control falls through: Shift with Ctrl
    // then toggles, and Shift alone selects just this drive.
    if (modifiers & Qt::ShiftModifier && now.anchor) {
        const auto a = std::find(order.begin(), order.end(), *now.anchor);
        const auto b = std::find(order.begin(), order.end(), id);
        if (a != order.end() && b != order.end()) {
            Selection next = now;
            // The drive may lie before or after the anchor, so the ends are sorted first, and to +
            // 1 includes the later one. minmax returns references, so it must be given the named
            // iterators and not temporaries.
            const auto [from, to] = std::minmax(a, b);
            next.selected.insert(from, to + 1);
            return next;
        }
    }
    if (modifiers & Qt::ControlModifier) {
        Selection next = now;
        // erase returns the number removed, so 0 means the drive was not selected and is added.
        // The drive becomes the anchor even when it was just deselected; currentDrive then falls
        // back to another selected one.
        if (!next.selected.erase(id))
            next.selected.insert(id);
        next.anchor = id;
        return next;
    }
    return {{id}, id};
}

Figures summaryFigures(const AppState& state)
{
    Figures f;
    for (const Drive& d : state.drives()) {
        ++f.drives;
        if (state.isConnected(d))
            ++f.connected;
        // As the drive's card shows it.
        const Drive::Usage usage = d.usage(state.liveSpace(d));
        f.capacity = Saturating::addFigures(f.capacity, usage.capacity);
        f.used = Saturating::addFigures(f.used, usage.indexed);
        f.files = Saturating::addFigures(f.files, d.fileCount);
    }
    return f;
}

QString summaryText(const Figures& f)
{
    // A list of facts rather than a sentence: each count takes its own form.
    return QCoreApplication::translate("DrivesGridView", "%1 · %2 connected · %3 total capacity · %4 used · %5")
        .arg(countedText("DrivesGridView", f.drives, "%1 drive", "%1 drives"), QString::number(f.connected),
             SizeFormat::byteCount(f.capacity), SizeFormat::byteCount(f.used),
             countedText("DrivesGridView", f.files, "%1 file indexed", "%1 files indexed"));
}

ZoomSetting zoomSetting(bool list)
{
    if (list)
        return {QStringLiteral("listScale"), 0.7, 1.5};
    return {QStringLiteral("gridScale"), 0.6, 1.6};
}

double storedZoom(const Settings& settings, bool list)
{
    const ZoomSetting setting = zoomSetting(list);
    return settings.real(setting.key, 1.0, setting.lowest, setting.highest);
}

double zoomed(double current, double step, bool list)
{
    const ZoomSetting setting = zoomSetting(list);
    // The order of the arguments matters for a sum that is not a number: max returns its first
    // argument when the comparison fails, so the result is the lowest bound.
    return storedScale(std::min(setting.highest, std::max(setting.lowest, current + step)));
}

double storedScale(double scale)
{
    // 1.23456 becomes 12345.6, then 12346, then 1.2346. Infinities and values that are not numbers
    // are returned unchanged.
    return std::isfinite(scale) ? std::round(scale * 10'000) / 10'000 : scale;
}

} // namespace OverviewRules
