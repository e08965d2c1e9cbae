// The desktop clipboard as the view's copy functions see it: plain Unicode text.
#pragma once

#include "view/KvHexView.Actions.h"

class TQtClipboard : public IClipboard
{
public:
    void SetAsText(const std::u16string& AText) override;

    // The one clipboard of the application.
    static TQtClipboard& Instance();
};
