// The test page: a real file handle, plain fields for the view.
#include "FakePage.h"

#include "view/KvTypes.h"
#include "view/TCharEncoder.h"

#include <QFileInfo>

// A function-local static shared by all pages: the constructor appends, the destructor erases, so
// it lists the living pages in creation order.
std::vector<FakePage*>& FakePage::Alive()
{
    static std::vector<FakePage*> pages;
    return pages;
}

QStringList& FakePage::SaveLog()
{
    static QStringList log;
    return log;
}

QStringList& FakePage::LockedFiles()
{
    static QStringList files;
    return files;
}

FakePage::FakePage()
    : FWidget(new QWidget)
{
    Alive().push_back(this);
}

FakePage::~FakePage()
{
    Close();
    std::erase(Alive(), this);
    // The tab sheet normally owns the widget by then; a page never placed on one frees it here.
    if (!FWidget->parent())
        delete FWidget;
}

QString FakePage::FileName() const
{
    return QFileInfo(FFilePath).fileName();
}

QString FakePage::FilePath() const
{
    return FFilePath;
}

bool FakePage::HoldsFile(const QString& APath) const
{
    // A closed page keeps its path, so Active() must come first. Canonical paths let a relative
    // path or a symbolic link match the same file.
    return Active() && QFileInfo(FFilePath).canonicalFilePath() == QFileInfo(APath).canonicalFilePath();
}

void FakePage::OpenFile(const QString& AFilePath, bool AReadOnly)
{
    auto file = std::make_unique<QFile>(AFilePath);
    bool readOnly = false;
    // A forced or locked read-only open skips the read-write attempt; otherwise its failure falls
    // through to the read-only one. ExistingOnly keeps ReadWrite from creating a missing file.
    if (AReadOnly || LockedFiles().contains(AFilePath) || !file->open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        readOnly = true;
        if (!file->open(QIODevice::ReadOnly))
            throw EFOpenError(Format("Cannot open file \"%s\". %s", AFilePath.toUtf8().constData(),
                file->errorString().toUtf8().constData()));
    }
    // Set only once the file is open, so a throw above leaves the page on its previous file.
    FFile = std::move(file);
    FReadOnly = readOnly;
    FFilePath = AFilePath;
}

void FakePage::Save(const QString& AFilePath)
{
    if (!FailNextSave.isEmpty()) {
        QString message = FailNextSave;
        // Cleared before the throw, so just one save fails; Modified, Saves and the log stay as
        // they were.
        FailNextSave.clear();
        throw EWriteError(message.toStdString());
    }
    Saves.push_back(AFilePath);
    if (!AFilePath.isEmpty())
        FFilePath = AFilePath;
    Modified = false;
    SaveLog() << FileName();
}

void FakePage::Close()
{
    FFile.reset();
    Modified = false;
    UndoAvailable = RedoAvailable = false;
}

bool FakePage::BookmarkPresent(int AIndex) const
{
    return AIndex >= 0 && AIndex <= 9 && Bookmarks[AIndex] != 0;
}

void FakePage::ToggleBookmark(int AValue)
{
    int64_t rowAddress = Caret.RowIndex * RowBytes;
    // Toggling again on the same row clears the bookmark; on another row it moves there. Row 3 of
    // 16 bytes stores 48.
    Bookmarks[AValue] = Bookmarks[AValue] == rowAddress ? 0 : rowAddress;
}

QString FakePage::EncoderDisplayName() const
{
    return QStringLiteral("Western European (Windows)");
}

bool FakePage::SetCodePage(int32_t ACodePage)
{
    if (!CanLayOut(ProbeCodePage(ACodePage).Layout))
        return false;
    ShownCodePage = ACodePage;
    Encoding = TCharEncoderType::cetCodePage;
    return true;
}

int64_t FakePage::CaretPosToAddress(const TCaretPosData& AValue) const
{
    if (AValue.RowIndex < 0)
        return -1;
    // Two characters per byte in the value column, one in the text column.
    int32_t offset = AValue.Column == TColumnType::ctOpcode ? AValue.CharIndex / 2 : AValue.CharIndex;
    // Row 2 of 16 bytes, character 5: 32 + 2 = 34 in the value column, 37 in the text column.
    return AValue.RowIndex * RowBytes + offset;
}

void FakePage::Select(int64_t AStart, int64_t AEnd)
{
    // Both ends are set before the handler runs, so it reads the new selection.
    SelStartAddr = AStart;
    SelEndAddr = AEnd;
    if (OnViewStateChange)
        OnViewStateChange();
}
