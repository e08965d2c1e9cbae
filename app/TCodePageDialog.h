// TdlgCodePage: the dialog of "Other code page…", which lists the code pages the converter offers
// by number and description under a filter field and refuses, with the reason, one the view
// cannot show one character per byte.
#pragma once

#include "view/TCodePageList.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;

class TdlgCodePage : public QDialog
{
    Q_OBJECT

public:
    // ACurrent is the row chosen at first when the list has it.
    TdlgCodePage(QWidget* AOwner, std::vector<TCodePageEntry> AList, int32_t ACurrent);
    TdlgCodePage(const TdlgCodePage&) = delete;
    TdlgCodePage& operator=(const TdlgCodePage&) = delete;

    // OK, Enter and a double click: closes the dialog on a code page the view can show, else
    // says why not and stays open.
    void TryAccept();
    // The accepted code page; 0 before one is accepted.
    int32_t CodePage() const { return FCodePage; }
    // The code page of the current row, 0 when the filter left none.
    int32_t CurrentCodePage() const;
    // Why the view cannot show ACodePage, empty when it can.
    static QString RefusalText(const TCodePageEntry& AEntry);

    QLineEdit* edFilter;
    QTreeWidget* lvPages;
    QLabel* lblError;

protected:
    // The filter field keeps the focus: the keys that move through a list move the list's row.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ApplyFilter();

    std::vector<TCodePageEntry> FList;
    int32_t FCodePage = 0;
};
