/*
 * Shows the last entry of a selection path: thumbnail, name, kind and a few facts, then a button
 * to reveal the file while the drive is mounted, or a caption while it is not. display stores the
 * drive and path, derives the live path and calls place, which has Content work out its positions.
 * Content paints from the same stored data at those positions, so a change of data needs a new
 * layout before the next paint. Thumbnail requests wait on a short timer, and an arriving
 * thumbnail only repaints.
 */
#include "ui/browser/FileInfoColumn.h"

#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "core/LivePath.h"
#include "ui/browser/FileManagerReveal.h"
#include "ui/browser/FileThumb.h"
#include "ui/kit/DateText.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ScrollIndicators.h"
#include "ui/kit/TechButton.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal top = 16;
constexpr qreal thumbSide = 160;
constexpr qreal stackSpacing = 12;
constexpr qreal sidePadding = 16;
constexpr qreal rowSpacing = 6;
constexpr qreal labelGap = 8;

// Layout and painting both take their fonts from these functions, so text is measured in the font
// it is drawn in.
QFont nameFont() { return Theme::font(13, QFont::DemiBold); }
QFont smallFont() { return Theme::font(11); }
QFont titleFont() { return Theme::font(12, QFont::DemiBold); }
QFont captionFont() { return Theme::font(10); }

} // namespace

// The painted part of the column: everything but the button, laid out for the column's width.
class FileInfoColumn::Content : public QWidget {
public:
    explicit Content(FileInfoColumn& owner)
        : QWidget(&owner)
        , m_owner(owner)
    {
    }

    // Lays the parts out for the width; gives the top of the button or caption.
    qreal layout(qreal width)
    {
        m_width = width;
        const qreal inner = std::max<qreal>(width - 2 * sidePadding, 1);
        // The thumbnail's place is fixed, so the name starts at 16 + 160 + 12 = 188 whatever the
        // width.
        qreal y = top + thumbSide + stackSpacing;
        m_nameTop = y;
        // The limit of 3 lines here, like the 2 for values and the 0 for the caption, must be the
        // same as in paintEvent, or the text would not fit the room kept for it.
        y += WrappedText::height(m_owner.nameText(), nameFont(), inner, 3) + 2;
        m_kindTop = y;
        y += QFontMetricsF(smallFont()).height() + stackSpacing;
        m_sectionTop = y;
        // Below the title come a gap, a rule 1 pixel thick and another gap; paintEvent draws the
        // rule from the same sums.
        y += QFontMetricsF(titleFont()).height() + rowSpacing + 1 + rowSpacing;
        m_rowTops.clear();
        for (const auto& [label, value] : m_owner.rows()) {
            m_rowTops.push_back(y);
            y += rowHeight(label, value, inner) + rowSpacing;
        }
        // The gap added after the last row is taken off again and replaced by the wider one
        // between parts.
        return y - rowSpacing + stackSpacing;
    }

