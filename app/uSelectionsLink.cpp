// The main window's selection list window, filled from the active document page.
#include "app/uSelectionsLink.h"

#include "app/TPageFrameAdapter.h"
#include "app/uDataFrame.h"
#include "app/uMain.h"
#include "view/TKvHexView.h"

#include <memory>

namespace
{

// The active page's frame, nullptr when the active page is not a document page.
TPageFrame* ActiveFrameOf(const TdlgHexEditor& AWindow)
{
    auto* adapter = dynamic_cast<TPageFrameAdapter*>(AWindow.ActiveFrame());
    return adapter ? &adapter->Frame() : nullptr;
}

} // namespace

TSelectionsKeeper* AttachSelectionsWindow(TdlgHexEditor& AWindow)
{
    TdlgHexEditor* window = &AWindow;
    auto keeper = std::make_shared<TSelectionsKeeper>(
        window,
        [window](QStringList& AValue) {
            if (TPageFrame* frame = ActiveFrameOf(*window))
                frame->LoadSelection(AValue);
            else
                AValue.clear();
        },
        [window](int64_t AAddress) {
            if (TPageFrame* frame = ActiveFrameOf(*window))
                frame->HexView()->FocusOnAddress(AAddress, TCaretChangeMode::ccmSetNewSelection);
        });
    AWindow.OnShowSelections = [keeper] { keeper->ShowSelected1Click(); };
    AWindow.OnRefreshSelections = [keeper] { keeper->RefreshSelections(); };
    return keeper.get();
}
