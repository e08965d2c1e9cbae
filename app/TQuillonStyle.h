// The program's style: Fusion, with the few standard icons the window asks for while it is being
// made decoded only when they are first drawn.
#pragma once

#include <QProxyStyle>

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
};
