// The page's search on its view and its dialogs; the progress dialog of long scans.
#include "app/TPageSearch.h"

#include "app/TOperationProgress.h"
#include "app/uFindData.h"
#include "app/uSelections.h"
#include "view/TKvCustomHexView.h"

#include <QMessageBox>
#include <QProgressDialog>

namespace
{
// Runs the search engine for one page and answers the engine's callbacks. Search, FindAll, Replace
// and ReplaceAll each go through Run, which notes the start time, calls FEngine and closes the
// progress dialog at the end. Meanwhile the engine calls back through the private overrides for
// the stream, the caret, the marks, the messages and the progress. FStartedAt, FLastShownAt and
// FProgress are shared by these callbacks and decide when the progress dialog appears and is
// refreshed.
constexpr int ProgressRange = 1000;
// How often a visible progress dialog is brought up to date (and the Cancel button looked at).
constexpr qint64 ProgressRefreshMs = 50;
} // namespace

// FEngine receives *this while FTimer, FProgress and the other members declared after it are not
// yet constructed, so its constructor must not call back into the host.
TPageSearch::TPageSearch(
    QWidget* AOwner, TKvCustomHexView& AView, std::function<TStream*()> AStream, std::function<int64_t()> AHighAddress)
    : FOwner(AOwner)
    , FView(AView)
    , FStream(std::move(AStream))
    , FHighAddress(std::move(AHighAddress))
    , FEngine(*this)
{
    FTimer.start();
}

TPageSearch::~TPageSearch()
{
    CloseProgress();
}

template <class F> auto TPageSearch::Run(F ACommand) -> decltype(ACommand())
{
    // FTimer runs from construction on, so a scan's age is always a difference from this mark.
    FStartedAt = Now();
    // A destructor does the closing, so one path serves commands with a result, without one, and
    // those that throw.
    struct TClose {
        TPageSearch& Search;
        ~TClose() { Search.CloseProgress(); }
    } close { *this };
    return ACommand();
}

void TPageSearch::Search(TSearchStyle ASearchStyle)
{
    Run([&] { FEngine.Search(ASearchStyle); });
}

int64_t TPageSearch::FindAll()
{
    return Run([&] { return FEngine.FindAll(); });
}

void TPageSearch::Replace(const std::vector<uint8_t>& AReplacement)
{
    Run([&] { FEngine.Replace(AReplacement); });
}

int64_t TPageSearch::ReplaceAll(const std::vector<uint8_t>& AReplacement)
{
    return Run([&] { return FEngine.ReplaceAll(AReplacement); });
}

int64_t TPageSearch::SearchCaret()
{
    // A negative row is no caret place; it is reported as -1 and not converted.
    if (FView.CaretPosData().RowIndex < 0)
        return -1;
    return FView.CaretPosToAddress(FView.CaretPosData());
}

void TPageSearch::ShowSearchStatus(const std::u16string& AText)
{
    if (OnStatus)
        OnStatus(QString::fromStdU16String(AText));
}

bool TPageSearch::ReplacePlaces(const std::vector<int64_t>& APlaces, const std::vector<uint8_t>& ABytes)
{
    // The progress dialog of the scan goes before the edit's own.
    CloseProgress();
    // Without a handler the replacement counts as refused.
    return OnReplace && OnReplace(APlaces, ABytes);
}

QProgressDialog* TPageSearch::ProgressDialog() const
{
    return FProgress.data();
}

qint64 TPageSearch::Now() const
{
    return OnClock ? OnClock() : FTimer.elapsed();
}

TStream* TPageSearch::SearchStream()
{
    return FStream ? FStream() : nullptr;
}

int64_t TPageSearch::SearchHighAddress()
{
    return FHighAddress ? FHighAddress() : 0;
}

bool TPageSearch::GetSearchBuff(std::vector<uint8_t>& ABuff)
{
    bool confirmed;
    if (OnGetSearchBuff) {
        confirmed = OnGetSearchBuff(ABuff);
    } else {
        // A fresh dialog every time, so its inputs start empty.
        TdlgFindData dialog(FOwner ? FOwner->window() : nullptr);
        confirmed = dialog.GetSearchBuff(ABuff);
        // Cancelling clears the flag, while an answer through OnGetSearchBuff leaves it as it was.
        FIgnoreCase = confirmed && dialog.IgnoreCase();
    }
    // The time the user spent in the dialog is not time the scan took.
    FStartedAt = Now();
    return confirmed;
}

void TPageSearch::DropSelectionsAtTag(int32_t ATag)
{
    FView.Selections().DropSelectionsAtTag(ATag);
}

void TPageSearch::AddSelection(int32_t ATag, int64_t AFirst, int64_t ALast, TColor AColor)
{
    FView.Selections().Add(ATag, AFirst, ALast, AColor);
}

bool TPageSearch::HasSelection(int32_t ATag, int64_t AFirst, int64_t ALast)
{
    const TSelections& list = FView.Selections();
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TSelection s = list.GetItem(i);
        // Only the same tag with both ends equal counts; an overlapping mark does not.
        if (s.Tag == ATag && s.SelStart == AFirst && s.SelEnd == ALast)
            return true;
    }
    return false;
}

bool TPageSearch::IsDarkMode()
{
    return FView.ColorMap().IsDarkMode();
}

void TPageSearch::FocusOnAddress(int64_t AAddress)
{
    FView.FocusOnAddress(AAddress, TCaretChangeMode::ccmSetNewSelection);
}

void TPageSearch::ShowSearchMessage(const std::u16string& AText)
{
    // Closed first, so that the message does not open on top of the modal progress dialog.
    CloseProgress();
    QString text = QString::fromStdU16String(AText);
    if (OnMessage)
        OnMessage(text);
    else
        QMessageBox::information(FOwner ? FOwner->window() : nullptr, QStringLiteral("Quillon"), text);
}

bool TPageSearch::SearchProgress(int64_t APosition)
{
    qint64 now = Now();
    if (!FProgress) {
        // With a start at 1000 ms, a call at 1499 goes on without a dialog and one at 1500 creates
        // it.
        if (now - FStartedAt < ProgressDelayMs)
            return true;
        FProgress = NewProgressDialog(FOwner, ProgressRange, Qt::WindowModal);
        // Dated back by one interval, so the check below passes at once and the new dialog is
        // filled in this same call.
        FLastShownAt = now - ProgressRefreshMs;
    }
    if (now - FLastShownAt >= ProgressRefreshMs) {
        FLastShownAt = now;
        ShowProgress(APosition);
    }
    return !FProgress->wasCanceled();
}

void TPageSearch::ShowProgress(int64_t APosition)
{
    // At least 1, because the position is divided by it: address 512 of 2048 gives step 250, and
    // an empty document does not divide by zero.
    int64_t high = std::max<int64_t>(SearchHighAddress(), 1);
    FProgress->setLabelText(QStringLiteral("Searching at %1 of %2").arg(SelectionLine(APosition), SelectionLine(high)));
    // A modal progress dialog handles the pending events here, the Cancel button's among them.
    FProgress->setValue(int(double(APosition) * ProgressRange / double(high)));
}

void TPageSearch::CloseProgress()
{
    // Calling this again does no harm: deleting null does nothing, and the QPointer has already
    // turned null if the owner deleted the dialog.
    delete FProgress.data();
    FProgress = nullptr;
}
