// TdlgSelections: the small modeless window that lists the start addresses of the search matches
// kept in the active document; and TSelectionsKeeper, the main window's one such window.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QListWidget;
class TSelections;

// One line of the list: the address as 16 upper-case hexadecimal digits, no prefix.
QString SelectionLine(int64_t AAddress);
// Reads a line back: the line as a hexadecimal number that fits a signed 64-bit address.
bool ParseSelectionLine(const QString& ALine, int64_t& AAddress);
// Replaces the lines of AValue with the kept matches (tag 2) of ASelections, in list order.
void LoadSelection(const TSelections& ASelections, QStringList& AValue);

class TdlgSelections : public QWidget
{
    Q_OBJECT

public:
    explicit TdlgSelections(QWidget* AOwner);
    TdlgSelections(const TdlgSelections&) = delete;
    TdlgSelections& operator=(const TdlgSelections&) = delete;

    // Replaces every line at once, with the list's painting held back meanwhile.
    void SetLines(const QStringList& ALines);
    QStringList Lines() const;

    QListWidget* ListBox;

signals:
    // The window is closing; it frees itself afterwards.
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
};

// The main window's selection list: at most one window, opened by the menu entry, refilled from
// the active page, and forgotten when the user closes it.
class TSelectionsKeeper
{
public:
    // ALoadSelection fills a list from the active page; AFocusOnAddress moves the active page's
    // view to an address as a new selection.
    TSelectionsKeeper(QWidget* AMainWindow, std::function<void(QStringList&)> ALoadSelection,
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
    std::function<void(QStringList&)> FLoadSelection;
    std::function<void(int64_t)> FFocusOnAddress;
    QPointer<TdlgSelections> FWindow;
};
