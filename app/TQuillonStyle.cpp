// The program's style and the icon engine that puts off decoding an icon until it is drawn.
#include "app/TQuillonStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <functional>
#include <utility>
#include <optional>

namespace
{

// An icon made by AMake the first time anything about it is asked.
class TDeferredIconEngine : public QIconEngine
{
public:
    explicit TDeferredIconEngine(std::function<QIcon()> AMake)
        : FMake(std::move(AMake))
    {
    }

    void paint(QPainter* APainter, const QRect& ARect, QIcon::Mode AMode, QIcon::State AState) override
    {
        Icon().paint(APainter, ARect, Qt::AlignCenter, AMode, AState);
    }
    QPixmap pixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        return Icon().pixmap(ASize, AMode, AState);
    }
    QPixmap scaledPixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState, qreal AScale) override
    {
        return Icon().pixmap(ASize, AScale, AMode, AState);
    }
    QSize actualSize(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        return Icon().actualSize(ASize, AMode, AState);
    }
    QList<QSize> availableSizes(QIcon::Mode AMode, QIcon::State AState) override
    {
        return Icon().availableSizes(AMode, AState);
    }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("TDeferredIconEngine"); }
    QIconEngine* clone() const override { return new TDeferredIconEngine(*this); }

private:
    const QIcon& Icon()
    {
        if (!FIcon)
            FIcon = FMake();
        return *FIcon;
    }

    std::function<QIcon()> FMake;
    std::optional<QIcon> FIcon;
};

} // namespace

TQuillonStyle::TQuillonStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QIcon TQuillonStyle::standardIcon(StandardPixmap AIcon, const QStyleOption* AOption, const QWidget* AWidget) const
{
    if (AIcon != SP_ToolBarHorizontalExtensionButton && AIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(AIcon, AOption, AWidget);
    // Asked of the base style without the option and widget, which may be gone when it is drawn.
    const QStyle* base = baseStyle();
    return QIcon(new TDeferredIconEngine([base, AIcon] { return base->standardIcon(AIcon); }));
}

void TQuillonStyle::drawComplexControl(
    ComplexControl AControl, const QStyleOptionComplex* AOption, QPainter* APainter, const QWidget* AWidget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(AOption);
    if (AControl == CC_ScrollBar && bar && APainter)
        DrawScrollBar(*bar, *APainter, AWidget);
    else
        QProxyStyle::drawComplexControl(AControl, AOption, APainter, AWidget);
}

namespace
{

// How much darker than the groove a part of the bar is drawn, in percent: ARest at rest, more
// under the mouse and more again while it is held down.
int PartShade(const QStyleOptionSlider& ABar, QStyle::SubControl APart, int ARest)
{
    if (!(ABar.state & QStyle::State_Enabled) || !(ABar.activeSubControls & APart))
        return ARest;
    if (ABar.state & QStyle::State_Sunken)
        return ARest + 30;
    return (ABar.state & QStyle::State_MouseOver) ? ARest + 15 : ARest;
}

QColor GrooveColour(const QStyleOptionSlider& ABar)
{
    return ABar.palette.color(QPalette::Window).darker(106);
}

} // namespace

// A groove a shade darker than the window, a grey handle that darkens under the mouse and more
// while it is dragged, and Fusion's arrows on buttons of the groove's colour. Every fill is opaque.
void TQuillonStyle::DrawScrollBar(const QStyleOptionSlider& ABar, QPainter& APainter, const QWidget* AWidget) const
{
    const QColor groove = GrooveColour(ABar);
    APainter.fillRect(ABar.rect, groove);
    if (ABar.maximum > ABar.minimum) {
        // Inset across the bar, so that the handle stands clear of the groove's edges.
        const bool vertical = ABar.orientation == Qt::Vertical;
        const QRect handle = subControlRect(CC_ScrollBar, &ABar, SC_ScrollBarSlider, AWidget)
                                 .adjusted(vertical ? 2 : 1, vertical ? 1 : 2, vertical ? -2 : -1, vertical ? -1 : -2);
        const int rest = (ABar.state & State_Enabled) ? 25 : 10;
        APainter.fillRect(handle, groove.darker(100 + PartShade(ABar, SC_ScrollBarSlider, rest)));
    }
    DrawScrollBarArrows(ABar, APainter, AWidget);
}

void TQuillonStyle::DrawScrollBarArrows(
    const QStyleOptionSlider& ABar, QPainter& APainter, const QWidget* AWidget) const
{
    const bool vertical = ABar.orientation == Qt::Vertical;
    const std::pair<SubControl, PrimitiveElement> buttons[] = {
        { SC_ScrollBarSubLine, vertical ? PE_IndicatorArrowUp : PE_IndicatorArrowLeft },
        { SC_ScrollBarAddLine, vertical ? PE_IndicatorArrowDown : PE_IndicatorArrowRight },
    };
    for (const auto& [part, arrowElement] : buttons) {
        QStyleOption arrow = ABar;
        arrow.rect = subControlRect(CC_ScrollBar, &ABar, part, AWidget);
        if (arrow.rect.isEmpty())
            continue;
        if (const int darker = PartShade(ABar, part, 0))
            APainter.fillRect(arrow.rect, GrooveColour(ABar).darker(100 + darker));
        arrow.state &= ~(State_Sunken | State_MouseOver);
        proxy()->drawPrimitive(arrowElement, &arrow, &APainter, AWidget);
    }
}
