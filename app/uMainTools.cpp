// The main window's data tools: the data inspector dock with its toggle command, and the
// checksum command with its dialog.
#include "app/uMain.h"

#include "app/IPageData.h"
#include "app/TChecksumDialog.h"
#include "app/TCommand.h"
#include "app/TDataInspectorPanel.h"

#include <QDockWidget>
#include <QSettings>
#include <QStyle>
#include <QScreen>

namespace
{

const QString InspectorVisibleKey = QStringLiteral("DataInspector/Visible");
// The checksum reader's window: big enough for long reads, small enough to stay in the cache.
constexpr int32_t ChecksumWindowSize = 4 * 1024 * 1024;

QString Hex(int64_t AValue)
{
    return QString::number(quint64(AValue), 16).toUpper();
}

} // namespace

void TdlgHexEditor::CreateToolPanels()
{
    FInspectorDock = new QDockWidget(tr("数据检查器"), this);
    FInspectorDock->setObjectName(QStringLiteral("DataInspectorDock"));
    FInspectorDock->setToolTip(QStringLiteral("Data inspector"));
    addDockWidget(Qt::RightDockWidgetArea, FInspectorDock);
    // The panel lays out two dozen captions and fields: a dock that starts hidden, as it does
    // unless the user left it open, gets it when it first shows, not before the window's first frame.
    const bool visible = QSettings().value(InspectorVisibleKey, false).toBool();
    if (visible)
        DataInspector();
    FInspectorDock->setVisible(visible);
    // Hidden by its own close button while the window shows, it stays hidden next time; the
    // window going away hides it too, which is not the user's choice. Shown by any means (the
    // command, the window's dock menu), it gets its panel first.
    connect(FInspectorDock, &QDockWidget::visibilityChanged, this, [this](bool AVisible) {
        if (AVisible) {
            DataInspector();
            MakeRoomForInspector();
        }
        if (isVisible())
            SaveInspectorVisible();
    });
}

QRect TdlgHexEditor::WidenedFrame(const QRect& AFrame, int AFrameWidth, int AWanted, const QRect& AArea)
{
    const int inside = std::min(AWanted, AArea.width() - AFrameWidth);
    QRect frame = AFrame;
    if (inside + AFrameWidth <= AFrame.width())
        return frame;
    frame.setWidth(inside + AFrameWidth);
    if (frame.right() > AArea.right())
        frame.moveRight(AArea.right());
    frame.moveLeft(std::max(frame.left(), AArea.left()));
    return frame;
}

void TdlgHexEditor::MakeRoomForInspector()
{
    // The inspector docks beside the rows; where the window is too narrow for both, it grows as
    // far as the screen allows (and moves left if it must) rather than hide the characters.
    IHexEditorPage* page = ActiveFrame();
    const QScreen* screen = this->screen();
    if (!page || !screen || !isVisible() || isMaximized() || isFullScreen() || page->RowWidth() <= 0)
        return;
    const int rows = page->RowWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    const int dock = std::max(FInspectorDock->width(), FInspectorDock->sizeHint().width());
    const int wanted = rows + dock + style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
    const int frameWidth = frameGeometry().width() - width();
    const QRect frame = WidenedFrame(frameGeometry(), frameWidth, wanted, screen->availableGeometry());
    if (frame == frameGeometry())
        return;
    resize(frame.width() - frameWidth, height());
    move(frame.topLeft());
}

TDataInspectorPanel* TdlgHexEditor::DataInspector()
{
    if (!FInspector) {
        FInspector = new TDataInspectorPanel([this] { return ActiveFrame(); }, FInspectorDock);
        FInspectorDock->setWidget(FInspector);
    }
    return FInspector;
}

void TdlgHexEditor::SaveInspectorVisible()
{
    // The window showing the dock it restored reports the same state: writing the settings file
    // again for it would cost every launch a file replaced on disk.
    QSettings settings;
    const bool visible = !FInspectorDock->isHidden();
    if (settings.value(InspectorVisibleKey, false).toBool() != visible)
        settings.setValue(InspectorVisibleKey, visible);
}

void TdlgHexEditor::CreateToolCommands()
{
    TCommand* inspector
        = AddCommand(QStringLiteral("acDataInspector"), QStringLiteral("View"), QStringLiteral("Data Inspector"), 0);
    inspector->setCheckable(true);
    inspector->OnExecute = [this](TCommand*) {
        if (FInspectorDock->isHidden())
            DataInspector();
        FInspectorDock->setVisible(FInspectorDock->isHidden());
        SaveInspectorVisible();
    };
    inspector->OnUpdate = [this](TCommand* C) { C->setChecked(FInspectorDock && !FInspectorDock->isHidden()); };

    TCommand* checksums
        = AddCommand(QStringLiteral("acChecksums"), QStringLiteral("Edit"), QStringLiteral("Checksums..."), 0);
    checksums->OnExecute = [this](TCommand*) { acChecksumsExecute(); };
    checksums->OnUpdate = [this](TCommand* C) { C->setEnabled(PageActive() && ActiveFrame()->PageData()); };
}

void TdlgHexEditor::acChecksumsExecute()
{
    IHexEditorPage* page = ActiveFrame();
    IPageData* data = page ? page->PageData() : nullptr;
    if (!data || !page->Active())
        return;
    // The selection when there is one (both ends included), else the whole file.
    int64_t start = 0, count = data->DataSize();
    QString range = tr("整个文件 (%1 字节)").arg(count);
    if (page->SelStart() != page->SelEnd()) {
        start = std::min(page->SelStart(), page->SelEnd());
        const int64_t last = std::min(std::max(page->SelStart(), page->SelEnd()), count - 1);
        count = std::max<int64_t>(last - start + 1, 0);
        range = tr("选择 %1-%2 (%3 字节)").arg(Hex(start), Hex(last)).arg(count);
    }
    auto* dialog = new TChecksumDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Modal for the window: nothing can edit or close the document while the values are computed.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    auto reader = data->OpenShownReader(ChecksumWindowSize);
    dialog->Compute(*reader, start, count, range);
}
