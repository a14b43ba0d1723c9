#include "ui/window/GroupSection.h"

#include "ui/kit/Fonts.h"

#include <QLabel>

GroupSection::GroupSection(SectionId section, QWidget* parent)
        : TileBlock(parent), m_section(section), m_header(new QLabel(this))
{
    setObjectName(QStringLiteral("groupSection"));
    m_header->setObjectName(QStringLiteral("sectionName"));
    m_header->setTextFormat(Qt::PlainText);
    m_header->setFont(Theme::titleFont());
    m_header->setForegroundRole(QPalette::WindowText);
}

void GroupSection::setTitle(const QString& title)
{
    m_header->setText(title);
}

QString GroupSection::title() const
{
    return m_header->text();
}

int GroupSection::contentTop() const
{
    return m_header->sizeHint().height() + spacing;
}

int GroupSection::heightFor(int contentHeight) const
{
    if (m_collapsed || contentHeight <= 0)
        return m_header->sizeHint().height();
    return contentTop() + contentHeight;
}

void GroupSection::resizeEvent(QResizeEvent* event)
{
    TileBlock::resizeEvent(event);
    m_header->setGeometry(
        QRect(origin(), QSize(width() - reach().left() - reach().right(), m_header->sizeHint().height())));
}
