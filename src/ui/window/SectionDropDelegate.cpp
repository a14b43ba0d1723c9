/*
 * Answers drags held over one group section, from the first look at the data to the drop. A drag
 * is first classified by kindOf, whose result the other calls take as their kind. The delegate
 * itself holds only its target: the running drags and the insertion point live in the coordinator,
 * so the delegates of several sections work on one shared point. Hovering writes that point,
 * leaving clears it, and the drop reads it back.
 */
#include "ui/window/SectionDropDelegate.h"

#include "core/AppState.h"
#include "core/DragPayload.h"
#include "ui/kit/Motion.h"

#include <QMimeData>

namespace {

// How the insertion line follows the pointer.
constexpr double insertionEaseSeconds = 0.12;

// Null data and data without text give an empty list, so callers need only test for emptiness.
std::vector<int64_t> driveIdsOf(const QMimeData* data)
{
    return data && data->hasText() ? decodeDriveDragPayload(data->text()) : std::vector<int64_t>{};
}

} // namespace

std::optional<SectionDropDelegate::Kind> SectionDropDelegate::kindOf(const QMimeData* data, bool fromProgram) const
{
    // The coordinator's drags are the program's alone: another program's drag is never one of
    // them, whatever is under way here.
    if (fromProgram && m_state.driveDrag())
        return Kind::drives;
    if (fromProgram && m_state.sectionDrag())
        return Kind::section;
    if (!driveIdsOf(data).empty())
        return Kind::text;
    return std::nullopt;
}

std::optional<Qt::DropAction> SectionDropDelegate::action(Kind kind, bool fromProgram, Qt::DropActions offered)
{
    // This comes before the move test: a foreign drag offering both copy and move must be answered
    // with copy.
    if (kind == Kind::text && !fromProgram)
        return offered & Qt::CopyAction ? std::optional(Qt::CopyAction) : std::nullopt;
    if (offered & Qt::MoveAction)
        return Qt::MoveAction;
    if (offered & Qt::CopyAction)
        return Qt::CopyAction;
    return std::nullopt;
}

bool SectionDropDelegate::hover(Kind kind, qreal y, qreal height)
{
    if (kind != Kind::section)
        return true;
    const std::optional<SectionDrag>& dragged = m_state.sectionDrag();
    if (!dragged)
        return false;
    // The exact middle counts as before: at height 40, y = 20 lands before this section and y = 21
    // after it.
    const bool after = y > height * 0.5;
    std::optional<SectionDropTarget> next;
    // If the move is not allowed, `next` stays empty and the comparison below clears an insertion
    // point left from before.
    if (m_state.canMoveSection(dragged->id, m_target, after))
        next = SectionDropTarget{m_target, after};
    if (next != m_state.sectionDropTarget()) {
        const AnimatedChange scope(Theme::easeOut(insertionEaseSeconds));
        m_state.setSectionDropTarget(next);
    }
    return false;
}

void SectionDropDelegate::exited()
{
    // Another section may already have written its own point by the time this one is left, so only
    // a point at this section is cleared.
    const std::optional<SectionDropTarget>& current = m_state.sectionDropTarget();
    if (current && current->target == m_target)
        m_state.setSectionDropTarget(std::nullopt);
}

bool SectionDropDelegate::drop(Kind kind, const QMimeData* data)
{
    switch (kind) {
    case Kind::drives: {
        const AnimatedChange scope(Theme::ease());
        m_state.dropDrivesInSection(m_target);
        return true;
    }
    case Kind::text: {
        const std::vector<int64_t> ids = driveIdsOf(data);
        if (ids.empty())
            return false;
        const AnimatedChange scope(Theme::ease());
        m_state.moveDrivesToGroup(ids, m_target);
        return true;
    }
    case Kind::section: {
        // Taken as copies, since the two resets below empty the coordinator's values before they
        // are used.
        const std::optional<SectionDrag> dragged = m_state.sectionDrag();
        const std::optional<SectionDropTarget> at = m_state.sectionDropTarget();
        // The drag is over, whatever the drop does.
        m_state.setSectionDrag(std::nullopt);
        m_state.setSectionDropTarget(std::nullopt);
        if (!dragged || !at || at->target != m_target)
            return false;
        const AnimatedChange scope(Theme::ease());
        m_state.moveSection(dragged->id, at->target, at->after);
        return true;
    }
    }
    return false;
}