    qreal captionHeight(qreal width) const
    {
        const std::optional<QString> caption = m_owner.caption();
        return caption ? WrappedText::height(*caption, captionFont(), std::max<qreal>(width - 2 * sidePadding, 1), 0) : 0;
    }
    void setCaptionTop(qreal y) { m_captionTop = y; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Before the first display there is no entry, and back() on an empty path would be
        // undefined.
        if (m_owner.m_path.empty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemeColors& colours = ThemeColors::current();
        const QColor text = colours.text.resolve(this);
        const QColor dim = colours.dim.resolve(this);
        const qreal inner = std::max<qreal>(m_width - 2 * sidePadding, 1);
        const Entry& entry = m_owner.m_path.back();

        // In a column 300 wide the thumbnail starts at (300 - 160) / 2 = 70.
        const QRectF square((m_width - thumbSide) / 2, top, thumbSide, thumbSide);
        std::vector<std::string> names;
        for (const Entry& e : m_owner.m_path)
            names.push_back(e.name);
        m_owner.m_thumbs->paint(painter, square, m_owner.m_drive, entry, LivePath::relative(names));

        WrappedText::paintFromTop(painter, QRectF(sidePadding, m_nameTop, inner, 1), m_owner.nameText(), nameFont(), text,
                                  3, Qt::AlignHCenter);
        const QFont small = smallFont();
        const QFontMetricsF smallMetrics(small);
        painter.setFont(small);
        painter.setPen(dim);
        painter.drawText(QRectF(sidePadding, m_kindTop, inner, smallMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         smallMetrics.elidedText(m_owner.kindLine(), Qt::ElideRight, inner));

        const QFont title = titleFont();
        painter.setFont(title);
        painter.setPen(text);
        const qreal titleHeight = QFontMetricsF(title).height();
        painter.drawText(QRectF(sidePadding, m_sectionTop, inner, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         tr("Information"));
        painter.fillRect(QRectF(sidePadding, m_sectionTop + titleHeight + rowSpacing, inner, 1), colours.line.resolve(this));

        const std::vector<std::pair<QString, QString>> rows = m_owner.rows();
        // The rows are built afresh while their tops come from the last layout, so the index is
        // checked against both.
        for (std::size_t i = 0; i < rows.size() && i < m_rowTops.size(); ++i) {
            const auto& [label, value] = rows[i];
            const qreal labelWidth = smallMetrics.horizontalAdvance(label);
            painter.setFont(small);
            painter.setPen(dim);
            painter.drawText(QRectF(sidePadding, m_rowTops[i], labelWidth + 1, smallMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
            // This must be the same sum as in rowHeight, or a value could wrap into more lines
            // than its row has room for.
            const qreal valueWidth = std::max<qreal>(inner - labelWidth - labelGap, 1);
            WrappedText::paintFromTop(painter, QRectF(m_width - sidePadding - valueWidth, m_rowTops[i], valueWidth, 1),
                                      value, small, text, 2, Qt::AlignRight);
        }
        if (const std::optional<QString> caption = m_owner.caption())
            WrappedText::paintFromTop(painter, QRectF(sidePadding, m_captionTop, inner, 1), *caption, captionFont(), dim,
                                      0, Qt::AlignHCenter);
    }

private:
    qreal rowHeight(const QString& label, const QString& value, qreal inner) const
    {
        const qreal labelWidth = QFontMetricsF(smallFont()).horizontalAdvance(label);
        // The label keeps its natural width and the value gets the rest: an inner width of 268
        // with a label of 50 leaves 268 - 50 - 8 = 210. The row is as high as the taller of the
        // two.
        const qreal valueWidth = std::max<qreal>(inner - labelWidth - labelGap, 1);
        return std::max(QFontMetricsF(smallFont()).height(), WrappedText::height(value, smallFont(), valueWidth, 2));
    }

    FileInfoColumn& m_owner;
    qreal m_width = 0;
    qreal m_nameTop = 0, m_kindTop = 0, m_sectionTop = 0, m_captionTop = 0;
    std::vector<qreal> m_rowTops;
};

FileInfoColumn::FileInfoColumn(AppState& state, QWidget* parent)
    : QScrollArea(parent)
    , m_state(state)
    , m_content(new Content(*this))
    , m_thumbs(new FileThumb(state, this))
    , m_button(new TechButton(tr("Show in File Manager"), false, m_content))
    , m_answerTimeoutMs(ShowInFileManager::answerTimeoutMs)
    , m_showFile([this](const std::string& path) {
        FileManagerReveal::show(m_state, path, QDBusConnection::sessionBus(), m_answerTimeoutMs);
    })
{
    setObjectName(QStringLiteral("fileInfoColumn"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_content);
    // place sizes the content itself, because its height comes from the layout and not from the
    // viewport.
    setWidgetResizable(false);
    ScrollIndicators::keep(this);
    m_button->setObjectName(QStringLiteral("showInFileManager"));
    m_button->hide();
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // The path of the render that showed the button.
        if (m_livePath && m_showFile)
            m_showFile(*m_livePath);
    });
    // Each start begins the wait anew, so moving quickly through files asks only for the one it
    // stops on: selections at 0 and 80 ms give a single request at 200 ms. The entry is read when
    // the timer fires, not when it starts.
    m_ask.setSingleShot(true);
    m_ask.setInterval(120);
    connect(&m_ask, &QTimer::timeout, this, [this] {
        if (!m_path.empty())
            m_thumbs->request({m_path.back().id});
    });
    connect(m_thumbs, &FileThumb::arrived, m_content, qOverload<>(&QWidget::update));
    // Here the thumbnail may no longer hold, so the current entry is asked for again as well as
    // repainted.
    connect(m_thumbs, &FileThumb::thumbnailsChanged, this, [this] {
        m_content->update();
        m_ask.start();
    });
}

FileInfoColumn::~FileInfoColumn() = default;

int FileInfoColumn::widthFor(double scale)
{
    // Only part of the width follows the scale: 1.0 gives 300 and 1.5 gives 420.
    return static_cast<int>(std::lround(240 * scale + 60));
}

void FileInfoColumn::display(const Drive& drive, const std::vector<Entry>& path)
{
    // This has to be compared before m_path is replaced. Showing the same entry again, as after a
    // mount change, keeps its thumbnail and asks for nothing.
    const bool newEntry = m_path.empty() || path.empty() || m_path.back().id != path.back().id;
    m_drive = drive;
    m_path = path;
    const std::optional<std::string> mountPoint = m_state.volumeURL(drive);
    m_connected = mountPoint.has_value();
    std::vector<std::string> names;
    for (const Entry& e : path)
        names.push_back(e.name);
    // Without a mount point there is no live path. There may be none on a mounted drive either, in
    // which case place shows the button disabled.
    m_livePath = mountPoint ? LivePath::under(*mountPoint, names) : std::nullopt;
    if (newEntry) {
        m_thumbs->clear();
        m_ask.start();
    }
    // The text is painted and not held in labels, so screen readers get it through the accessible
    // name and description. The helpers read the members set above, so this must come after them.
    m_content->setAccessibleName(nameText());
    QStringList description{kindLine()};
    for (const auto& [label, value] : rows())
        description << label + QStringLiteral(": ") + value;
    if (const std::optional<QString> text = caption())
        description << *text;
    m_content->setAccessibleDescription(description.join(QLatin1Char('\n')));
    place();
    // The content may keep its size, and then the resize in place repaints nothing, so the update
    // is asked for here.
    m_content->update();
}

QString FileInfoColumn::nameText() const
{
    return m_path.empty() ? QString() : isolatedName(m_path.back().name);
}

QString FileInfoColumn::kindLine() const
{
    if (m_path.empty())
        return {};
    const Entry& entry = m_path.back();
    return QString::fromStdString(entry.kindDesc) + QStringLiteral(" – ") + SizeFormat::byteCount(entry.size);
}

std::vector<std::pair<QString, QString>> FileInfoColumn::rows() const
{
    if (m_path.empty())
        return {};
    const Entry& entry = m_path.back();
    return {{tr("Created"), DateText::abbreviated(entry.created)},
            {tr("Modified"), DateText::abbreviated(entry.modified)},
            {tr("Size"), SizeFormat::byteCount(entry.size)},
            {tr("Drive"), isolatedName(m_drive.displayName())}};
}

std::optional<QString> FileInfoColumn::caption() const
{
    // This is the same condition by which place chooses between button and caption, so the two
    // never appear together.
    if (m_connected || m_path.empty())
        return std::nullopt;
    return tr("Drive offline — showing the archived index");
}

void FileInfoColumn::place()
{
    const qreal width = viewport()->width();
    qreal y = m_content->layout(width);
    if (m_connected) {
        const QSize hint = m_button->sizeHint();
        // The button is a child of the content, so it is placed in the content's coordinates and
        // scrolls with it. A button 140 wide in a column of 300 starts at 80.
        m_button->setGeometry(int(std::lround((width - hint.width()) / 2)), int(std::lround(y)), hint.width(), hint.height());
        m_button->setEnabled(m_livePath.has_value());
        m_button->show();
        y += hint.height();
    } else {
        m_button->hide();
        // The caption takes the place the button would have had, and its height depends on how it
        // wraps at this width.
        m_content->setCaptionTop(y);
        y += m_content->captionHeight(width);
    }
    m_content->resize(int(width), int(std::ceil(y + 16)));
}

void FileInfoColumn::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The viewport's width decides how the name and values wrap, so a resize can move everything
    // below the name.
    place();
}
