// The program's style and the icon engine that puts off decoding an icon until it is drawn.
#include "app/TQuillonStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QStyleFactory>

#include <functional>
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
