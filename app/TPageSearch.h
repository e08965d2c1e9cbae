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
    // Find All, Replace and Replace All with the progress dialog of long scans.
    int64_t FindAll();
    void Replace(const std::vector<uint8_t>& AReplacement);
    int64_t ReplaceAll(const std::vector<uint8_t>& AReplacement);
    bool SearchNextAvailable() const { return FEngine.SearchNextAvailable(); }
    const TDataSearch& Engine() const { return FEngine; }
    TDataSearch& Engine() { return FEngine; }

    // The progress dialog of the running scan, nullptr when none is shown.
    QProgressDialog* ProgressDialog() const;

    // Seams: the search dialog (default: a fresh TdlgFindData), the information box (default:
    // a message box titled "Quillon"), and the clock in milliseconds that decides when the
    // progress dialog appears (default: the time since the scan started).
    std::function<bool(std::vector<uint8_t>&)> OnGetSearchBuff;
    std::function<void(const QString&)> OnMessage;
    std::function<qint64()> OnClock;
    // A passing note for the status bar (the search went round the end, a count).
    std::function<void(const QString&)> OnStatus;
    // Records the replacement of the bytes at every place as one edit; false when the page
    // cannot write.
    std::function<bool(const std::vector<int64_t>&, const std::vector<uint8_t>&)> OnReplace;

private:
    TStream* SearchStream() override;
    int64_t SearchHighAddress() override;
    bool GetSearchBuff(std::vector<uint8_t>& ABuff) override;
    bool SearchIgnoreCase() override { return FIgnoreCase; }
    int64_t SearchCaret() override;
    void ShowSearchStatus(const std::u16string& AText) override;
    bool ReplacePlaces(const std::vector<int64_t>& APlaces, const std::vector<uint8_t>& ABytes) override;
    // Runs one engine command with the progress dialog closed afterwards, also on errors.
    template <class F> auto Run(F ACommand) -> decltype(ACommand());
    void DropSelectionsAtTag(int32_t ATag) override;
    void AddSelection(int32_t ATag, int64_t AFirst, int64_t ALast, TColor AColor) override;
    bool HasSelection(int32_t ATag, int64_t AFirst, int64_t ALast) override;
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
    bool FIgnoreCase = false;
};
