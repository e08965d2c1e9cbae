// TPageSearch: the search of one document page on its hex view, with the search dialog, the
// end-of-search message and, for long scans, a progress dialog with a Cancel button.
#pragma once

#include "document/TDataSearch.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;
class TKvCustomHexView;

class TPageSearch : private IDataSearchHost
{
public:
    // A scan that has run this long shows the progress dialog.
    static constexpr qint64 ProgressDelayMs = 500;

    // AView shows the marks; AStream gives the shown bytes (nullptr when no document is open)
    // and AHighAddress the document's size at opening. AOwner parents the dialogs.
    TPageSearch(QWidget* AOwner, TKvCustomHexView& AView, std::function<TStream*()> AStream,
        std::function<int64_t()> AHighAddress);
    ~TPageSearch();
    TPageSearch(const TPageSearch&) = delete;
    TPageSearch& operator=(const TPageSearch&) = delete;

    void Search(TSearchStyle ASearchStyle);
    bool SearchNextAvailable() const { return FEngine.SearchNextAvailable(); }
    const TDataSearch& Engine() const { return FEngine; }

    // The progress dialog of the running scan, nullptr when none is shown.
    QProgressDialog* ProgressDialog() const;

    // Seams: the search dialog (default: a fresh TdlgFindData), the information box (default:
    // a message box titled "Quillon"), and the clock in milliseconds that decides when the
    // progress dialog appears (default: the time since the scan started).
    std::function<bool(std::vector<uint8_t>&)> OnGetSearchBuff;
    std::function<void(const QString&)> OnMessage;
    std::function<qint64()> OnClock;

private:
    TStream* SearchStream() override;
    int64_t SearchHighAddress() override;
    bool GetSearchBuff(std::vector<uint8_t>& ABuff) override;
    void DropSelectionsAtTag(int32_t ATag) override;
    void AddSelection(int32_t ATag, int64_t AFirst, int64_t ALast, TColor AColor) override;
    bool IsDarkMode() override;
    void FocusOnAddress(int64_t AAddress) override;
    void ShowSearchMessage(const std::u16string& AText) override;
    bool SearchProgress(int64_t APosition) override;

    qint64 Now() const;
    void ShowProgress(int64_t APosition);
    void CloseProgress();

    QWidget* FOwner;
    TKvCustomHexView& FView;
    std::function<TStream*()> FStream;
    std::function<int64_t()> FHighAddress;
    TDataSearch FEngine;
    QElapsedTimer FTimer;
    qint64 FStartedAt = 0;
    qint64 FLastShownAt = 0;
    QPointer<QProgressDialog> FProgress;
};
