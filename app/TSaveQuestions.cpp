// The questions and messages around saving, with the answers a user can give.
#include "app/TSaveQuestions.h"

#include "app/uFileNameBytes.h"
#include "document/TDocumentFile.h"
#include "files/TSaveTarget.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <cerrno>

// Settles whether a save may replace what stands at a path, and words the questions and failures
// around it. ConfirmTarget inspects the path, throws for a planted link, and otherwise gathers the
// facts into one question for AAsk; a path where nothing exists is accepted unasked. The message
// functions only build text, while AskReplace and AskUnfinished show a box and turn the clicked
// button into an answer.
bool TSaveQuestions::ConfirmTarget(const QString& APath, const std::function<bool(const QString&)>& AAsk)
{
    const TSaveTarget target = InspectSaveTarget(FileNameToBytes(APath));
    if (target.Planted)
        throw EFCreateError(
            tr("无法创建文件 \"%1\"。它是其他用户在任何人都可写入的文件夹中创建的链接，因此不会跟随它。")
                .arg(APath)
                .toStdString());
    // A refusal does not end the function by itself: if CheckLinkFollowable returns, the question
    // below is still asked.
    if (!target.Refusal.empty())
        CheckLinkFollowable(FileNameToBytes(APath));
    if (!target.Exists)
        return true;
    const QString linkTarget = QFile::decodeName(QByteArray::fromStdString(target.LinkTarget));
    QStringList lines;
    // Both names go into one arg call, which fills the markers in a single pass, so a path that
    // itself contains %2 is not expanded again.
    if (!target.Link)
        lines << tr("\"%1\" 已存在。").arg(APath);
    else if (target.Dangling)
        lines << tr("\"%1\" 是指向 \"%2\" 的链接，但 \"%2\" 不存在：保存的文件将取代这个链接。").arg(APath, linkTarget);
    else
        lines << tr("\"%1\" 是指向 \"%2\" 的链接：将替换 \"%2\" 的内容，链接本身保持不变。").arg(APath, linkTarget);
    if (target.WriteProtected)
        lines << tr("该文件是写保护的。");
    lines << tr("要替换吗？");
    // Without a callback the answer is no, so nothing is replaced unasked.
    return AAsk && AAsk(lines.join(QLatin1Char('\n')));
}

QString TSaveQuestions::SaveFailedMessage(const ESaveFailed& AError, const QString& APath)
{
    const QString reason = QString::fromUtf8(AError.Reason().c_str());
    // Only an unfinished save has left new bytes in the file; otherwise the message can say that
    // the file is as before.
    if (!AError.Unfinished())
        return tr("无法保存文件 \"%1\"：%2。文件保持保存前的样子。").arg(APath, reason);
    // A full disk changes only the advice: free some space, rather than wait until the disk can be
    // written.
    if (AError.Error() == ENOSPC)
        return tr("无法保存文件 \"%1\"：%2。文件现在含有部分新字节；在磁盘有空间时打开它，保存将根据其日志完成。")
            .arg(APath, reason);
    return tr("无法保存文件 \"%1\"：%2。文件现在含有部分新字节；在磁盘可以再次写入时打开它，保存将根据其日志完成。")
        .arg(APath, reason);
}

QString TSaveQuestions::UnfinishedQuestion(const QString& AFileName)
{
    return tr("\"%1\" 的保存没有完成：文件含有部分新字节，其日志已保留。\n\n"
              "重试：再次保存。\n"
              "恢复旧字节：文件恢复为保存前的样子，未保存的编辑被丢弃。\n"
              "保留日志：下次打开该文件时完成保存。")
        .arg(AFileName);
}

bool TSaveQuestions::AskReplace(QWidget* AParent, const QString& AMessage)
{
    QMessageBox box(QMessageBox::Warning, tr("确认"), AMessage, QMessageBox::NoButton, AParent);
    QPushButton* replace = box.addButton(tr("替换"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(tr("取消"), QMessageBox::RejectRole);
    // Enter cancels, so replacing takes a deliberate choice.
    box.setDefaultButton(cancel);
    box.exec();
    return box.clickedButton() == replace;
}

TUnfinishedAnswer TSaveQuestions::AskUnfinished(QWidget* AParent, const QString& AMessage)
{
    QMessageBox box(QMessageBox::Warning, tr("确认"), AMessage, QMessageBox::NoButton, AParent);
    QPushButton* retry = box.addButton(tr("重试"), QMessageBox::AcceptRole);
    QPushButton* putBack = box.addButton(tr("恢复旧字节"), QMessageBox::DestructiveRole);
    QPushButton* leave = box.addButton(tr("保留日志"), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(tr("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    // Named explicitly, so that Escape or closing the box gives the cancel answer.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == retry)
        return TUnfinishedAnswer::uaRetry;
    if (box.clickedButton() == putBack)
        return TUnfinishedAnswer::uaPutBack;
    // Whatever is not one of the three other buttons ends as uaCancel.
    return box.clickedButton() == leave ? TUnfinishedAnswer::uaLeaveJournal : TUnfinishedAnswer::uaCancel;
}
