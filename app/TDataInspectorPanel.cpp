// The data inspector panel: a field per type for the bytes at the caret, the byte order switch,
// and writing typed values through the page's edit history.
#include "app/TDataInspectorPanel.h"

#include "app/IHexEditorPage.h"
#include "app/IPageData.h"
#include "view/TCharEncoder.h"

#include <QAbstractEventDispatcher>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

QString Text(const std::u16string& AText)
{
    return QString::fromStdU16String(AText);
}

// The caret's byte address on APage, -1 when it has none.
int64_t CaretAddress(IHexEditorPage& APage)
{
    const TCaretPosData caret = APage.CaretPosData();
    return caret.RowIndex < 0 ? -1 : APage.CaretPosToAddress(caret);
}

} // namespace

TDataInspectorPanel::TDataInspectorPanel(std::function<IHexEditorPage*()> APage, QWidget* AParent)
    : QWidget(AParent)
    , FPage(std::move(APage))
{
    // The page is asked for through FPage at each refresh and never kept as a usable pointer, so
    // the panel follows whichever page is active at that moment. The members start at nullptr and
    // are filled in here, and Refresh and ShowValues use them unchecked, so nothing may call those
    // before the grid and both labels exist.
    setObjectName(QStringLiteral("DataInspector"));
    auto* layout = new QVBoxLayout(this);
    auto* order = new QHBoxLayout;
    FLittle = new QRadioButton(tr("小端"), this);
    FLittle->setToolTip(QStringLiteral("Little-endian"));
    FBig = new QRadioButton(tr("大端"), this);
    FBig->setToolTip(QStringLiteral("Big-endian"));
    FLittle->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(FLittle);
    group->addButton(FBig);
    // Listening to FBig alone is enough: the two buttons exclude each other, so choosing either
    // one toggles FBig exactly once.
    connect(FBig, &QRadioButton::toggled, this, [this](bool AOn) { SetBigEndian(AOn); });
    order->addWidget(FLittle);
    order->addWidget(FBig);
    order->addStretch();
    layout->addLayout(order);
    FAddress = new QLabel(this);
    layout->addWidget(FAddress);

    auto* grid = new QGridLayout;
    for (int i = 0; i < InspectorFieldCount; ++i) {
        const auto field = TInspectorField(i);
        grid->addWidget(new QLabel(Text(TDataInspector::FieldName(field)), this), i, 0);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Field%1").arg(i));
        // Room for the longest value, a GUID with its braces.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);
        FFields[size_t(i)] = edit;
        grid->addWidget(edit, i, 1);
        // Qt sends returnPressed before editingFinished, so Commit still finds the typed text. If
        // Commit refuses it, the field keeps its focus and its modified flag, and ShowValues
        // leaves it there to be corrected.
        connect(edit, &QLineEdit::returnPressed, this, [this, field, edit] { Commit(field, edit->text()); });
        // Leaving a field without Enter drops what was typed there: the next refresh rewrites it.
        connect(edit, &QLineEdit::editingFinished, this, [this] { FShownValid = false; });
    }
    layout->addLayout(grid);
    FMessage = new QLabel(this);
    FMessage->setWordWrap(true);
    FMessage->setStyleSheet(QStringLiteral("color: #C00000"));
    layout->addWidget(FMessage);
    layout->addStretch();

    // aboutToBlock comes each time the event loop is about to wait, so caret moves, edits and page
    // switches are picked up without the page having to signal them.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (isVisible())
                Refresh();
        });
}

void TDataInspectorPanel::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    // The idle refresh skips a hidden panel, so the fields may be stale until this catches up.
    Refresh();
}

QString TDataInspectorPanel::Message() const
{
    return FMessage->text();
}

void TDataInspectorPanel::ShowMessage(const QString& AText)
{
    FMessage->setText(AText);
}

void TDataInspectorPanel::SetBigEndian(bool AValue)
{
    FInspector.SetBigEndian(AValue);
    // Checking a button fires toggled, which enters this method again. By then FBig already agrees
    // with AValue, so the nested call goes straight to Refresh and the recursion ends after one
    // level.
    if (FBig->isChecked() != AValue)
        (AValue ? FBig : FLittle)->setChecked(true);
    Refresh();
}

