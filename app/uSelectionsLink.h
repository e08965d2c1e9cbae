// Gives the main window over document pages its selection list window: the menu entry, the
// refills after tab changes and search commands, and the double click that moves the view.
#pragma once

#include "app/uSelections.h"

class TdlgHexEditor;

// Creates the keeper of AWindow's one selection list window and hooks it to the window, which
// owns it through those hooks: it lives exactly as long as something may call it.
TSelectionsKeeper* AttachSelectionsWindow(TdlgHexEditor& AWindow);
