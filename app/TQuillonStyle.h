// The program's style: Fusion, with flat scroll bars and with the few standard icons the window
// asks for while it is being made decoded only when they are first drawn.
#pragma once

#include <QProxyStyle>

class QStyleOptionSlider;

class TQuillonStyle : public QProxyStyle
{
public:
    // Fusion, or the platform's default style when Fusion is not there.
    TQuillonStyle();

    // The menu bar asks for its overflow arrow as it is made. Decoding the arrow there would load
    // every image format plugin of the system on the way to the first frame (the image reader
    // asks each of them about a file it already knows), and the arrow shows only on a window too
    // narrow for the menus. It is decoded the first time it is drawn.
    QIcon standardIcon(
        StandardPixmap AIcon, const QStyleOption* AOption = nullptr, const QWidget* AWidget = nullptr) const override;

    // Scroll bars are drawn flat, in solid colours, on Fusion's geometry. Fusion shades their
    // grooves, and the raster engine hands every blended fill taller than about a hundred rows to
    // its thread pool: the two bars of the first frame took 2.5 ms of a 60 ms launch, most of it
    // starting those threads.
    void drawComplexControl(ComplexControl AControl, const QStyleOptionComplex* AOption, QPainter* APainter,
        const QWidget* AWidget = nullptr) const override;

private:
    void DrawScrollBar(const QStyleOptionSlider& ABar, QPainter& APainter, const QWidget* AWidget) const;
    void DrawScrollBarArrows(const QStyleOptionSlider& ABar, QPainter& APainter, const QWidget* AWidget) const;
};
