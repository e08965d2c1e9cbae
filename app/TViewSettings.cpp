// The view's settings: taken from a page, put on a page, written to and read from QSettings.
#include "app/TViewSettings.h"

#include "app/IHexEditorPage.h"

#include <QSettings>

#include <algorithm>

namespace
{

const QString Group = QStringLiteral("View/");
constexpr int ColumnCount = int(TColumnType::ctComment) + 1;
constexpr int MaxBytesInRow = 1024;
constexpr int MaxFontHeight = 200;
constexpr int MaxColumnWidth = 10000;
constexpr int MaxCodePage = 65535;

// The integer under AKey when it is one and lies in [AMin, AMax].
std::optional<int> IntIn(const QSettings& ASettings, const QString& AKey, int AMin, int AMax)
{
    bool ok = false;
    const int value = ASettings.value(Group + AKey).toInt(&ok);
    if (!ok || value < AMin || value > AMax)
        return std::nullopt;
    return value;
}

} // namespace

TViewSettings TViewSettings::Of(const IHexEditorPage& APage)
{
    TViewSettings s;
    s.ByteViewMode = APage.ByteViewMode();
    s.BytesInRow = APage.BytesInRow();
    s.Encoding = APage.EncodeType();
    s.CodePage = s.Encoding == TCharEncoderType::cetCodePage ? APage.CodePage() : 0;
    s.AddressView = APage.AddressView();
    // Only a width the user chose is kept; the one a document's size picked goes with it.
    const bool chosen = APage.Active() && APage.AddressMode() != AddressModeForSize(APage.DocumentSize());
    s.AddressMode = chosen ? APage.AddressMode() : TAddressMode::am8bit;
    s.Columns = APage.HeaderColumns();
    s.ColumnWidths = APage.ColumnWidths();
    s.FontHeight = APage.FontHeight();
    return s;
}

void TViewSettings::ApplyTo(IHexEditorPage& APage) const
{
    APage.SetByteViewMode(ByteViewMode);
    APage.SetBytesInRow(BytesInRow);
    APage.SetSeparateGroupByColor(ByteViewMode != TByteViewMode::bvmText);
    APage.SetHeaderColumns(Columns);
    // A code page this machine's converter no longer has leaves the page as it was made.
    if (Encoding != TCharEncoderType::cetCodePage)
        APage.SetEncodeType(Encoding);
    else
        APage.SetCodePage(CodePage);
    APage.SetAddressView(AddressView);
    if (FontHeight != 0)
        APage.SetFontHeight(FontHeight);
    ApplyToDocument(APage);
}

void TViewSettings::ApplyToDocument(IHexEditorPage& APage) const
{
    // Narrower than the document needs would cut its addresses short.
    if (APage.Active() && AddressMode > APage.AddressMode())
        APage.SetAddressMode(AddressMode);
    APage.FitColumnsToBestSize();
    if (ColumnWidths.size() != ColumnCount)
        return;
    // A width kept from a smaller file would cut this one's addresses and the caption short:
    // the address column keeps the width it fits to unless the kept one is wider.
    QList<int> widths = ColumnWidths;
    const int address = int(TColumnType::ctAddress);
    const QList<int> fitted = APage.ColumnWidths();
    if (address < fitted.size())
        widths[address] = std::max(widths[address], fitted[address]);
    APage.SetColumnWidths(widths);
}

std::optional<TViewSettings> TViewSettings::Read(const QSettings& ASettings)
{
    if (ASettings.status() == QSettings::FormatError || !ASettings.contains(Group + QStringLiteral("ByteViewMode")))
        return std::nullopt;
    const auto mode = IntIn(ASettings, QStringLiteral("ByteViewMode"), 0, int(TByteViewMode::bvmText));
    const auto bytes = IntIn(ASettings, QStringLiteral("BytesInRow"), 1, MaxBytesInRow);
    const auto encoding = IntIn(ASettings, QStringLiteral("Encoding"), 0, int(TCharEncoderType::cetCodePage));
    // Kept since code pages could be chosen: an older file has none and needs none.
    const auto codePage = ASettings.contains(Group + QStringLiteral("CodePage"))
        ? IntIn(ASettings, QStringLiteral("CodePage"), 0, MaxCodePage)
        : std::optional<int>(0);
    const auto view = IntIn(ASettings, QStringLiteral("AddressView"), 0, int(TAddressView::avDecimal));
    const auto width = IntIn(ASettings, QStringLiteral("AddressMode"), 0, int(TAddressMode::am64bit));
    const auto columns = IntIn(ASettings, QStringLiteral("Columns"), 1, (1 << ColumnCount) - 1);
    const auto font = IntIn(ASettings, QStringLiteral("FontHeight"), -MaxFontHeight, MaxFontHeight);
    if (!mode || !bytes || !encoding || !codePage || !view || !width || !columns || !font)
        return std::nullopt;
    // The code page stands for the encoding; without one there is nothing to show.
    if (*encoding == int(TCharEncoderType::cetCodePage) && *codePage == 0)
        return std::nullopt;
    TViewSettings s;
    s.ByteViewMode = TByteViewMode(*mode);
    s.BytesInRow = *bytes;
    s.Encoding = TCharEncoderType(*encoding);
    s.CodePage = s.Encoding == TCharEncoderType::cetCodePage ? *codePage : 0;
    s.AddressView = TAddressView(*view);
    s.AddressMode = TAddressMode(*width);
    s.Columns = TKvHexViewColumnTypes(uint8_t(*columns));
    s.FontHeight = *font;
    // Widths are a nicety: a damaged list is dropped on its own and the columns fit their text.
    const QStringList widths = ASettings.value(Group + QStringLiteral("ColumnWidths")).toStringList();
    for (const QString& w : widths) {
        bool ok = false;
        const int value = w.toInt(&ok);
        if (!ok || value < 0 || value > MaxColumnWidth || widths.size() != ColumnCount) {
            s.ColumnWidths.clear();
            break;
        }
        s.ColumnWidths << value;
    }
    return s;
}

void TViewSettings::Write(QSettings& ASettings) const
{
    ASettings.setValue(Group + QStringLiteral("ByteViewMode"), int(ByteViewMode));
    ASettings.setValue(Group + QStringLiteral("BytesInRow"), BytesInRow);
    ASettings.setValue(Group + QStringLiteral("Encoding"), int(Encoding));
    ASettings.setValue(Group + QStringLiteral("CodePage"), CodePage);
    ASettings.setValue(Group + QStringLiteral("AddressView"), int(AddressView));
    ASettings.setValue(Group + QStringLiteral("AddressMode"), int(AddressMode));
    ASettings.setValue(Group + QStringLiteral("Columns"), int(Columns.Bits()));
    ASettings.setValue(Group + QStringLiteral("FontHeight"), FontHeight);
    QStringList widths;
    for (int w : ColumnWidths)
        widths << QString::number(w);
    ASettings.setValue(Group + QStringLiteral("ColumnWidths"), widths);
}
