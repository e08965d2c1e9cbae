// TSaveQuestions: what the window asks and says around saving — replacing an existing file,
// a link or a write-protected file with Save As, a save that failed, and closing a page whose
// save could neither finish nor put the old bytes back.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class ESaveFailed;
class QWidget;

// How a page whose save stayed unfinished is closed.
enum class TUnfinishedAnswer { uaRetry, uaPutBack, uaLeaveJournal, uaCancel };

class TSaveQuestions
{
    Q_DECLARE_TR_FUNCTIONS(TSaveQuestions)

public:
    // Asks through AAsk before Save As writes APath when something is there, naming where a
    // link leads and saying when the file is write-protected; true when the save may go on.
    // Raises EFCreateError, asking nothing, for a link another user planted in a shared folder.
    static bool ConfirmTarget(const QString& APath, const std::function<bool(const QString&)>& AAsk);
    // The error a user reads for a failed save of the file APath.
    static QString SaveFailedMessage(const ESaveFailed& AError, const QString& APath);
    // The question before a page with an unfinished save of AFileName closes.
    static QString UnfinishedQuestion(const QString& AFileName);

    // The default boxes behind those seams.
    static bool AskReplace(QWidget* AParent, const QString& AMessage);
    static TUnfinishedAnswer AskUnfinished(QWidget* AParent, const QString& AMessage);
};
