// TdlgSelections: the small modeless window that lists the search matches kept in the active
// document (address, length, kind); and TSelectionsKeeper, the main window's one such window.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QTreeView;
class TSelections;
class TSelectionRows;

// One kept match as the list shows it: where it starts and how many bytes it covers.
struct TSelectionRow {
    int64_t Address = 0;
    int64_t Length = 0;
    bool operator==(const TSelectionRow&) const = default;
};

// One address as the list writes it: 16 upper-case hexadecimal digits, no prefix.
QString SelectionLine(int64_t AAddress);
// Replaces ARows with the kept matches (tag 2) of ASelections, in list order.
void LoadSelection(const TSelections& ASelections, QList<TSelectionRow>& ARows);
// The rows' addresses as the list writes them, one line each.
QStringList SelectionLines(const QList<TSelectionRow>& ARows);

class TdlgSelections : public QWidget
{
    Q_OBJECT

public:
    explicit TdlgSelections(QWidget* AOwner);
    TdlgSelections(const TdlgSelections&) = delete;
    TdlgSelections& operator=(const TdlgSelections&) = delete;

    // Replaces every row at once.
    void SetRows(const QList<TSelectionRow>& ARows);
    const QList<TSelectionRow>& Rows() const;
    // The address column as the list writes it.
    QStringList Lines() const { return SelectionLines(Rows()); }
    // The row the user picked (current and selected), -1 when none.
    int PickedRow() const;

    QTreeView* ListBox;

signals:
    // The window is closing; it frees itself afterwards.
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    TSelectionRows* FRows;
};

// The main window's selection list: at most one window, opened by the menu entry, refilled from
// the active page, and forgotten when the user closes it.
class TSelectionsKeeper
{
public:
    // ALoadSelection fills a list from the active page; AFocusOnAddress moves the active page's
    // view to an address as a new selection.
    TSelectionsKeeper(QWidget* AMainWindow, std::function<void(QList<TSelectionRow>&)> ALoadSelection,
        std::function<void(int64_t)> AFocusOnAddress);
    // Closes an open window with its keeper.
    ~TSelectionsKeeper();
    TSelectionsKeeper(const TSelectionsKeeper&) = delete;
    TSelectionsKeeper& operator=(const TSelectionsKeeper&) = delete;

    // The menu entry: opens the window (or takes the open one), fills it and shows it, modeless.
    void ShowSelected1Click();
    // Refills the window from the active page when it is open.
    void RefreshSelections();
    // The double-click handler of the list.
    void SelectionsDblClick();

    // The open window, nullptr when none is open.
    TdlgSelections* dlgSelections() const { return FWindow.data(); }

private:
    QWidget* FMainWindow;
    std::function<void(QList<TSelectionRow>&)> FLoadSelection;
    std::function<void(int64_t)> FFocusOnAddress;
    QPointer<TdlgSelections> FWindow;
};
