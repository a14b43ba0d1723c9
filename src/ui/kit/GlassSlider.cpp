/*
 * Joins a ScaleSlider and two painted grid glyphs into one fixed-size capsule. The inner slider
 * holds the value and the range, and the outer widget forwards calls to it and passes its edits on
 * as valueEdited. For assistive technology, a factory supplies an interface that reads the same
 * value through the outer widget, so no second copy has to be kept in step.
 */
#include "ui/kit/GlassSlider.h"

#include "ui/kit/Glyphs.h"
#include "ui/kit/PixelSquare.h"
#include "ui/kit/ScaleSlider.h"
#include "ui/kit/ThemeColors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {

// The whole control as one slider: its name, the scale as value, no children of its own.
class GlassSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GlassSliderAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Slider) { }

    GlassSlider* control() const { return static_cast<GlassSlider*>(widget()); }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the second base class adjusts the pointer; a plain `this` returned as void*
        // would point at the wrong part of the object.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return control()->value(); }
    // Goes through the slider's edit instead of GlassSlider::setValue, which does not report the
    // change. A variant that is no number arrives as 0.
    void setCurrentValue(const QVariant& value) override { control()->slider()->edit(value.toDouble()); }
    QVariant maximumValue() const override { return control()->maximum(); }
    QVariant minimumValue() const override { return control()->minimum(); }
    QVariant minimumStepSize() const override
    {
        return (control()->maximum() - control()->minimum()) / ScaleSlider::steps;
    }
};

QAccessibleInterface* glassSliderAccessible(const QString& key, QObject* object)
{
    // The key is a class name, and the match is what makes the static_cast in control() valid. For
    // other classes null lets Qt ask further factories.
    if (key == QLatin1String("GlassSlider") && object && object->isWidgetType())
        return new GlassSliderAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

constexpr qreal sliderPaddingX = 11;
constexpr qreal sliderSpacing = 6;
constexpr qreal smallGlyph = 9;
constexpr qreal largeGlyph = 12;
constexpr QSize sliderSize(84, 16);
constexpr int rowHeight = 30;

int rowWidth()
{
    // 22 + 9 + 12 + 12 = 55 for padding, glyphs and gaps, plus the slider's 84, makes 139.
    return int(2 * sliderPaddingX + smallGlyph + largeGlyph + 2 * sliderSpacing) + sliderSize.width();
}

} // namespace

GlassSlider::GlassSlider(double minimum, double maximum, QWidget* parent)
        : QWidget(parent), m_glass(new ControlBackground(this, false)), m_slider(new ScaleSlider(this))
{
    // A function-local static runs its initialiser once, so the factory is installed with the
    // first slider and not again for later ones.
    static const bool accessible = [] {
        QAccessible::installFactory(&glassSliderAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tr("Size – or hold Ctrl and scroll"));
    setAccessibleName(tr("Size"));
    m_slider->setObjectName(QStringLiteral("scale"));
    m_slider->setRange(minimum, maximum);
    // Placed by hand, without a layout: x is 11 + 9 + 6 = 26 and y is (30 - 16) / 2 = 7.
    m_slider->setGeometry(
        QRect(QPoint(int(sliderPaddingX + smallGlyph + sliderSpacing), (rowHeight - sliderSize.height()) / 2), sliderSize));
    connect(m_slider, &ScaleSlider::edited, this, &GlassSlider::valueEdited);
    // The signal's own integer is ignored; the event carries value(), in the units of the
    // control's range.
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        QAccessibleValueChangeEvent changed(this, value());
        QAccessible::updateAccessibility(&changed);
    });
}

double GlassSlider::value() const
{
    return m_slider->value();
}

void GlassSlider::setValue(double value)
{
    m_slider->setValue(value);
}

void GlassSlider::setRange(double minimum, double maximum)
{
    m_slider->setRange(minimum, maximum);
}

double GlassSlider::minimum() const
{
    return m_slider->minimum();
}

double GlassSlider::maximum() const
{
    return m_slider->maximum();
}

QSize GlassSlider::sizeHint() const
{
    return QSize(rowWidth(), rowHeight);
}

void GlassSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_glass->paintFill(painter);
    const QColor dim = ThemeColors::current().dim.resolve(palette());
    const qreal middle = rowHeight / 2.0;
    const qreal ratio = devicePixelRatioF();
    Glyphs::paint(painter, pixelSquare(QPointF(sliderPaddingX + smallGlyph / 2, middle), smallGlyph, ratio),
                  QStringLiteral("square.grid.3x3"), dim);
    // Measured from the right edge, while the slider is placed from the left; the 6 pt gap between
    // them holds only at the width of sizeHint.
    Glyphs::paint(painter, pixelSquare(QPointF(width() - sliderPaddingX - largeGlyph / 2, middle), largeGlyph, ratio),
                  QStringLiteral("square.grid.2x2"), dim);
    m_glass->paintEdge(painter);
}
