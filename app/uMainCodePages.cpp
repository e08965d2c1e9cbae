// The code pages beyond the fixed encodings: "Other code page…" with its dialog, and the code
// pages chosen last as checkable entries of the encoding menu, kept in the settings.
#include "app/uMain.h"

#include "app/TCodePageDialog.h"
#include "app/TCommand.h"
#include "view/KvTypes.h"

#include <QSettings>

namespace
{

const QString RecentCodePagesKey = QStringLiteral("Encoding/RecentCodePages");

} // namespace

void TdlgHexEditor::CreateCodePageCommands()
{
    const QString encoding = QStringLiteral("Encoding");
    TCommand* other = AddCommand(QStringLiteral("acEncOtherCodePage"), encoding, QStringLiteral("Other code page…"), 0);
    other->OnExecute = [this](TCommand*) { acOtherCodePageExecute(); };
    // A long operation on the page reads its bytes as they are shown: no change of encoding meanwhile.
    auto mayChange = [this] { return PageActive() && !ActiveFrame()->Busy(); };
    other->OnUpdate = [mayChange](TCommand* C) { C->setEnabled(mayChange()); };
    for (int i = 0; i < int(TRecentCodePages::MaxCount); ++i) {
        // The digit is the entry's mnemonic, as in the recent files' menu, hidden or not.
        TCommand* recent
            = AddCommand(QStringLiteral("acEncRecent%1").arg(i + 1), encoding, QStringLiteral("&%1").arg(i + 1), i);
        recent->setCheckable(true);
        recent->setVisible(false);
        recent->OnExecute = [this](TCommand* C) { ShowCodePage(FRecentCodePages.Items().at(size_t(C->Tag()))); };
        recent->OnUpdate = [this, mayChange](TCommand* C) {
            const std::vector<int32_t>& items = FRecentCodePages.Items();
            const bool present = size_t(C->Tag()) < items.size();
            C->setEnabled(present && mayChange());
            const IHexEditorPage* page = ActiveFrame();
            C->setChecked(present && PageActive() && page->EncodeType() == TCharEncoderType::cetCodePage
                && page->CodePage() == items[size_t(C->Tag())]);
        };
    }
}

void TdlgHexEditor::acOtherCodePageExecute()
{
    const IHexEditorPage* page = ActiveFrame();
    const int32_t current = page->EncodeType() == TCharEncoderType::cetCodePage ? page->CodePage() : 0;
    TdlgCodePage dialog(this, AvailableCodePages(), current);
    const bool accepted = OnCodePageDialog ? OnCodePageDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (accepted && dialog.CodePage() > 0)
        ShowCodePage(dialog.CodePage());
}

void TdlgHexEditor::ShowCodePage(int32_t ACodePage)
{
    // A page kept from another machine may be missing here, or one the view refuses.
    if (!ActiveFrame()->SetCodePage(ACodePage)) {
        const TCodePageEntry entry { ACodePage, {}, ProbeCodePage(ACodePage).Layout, {} };
        throw Exception(TdlgCodePage::RefusalText(entry).toStdString());
    }
    FRecentCodePages.Add(ACodePage);
    RefreshRecentCodePages();
    if (FKeepSettings) {
        QSettings settings;
        SaveRecentCodePages(settings);
    }
    UpdateStatusBar();
    UpdateCommands();
}

void TdlgHexEditor::RefreshRecentCodePages()
{
    const std::vector<int32_t>& items = FRecentCodePages.Items();
    for (size_t i = 0; i < TRecentCodePages::MaxCount; ++i) {
        TCommand* recent = Command(QStringLiteral("acEncRecent%1").arg(i + 1));
        recent->setVisible(i < items.size());
        if (i < items.size()) {
            const QString description = QString::fromStdU16String(ProbeCodePage(items[i]).Description);
            recent->setText(QStringLiteral("&%1 %2 (%3)")
                                .arg(i + 1)
                                .arg(description.isEmpty() ? tr("不可用") : description)
                                .arg(items[i]));
        }
    }
}

void TdlgHexEditor::LoadRecentCodePages(const QSettings& ASettings)
{
    std::vector<int32_t> list;
    for (const QString& item : ASettings.value(RecentCodePagesKey).toStringList()) {
        bool ok = false;
        const int value = item.toInt(&ok);
        if (ok)
            list.push_back(value);
    }
    FRecentCodePages.Assign(list);
    RefreshRecentCodePages();
}

void TdlgHexEditor::SaveRecentCodePages(QSettings& ASettings) const
{
    QStringList list;
    for (int32_t codePage : FRecentCodePages.Items())
        list << QString::number(codePage);
    ASettings.setValue(RecentCodePagesKey, list);
}
