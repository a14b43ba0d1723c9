#pragma once

#include <Qt>
#include <QtGlobal>

#include <cstdint>
#include <optional>

class AppState;
class QMimeData;

// The drop target of a group section: how a drag held over the section is answered, where a
// dragged section would land, and what a drop does there. The coordinator keeps the drags (a
// section drag, a drive drag of the overview) and numbers the sections; the text a drag carries is
// read only for drops that can arrive as text alone, and a drop from another program is only ever
// taken as a copy of drive ids.
class SectionDropDelegate {
public:
    using SectionId = std::optional<int64_t>;

    // What a drag held over the section is.
    enum class Kind {
        drives, // the overview's drive drag
        section, // a section dragged by its name
        text, // a drive payload as text, while no drag of the overview runs, or from elsewhere
    };

    SectionDropDelegate(AppState& state, SectionId target) : m_state(state), m_target(target) { }

    SectionId target() const { return m_target; }

    // None when the section refuses the drag: text that names no drives, or another program's
    // text (its drive payload aside).
    std::optional<Kind> kindOf(const QMimeData* data, bool fromProgram) const;
    // The answer to a drag of `kind` offering `offered`: a move for the program's own drags, a copy
    // for another program's (none when it offers no copy: a move would make it delete its text).
    static std::optional<Qt::DropAction> action(Kind kind, bool fromProgram, Qt::DropActions offered);

    // The pointer at `y` from the section's top, the section `height` tall. Gives whether the
    // section shows itself as the target (drives or text: yes; a section: no, it shows the
    // insertion line instead). During a section drag the insertion point is written only when it
    // changes.
    bool hover(Kind kind, qreal y, qreal height);
    // The pointer left the section: an insertion point at this section goes.
    void exited();
    // Carries the drop out; whether it was taken. A section drop ends the section drag at once,
    // also when it moves nothing.
    bool drop(Kind kind, const QMimeData* data);

private:
    AppState& m_state;
    SectionId m_target;
};
