// The main window's selection list window, filled from the active document page.
#include "app/uSelectionsLink.h"

#include "app/IHexEditorPage.h"
#include "app/uMain.h"

#include <memory>

// Ties one keeper to the window's show and refresh hooks, with callbacks that look up the active
// page at each call, so a tab change needs no rewiring.
TSelectionsKeeper* AttachSelectionsWindow(TdlgHexEditor& AWindow)
{
    TdlgHexEditor* window = &AWindow;
    auto keeper = std::make_shared<TSelectionsKeeper>(
        window,
        [window](QList<TSelectionRow>& AValue) {
            if (IHexEditorPage* page = window->ActiveFrame())
                page->LoadSelection(AValue);
            else
                AValue.clear();
        },
        [window](int64_t AAddress) {
            if (IHexEditorPage* page = window->ActiveFrame())
                page->FocusOnAddress(AAddress);
        });
    AWindow.OnShowSelections = [keeper] { keeper->ShowSelected1Click(); };
    AWindow.OnRefreshSelections = [keeper] { keeper->RefreshSelections(); };
    // The raw pointer owns nothing: it dangles once both hooks are replaced or destroyed.
    return keeper.get();
}
