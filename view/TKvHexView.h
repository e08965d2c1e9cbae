// The hex view as programs use it: the control with all of its parts created.
#pragma once

#include "view/TKvCustomHexView.h"

class TKvHexView final : public TKvCustomHexView
{
public:
    TKvHexView() { InitializeView(); }
};