void TDataInspectorPanel::Refresh()
{
    IHexEditorPage* page = FPage ? FPage() : nullptr;
    IPageData* data = page && page->Active() ? page->PageData() : nullptr;
    TShown now;
    now.BigEndian = FInspector.BigEndian();
    uint8_t bytes[TDataInspector::MaxFieldBytes];
    if (data) {
        now.Page = page;
        now.Address = CaretAddress(*page);
        // Near the end of the data fewer bytes than asked for come back; only those n are kept,
        // and the size of Bytes later tells which fields are complete.
        const int32_t n = now.Address < 0 ? 0 : data->ReadShown(now.Address, bytes, TDataInspector::MaxFieldBytes);
        now.Bytes.assign(bytes, bytes + n);
        now.Editable = !page->ReadOnly();
        // The encoding is part of the snapshot so that changing it alone, with the same bytes and
        // caret, still redraws the fields.
        now.Encoding = data->Encoder().DisplayName();
    }
    if (FShownValid && now == FShown)
        return;
    // An error message lasts until the caret or the page changes, so this has to compare before
    // FShown is replaced.
    if (now.Page != FShown.Page || now.Address != FShown.Address)
        ShowMessage({});
    FShown = now;
    FShownValid = true;
    FInspector.SetData(now.Bytes.data(), int32_t(now.Bytes.size()));
    FInspector.SetEncoder(data ? &data->Encoder() : nullptr);
    FAddress->setText(now.Address < 0 ? QString() : tr("地址 %1").arg(QString::number(now.Address, 16).toUpper()));
    ShowValues(data && now.Address >= 0 && now.Editable);
}

void TDataInspectorPanel::ShowValues(bool AEditable)
{
    const bool any = FShown.Address >= 0 && FShown.Page;
    for (int i = 0; i < InspectorFieldCount; ++i) {
        const auto field = TInspectorField(i);
        QLineEdit* edit = FFields[size_t(i)];
        // A value being typed stays until Enter or leaving the field.
        if (edit->hasFocus() && edit->isModified())
            continue;
        edit->setText(any ? Text(FInspector.Text(field)) : QString());
        edit->setModified(false);
        // A field reaching past the data cannot be typed into: with 3 bytes left, one whose
        // FieldSize is 4 is read-only.
        edit->setReadOnly(!AEditable || !TDataInspector::FieldEditable(field)
            || int32_t(FShown.Bytes.size()) < TDataInspector::FieldSize(field));
    }
}

bool TDataInspectorPanel::Commit(TInspectorField AField, const QString& AText)
{
    // The address, byte count and byte order used below come from the last refresh, so they are
    // brought up to date first. The typed text survives this, since it was passed in as AText.
    Refresh();
    IHexEditorPage* page = FPage ? FPage() : nullptr;
    IPageData* data = page && page->Active() ? page->PageData() : nullptr;
    const char16_t* name = TDataInspector::FieldName(AField);
    // Each refusal is thrown as an Exception, so the checks here and those thrown by Parse or
    // WriteBytes end in the same message line.
    try {
        if (!data || FShown.Address < 0)
            throw Exception("No document is open");
        if (page->ReadOnly())
            throw Exception("The document is read-only");
        if (int32_t(FShown.Bytes.size()) < TDataInspector::FieldSize(AField))
            throw Exception(Format("%s needs %d bytes, but the data ends before them", ToUtf8(name).c_str(),
                int(TDataInspector::FieldSize(AField))));
        const std::vector<uint8_t> bytes = FInspector.Parse(AField, AText.toStdU16String());
        data->WriteBytes(FShown.Address, bytes);
    } catch (const Exception& e) {
        ShowMessage(QString::fromUtf8(e.what()));
        return false;
    }
    ShowMessage({});
    // ShowValues skips a focused field that is marked modified, and after Enter this one still has
    // the focus; without clearing the mark it would keep the typed spelling.
    Field(AField)->setModified(false);
    // Writing a value equal to the old one leaves the snapshot unchanged, and Refresh would return
    // early; this forces the field to be rewritten in its normal form.
    FShownValid = false;
    Refresh();
    return true;
}
